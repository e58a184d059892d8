// The x87 backend of the extended type: the compiler's `long double`, the
// x87 80-bit format, with the unit set once at start to a 64-bit
// significand and rounding to nearest (x87_environment.cpp). The hardware
// does +, -, *, /, square root, the comparisons and the conversions.
#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "extended/extended_bits.h"
#include "extended/software_arithmetic.h"

namespace quelmaris {

static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && sizeof(long double) == 16,
              "the x87 backend needs the x87 80-bit long double");

using Extended = long double;

inline constexpr const char* extendedBackend = "x87";

namespace x87 {
// The 80 bits as they lie in memory, and six bytes of padding.
struct StoredBits {
  std::uint64_t significand;
  std::uint16_t signExponent;
  std::uint16_t padding[3];
};
}  // namespace x87

constexpr Extended extendedFromBits(ExtendedBits bits) {
  return std::bit_cast<long double>(x87::StoredBits{bits.significand, bits.signExponent, {0, 0, 0}});
}

inline ExtendedBits bitsOf(Extended x) {
  const auto stored = std::bit_cast<x87::StoredBits>(x);
  return {stored.significand, stored.signExponent};
}

inline Extended sqrtExtended(Extended x) { return __builtin_sqrtl(x); }
// The integer nearest to x, ties to even (the rounding mode is fixed at start
// and never changed). Infinities and NaNs come back unchanged.
inline Extended nearestIntegerExtended(Extended x) { return __builtin_rintl(x); }
inline Extended absExtended(Extended x) { return __builtin_fabsl(x); }
// e with |x| = m x 2^e, 1 <= m < 2, for finite non-zero x.
inline int binaryExponentExtended(Extended x) { return softfloat::binaryExponent(bitsOf(x)); }
// NaNs, and the encodings the x87 refuses: every value unordered with itself.
inline bool isNanExtended(Extended x) { return !(x == x); }
inline bool isInfinityExtended(Extended x) { return __builtin_isinf(x); }
inline bool isFiniteExtended(Extended x) { return __builtin_isfinite(x); }

// For tests and comparisons: the same value as the compiler's long double.
inline long double toLongDouble(Extended x) { return x; }

}  // namespace quelmaris
