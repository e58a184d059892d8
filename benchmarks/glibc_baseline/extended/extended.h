// The extended type as the program had it before the type had backends:
// the compiler's x87 long double, and the C library's sinl, cosl, atanl and
// powl. The astronomy sources compiled against this header (in their own
// namespace) are the baseline of the observation figure.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace quelmaris {

static_assert(LDBL_MANT_DIG == 64, "the baseline needs the x87 long double");

using Extended = long double;

inline Extended extended(float value) { return static_cast<Extended>(value); }
inline Extended extended(double value) { return static_cast<Extended>(value); }

constexpr Extended extendedExact(std::uint64_t significand, int exponent) {
  Extended value = static_cast<Extended>(significand);
  for (; exponent > 0; --exponent) value *= 2;
  for (; exponent < 0; ++exponent) value /= 2;
  return value;
}

inline Extended infinityExtended() { return HUGE_VALL; }
inline Extended sinExtended(Extended x) { return sinl(x); }
inline Extended cosExtended(Extended x) { return cosl(x); }
inline Extended atanExtended(Extended x) { return atanl(x); }
inline Extended sqrtExtended(Extended x) { return sqrtl(x); }
inline Extended powerOfTen(Extended y) { return powl(10.0L, y); }

}  // namespace quelmaris
