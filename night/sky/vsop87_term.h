// One term of a VSOP87 series, A cos(B + C tau); one series: its terms and
// the power of tau that multiplies its sum; one body: the series of its
// longitude L, latitude B and distance R.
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

struct Vsop87Body {
  const Vsop87Series* l;
  std::size_t lCount;
  const Vsop87Series* b;
  std::size_t bCount;
  const Vsop87Series* r;
  std::size_t rCount;
};

}  // namespace quelmaris::night
