// The software backend of the extended type: a value type holding the 80-bit
// encoding, every operation done in integers (software_arithmetic.h). It
// needs no floating-point environment, and gives on every processor the bits
// the x87 gives.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>

#include "extended/extended_bits.h"
#include "extended/extended_format.h"
#include "extended/software_arithmetic.h"

namespace quelmaris {

inline constexpr const char* extendedBackend = "software";

struct Extended;
constexpr Extended extendedFromBits(ExtendedBits bits);

struct Extended {
  ExtendedBits bits;

  Extended() = default;
  // Integers and the binary interchange formats widen exactly.
  constexpr Extended(int value) : bits(softfloat::fromInt64(value)) {}
  constexpr Extended(long value) : bits(softfloat::fromInt64(value)) {}
  constexpr Extended(long long value) : bits(softfloat::fromInt64(value)) {}
  constexpr Extended(unsigned value) : bits(softfloat::fromUint64(value)) {}
  constexpr Extended(unsigned long value) : bits(softfloat::fromUint64(value)) {}
  constexpr Extended(unsigned long long value) : bits(softfloat::fromUint64(value)) {}
  // __builtin_bit_cast rather than std::bit_cast: the C++ library of the
  // WebAssembly build (Debian's emscripten 3.1.6) has no std::bit_cast.
  constexpr Extended(float value) : bits(softfloat::fromFloatBits(__builtin_bit_cast(std::uint32_t, value))) {}
  constexpr Extended(double value) : bits(softfloat::fromDoubleBits(__builtin_bit_cast(std::uint64_t, value))) {}
  // The compiler's long double, rounded to nearest if it is wider (for tests
  // and comparisons; the program itself has no long double).
  Extended(long double value);

  explicit operator float() const { return __builtin_bit_cast(float, softfloat::toFloatBits(bits)); }
  explicit operator double() const { return __builtin_bit_cast(double, softfloat::toDoubleBits(bits)); }
  explicit operator long double() const;
  template <std::signed_integral T>
  explicit operator T() const {
    return static_cast<T>(softfloat::toInt64(bits));
  }
  template <std::unsigned_integral T>
  explicit operator T() const {
    return static_cast<T>(softfloat::toUint64(bits));
  }
};

constexpr Extended extendedFromBits(ExtendedBits bits) {
  Extended x;
  x.bits = bits;
  return x;
}
constexpr ExtendedBits bitsOf(Extended x) { return x.bits; }

inline Extended operator+(Extended a, Extended b) { return extendedFromBits(softfloat::add(a.bits, b.bits)); }
inline Extended operator-(Extended a, Extended b) { return extendedFromBits(softfloat::subtract(a.bits, b.bits)); }
inline Extended operator*(Extended a, Extended b) { return extendedFromBits(softfloat::multiply(a.bits, b.bits)); }
inline Extended operator/(Extended a, Extended b) { return extendedFromBits(softfloat::divide(a.bits, b.bits)); }
constexpr Extended operator-(Extended a) { return extendedFromBits(softfloat::negate(a.bits)); }
constexpr Extended operator+(Extended a) { return a; }
inline Extended& operator+=(Extended& a, Extended b) { return a = a + b; }
inline Extended& operator-=(Extended& a, Extended b) { return a = a - b; }
inline Extended& operator*=(Extended& a, Extended b) { return a = a * b; }
inline Extended& operator/=(Extended& a, Extended b) { return a = a / b; }

inline bool operator==(Extended a, Extended b) { return softfloat::equal(a.bits, b.bits); }
inline bool operator!=(Extended a, Extended b) { return !softfloat::equal(a.bits, b.bits); }
inline bool operator<(Extended a, Extended b) { return softfloat::less(a.bits, b.bits); }
inline bool operator<=(Extended a, Extended b) { return softfloat::lessOrEqual(a.bits, b.bits); }
inline bool operator>(Extended a, Extended b) { return softfloat::less(b.bits, a.bits); }
inline bool operator>=(Extended a, Extended b) { return softfloat::lessOrEqual(b.bits, a.bits); }

inline Extended sqrtExtended(Extended x) { return extendedFromBits(softfloat::squareRoot(x.bits)); }
// The integer nearest to x, ties to even. Infinities and NaNs come back
// unchanged.
inline Extended nearestIntegerExtended(Extended x) { return extendedFromBits(softfloat::nearestInteger(x.bits)); }
constexpr Extended absExtended(Extended x) { return extendedFromBits(softfloat::absolute(x.bits)); }
// e with |x| = m x 2^e, 1 <= m < 2, for finite non-zero x.
inline int binaryExponentExtended(Extended x) { return softfloat::binaryExponent(x.bits); }
// NaNs, and the encodings the x87 refuses: every value unordered with itself.
constexpr bool isNanExtended(Extended x) { return softfloat::isUnordered(x.bits); }
constexpr bool isInfinityExtended(Extended x) { return softfloat::isInfinity(x.bits); }
constexpr bool isFiniteExtended(Extended x) {
  const extended_format::Kind kind = extended_format::decode(x.bits).kind;
  return kind == extended_format::Kind::zero || kind == extended_format::Kind::finite;
}

// For tests and comparisons: the value as the compiler's long double,
// rounded to nearest if that is narrower.
inline long double toLongDouble(Extended x) { return static_cast<long double>(x); }

}  // namespace quelmaris
