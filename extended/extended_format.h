// The 80-bit extended format read apart: its constants, and the one decode
// of a value into sign, biased exponent, significand and class that the
// software arithmetic and the correctly rounded functions both start from.
#pragma once

#include <bit>
#include <cstdint>

#include "extended/extended_bits.h"

namespace quelmaris::extended_format {

constexpr std::uint16_t signBit = 0x8000;
// The exponent field; all ones for infinities and NaNs.
constexpr std::uint16_t exponentMask = 0x7FFF;
constexpr std::uint16_t exponentBias = 16383;
constexpr std::uint64_t integerBit = std::uint64_t{1} << 63;
constexpr std::uint64_t quietBit = std::uint64_t{1} << 62;

// The x87's result of an invalid operation: negative, quiet, significand
// 0xC000000000000000.
constexpr ExtendedBits defaultNaN{0xC000000000000000u, 0xFFFF};

// unsupported: an encoding the x87 refuses as an operand, a non-zero
// exponent field without the integer bit (unnormals, pseudo-infinities and
// pseudo-NaNs). A pseudo-subnormal (exponent field 0, integer bit set) is
// finite and read by its value.
enum class Kind { zero, finite, infinity, nan, unsupported };

// A finite value is significand x 2^(exponent - bias - 63) with the
// significand normalized (bit 63 set); its biased exponent is 0 or below for
// subnormals. A NaN keeps its significand as stored. Zeros, infinities and
// unsupported encodings have significand and exponent 0.
struct Decoded {
  Kind kind;
  bool negative;
  int exponent;
  std::uint64_t significand;
};

constexpr Decoded decode(ExtendedBits a) {
  const bool negative = (a.signExponent & signBit) != 0;
  const int exponent = a.signExponent & exponentMask;
  const std::uint64_t significand = a.significand;
  if (exponent == exponentMask) {
    if ((significand & integerBit) == 0) return {Kind::unsupported, negative, 0, 0};
    if ((significand << 1) == 0) return {Kind::infinity, negative, 0, 0};
    return {Kind::nan, negative, 0, significand};
  }
  if (exponent == 0) {
    if (significand == 0) return {Kind::zero, negative, 0, 0};
    // Subnormal or pseudo-subnormal: significand x 2^(1 - bias - 63).
    const int shift = std::countl_zero(significand);
    return {Kind::finite, negative, 1 - shift, significand << shift};
  }
  if ((significand & integerBit) == 0) return {Kind::unsupported, negative, 0, 0};
  return {Kind::finite, negative, exponent, significand};
}

// The encoding of a sign, an exponent field (0 to 0x7FFF) and a significand,
// taken as they are.
constexpr ExtendedBits pack(bool negative, int exponent, std::uint64_t significand) {
  return {significand, static_cast<std::uint16_t>((negative ? signBit : 0) | exponent)};
}
constexpr ExtendedBits zero(bool negative) { return pack(negative, 0, 0); }
constexpr ExtendedBits infinity(bool negative) { return pack(negative, exponentMask, integerBit); }

}  // namespace quelmaris::extended_format
