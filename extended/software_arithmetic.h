// Arithmetic of the 80-bit extended format in integers alone: the basic
// operations, comparisons and conversions, each giving the bits the x87 unit
// gives with a 64-bit significand, rounding to nearest with ties to even and
// every exception masked. Overflow gives an infinity, underflow a subnormal
// or zero, an invalid operation the default NaN (negative, quiet, significand
// 0xC000000000000000). Operands the x87 refuses (unnormals, pseudo-infinities
// and pseudo-NaNs) count as invalid; pseudo-subnormals are read by value.
// A NaN operand comes back quiet; of two NaNs the one with the larger
// significand is returned.
//
// The software backend of the extended type is built on these functions;
// on x86-64 the tests hold them against the hardware.
#pragma once

#include <bit>
#include <cstdint>

#include "extended/extended_bits.h"
#include "extended/extended_format.h"

namespace quelmaris {

namespace softfloat {

using extended_format::defaultNaN;
using extended_format::exponentBias;
using extended_format::exponentMask;
using extended_format::integerBit;
using extended_format::quietBit;
using extended_format::signBit;

// Sign, exponent and significand of an integer magnitude, exact.
constexpr ExtendedBits fromMagnitude(bool negative, std::uint64_t magnitude) {
  if (magnitude == 0) return extended_format::zero(negative);
  const int shift = std::countl_zero(magnitude);
  return extended_format::pack(negative, exponentBias + 63 - shift, magnitude << shift);
}

// A binary interchange format (float or double) widened exactly; a
// signaling NaN comes back quiet, as the x87 loads it.
template <int fractionBits, int exponentBits>
constexpr ExtendedBits fromInterchange(std::uint64_t bits) {
  constexpr int bias = (1 << (exponentBits - 1)) - 1;
  constexpr std::uint64_t fractionMask = (std::uint64_t{1} << fractionBits) - 1;
  constexpr int maxExponent = (1 << exponentBits) - 1;
  const bool negative = ((bits >> (fractionBits + exponentBits)) & 1) != 0;
  const int exponent = static_cast<int>((bits >> fractionBits) & static_cast<std::uint64_t>(maxExponent));
  const std::uint64_t fraction = bits & fractionMask;
  constexpr int widen = 63 - fractionBits;
  if (exponent == maxExponent) {
    if (fraction == 0) return extended_format::infinity(negative);
    return extended_format::pack(negative, exponentMask, integerBit | quietBit | (fraction << widen));
  }
  if (exponent == 0) {
    if (fraction == 0) return extended_format::zero(negative);
    const int shift = std::countl_zero(fraction);
    // fraction x 2^(1 - bias - fractionBits)
    return extended_format::pack(negative, exponentBias + 1 - bias - fractionBits + 63 - shift, fraction << shift);
  }
  return extended_format::pack(negative, exponent - bias + exponentBias, integerBit | (fraction << widen));
}

constexpr ExtendedBits fromFloatBits(std::uint32_t bits) { return fromInterchange<23, 8>(bits); }
constexpr ExtendedBits fromDoubleBits(std::uint64_t bits) { return fromInterchange<52, 11>(bits); }
constexpr ExtendedBits fromInt64(std::int64_t value) {
  return fromMagnitude(value < 0, value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value));
}
constexpr ExtendedBits fromUint64(std::uint64_t value) { return fromMagnitude(false, value); }

// Not constexpr: reached while a constant is evaluated, it stops the compile.
inline ExtendedBits notANormalExtendedValue() { return defaultNaN; }

// significand x 2^exponent for a non-zero significand, exact; the value must
// be a normal number of the format (a constant that is not fails to compile).
constexpr ExtendedBits exactBits(std::uint64_t significand, int exponent) {
  const ExtendedBits unscaled = fromMagnitude(false, significand);
  const int biased = unscaled.signExponent + exponent;
  if (significand == 0 || biased <= 0 || biased >= exponentMask) return notANormalExtendedValue();
  return {unscaled.significand, static_cast<std::uint16_t>(biased)};
}

constexpr ExtendedBits negate(ExtendedBits a) { return {a.significand, static_cast<std::uint16_t>(a.signExponent ^ signBit)}; }
constexpr ExtendedBits absolute(ExtendedBits a) { return {a.significand, static_cast<std::uint16_t>(a.signExponent & exponentMask)}; }

// An encoding the x87 refuses as an operand: a non-zero exponent without the
// integer bit.
constexpr bool isUnsupported(ExtendedBits a) {
  return extended_format::decode(a).kind == extended_format::Kind::unsupported;
}
constexpr bool isNaN(ExtendedBits a) { return extended_format::decode(a).kind == extended_format::Kind::nan; }
constexpr bool isInfinity(ExtendedBits a) {
  return extended_format::decode(a).kind == extended_format::Kind::infinity;
}
// Compares unordered with every value, itself included.
constexpr bool isUnordered(ExtendedBits a) { return isNaN(a) || isUnsupported(a); }

ExtendedBits add(ExtendedBits a, ExtendedBits b);
ExtendedBits subtract(ExtendedBits a, ExtendedBits b);
ExtendedBits multiply(ExtendedBits a, ExtendedBits b);
ExtendedBits divide(ExtendedBits a, ExtendedBits b);
ExtendedBits squareRoot(ExtendedBits a);
// The integer nearest to a, ties to even; the sign of a zero result is a's.
ExtendedBits nearestInteger(ExtendedBits a);

// Ordered comparisons: false whenever either operand is unordered.
bool equal(ExtendedBits a, ExtendedBits b);
bool less(ExtendedBits a, ExtendedBits b);
bool lessOrEqual(ExtendedBits a, ExtendedBits b);

// Rounded to nearest, ties to even, into the narrower formats, with their
// subnormals and overflow to infinity.
std::uint32_t toFloatBits(ExtendedBits a);
std::uint64_t toDoubleBits(ExtendedBits a);
// Truncated toward zero. Out of range, and for NaNs, the x87's integer
// indefinite: the most negative integer.
std::int64_t toInt64(ExtendedBits a);
// Truncated toward zero, for values in 0 to 2^64 - 1.
std::uint64_t toUint64(ExtendedBits a);
// The IEEE binary128 format (another compiler's long double), as its high
// and low 64 bits: rounded to nearest into the extended format, and back
// exactly.
ExtendedBits fromQuadrupleBits(std::uint64_t high, std::uint64_t low);
void toQuadrupleBits(ExtendedBits a, std::uint64_t& high, std::uint64_t& low);
// e with |a| = m x 2^e, 1 <= m < 2, for finite non-zero a (subnormals
// included).
int binaryExponent(ExtendedBits a);

}  // namespace softfloat

}  // namespace quelmaris
