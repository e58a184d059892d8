// One term of a VSOP87 series, A cos(B + C tau), and one series: its terms
// and the power of tau that multiplies its sum.
#pragma once

#include <cstddef>

namespace quelmaris::night {

struct Vsop87Term {
  double a, b, c;
};

struct Vsop87Series {
  const Vsop87Term* terms;
  std::size_t count;
  int power;
};

}  // namespace quelmaris::night
