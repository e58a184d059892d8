// What every fuzz target of the planner's inputs asserts with: a failed
// check aborts (libFuzzer keeps the input), and a value within a range is
// finite.
#pragma once

#include <cmath>
#include <cstdlib>

namespace quelmaris::night::fuzz {

inline void check(bool condition) {
  if (!condition) std::abort();
}

inline bool within(double value, double low, double high) {
  return std::isfinite(value) && value >= low && value <= high;
}

}  // namespace quelmaris::night::fuzz
