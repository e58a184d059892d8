#include "console/numeric_answers.h"

#include <cstddef>
#include <cstdint>

namespace quelmaris {

namespace {

// 10^0 to 10^7, exact.
constexpr Extended smallPowersOfTen[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// 10^(8 * 2^i) for i = 0 to 9, each the exact integer 10^n rounded to a
// 64-bit significand, ties to even. They were computed with exact integer
// arithmetic (the bit length of 10^n, its top 64 bits, rounded on the bits
// below) and are written as their 64-bit significand and binary exponent, so
// that no decimal conversion of the compiler plays a part; the unit tests recompute them from big integers.
constexpr Extended largePowersOfTen[10] = {
    extendedExact(0xBEBC200000000000u, -37),     // 10^8 (exact)
    extendedExact(0x8E1BC9BF04000000u, -10),     // 10^16 (exact)
    extendedExact(0x9DC5ADA82B70B59Eu, 43),      // 10^32
    extendedExact(0xC2781F49FFCFA6D5u, 149),     // 10^64
    extendedExact(0x93BA47C980E98CE0u, 362),     // 10^128
    extendedExact(0xAA7EEBFB9DF9DE8Eu, 787),     // 10^256
    extendedExact(0xE319A0AEA60E91C7u, 1637),    // 10^512
    extendedExact(0xC976758681750C17u, 3338),    // 10^1024
    extendedExact(0x9E8B3B5DC53D5DE5u, 6740),    // 10^2048
    extendedExact(0xC46052028A20979Bu, 13543),   // 10^4096
};
constexpr int largestTablePower = 4096;

// A decimal scan that passes the extended range returns this, with its sign.
constexpr Extended twoToThe127 = extendedExact(1, 127);

// Decimal scan limits.
constexpr int significandDigits = 18;  // digits kept in M; 10^18 - 1 < 2^63
constexpr int exponentCeiling = 9999;  // |X| is held here
constexpr std::int64_t largestDecimalPosition = 4933;  // |P + X| at which the scan saturates

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Value of c as a digit of base 2, 8 or 16, or -1 when it is none.
int radixDigit(char c, int base) {
  int digit = -1;
  if (c >= '0' && c <= '9') {
    digit = c - '0';
  } else if (c >= 'A' && c <= 'F') {
    digit = c - 'A' + 10;
  } else if (c >= 'a' && c <= 'f') {
    digit = c - 'a' + 10;
  }
  return digit < base ? digit : -1;
}

// The radix form: text is what follows the ampersand.
Extended radixValue(std::string_view text) {
  std::size_t at = 0;
  int base = 8;
  if (at < text.size()) {
    switch (text[at]) {
      case 'H': case 'h': base = 16; ++at; break;
      case 'O': case 'o': case 'Q': case 'q': base = 8; ++at; break;
      case 'B': case 'b': base = 2; ++at; break;
      default: break;  // base 8, and the character is read as the first digit
    }
  }

  std::uint64_t value = 0;
  bool anyDigit = false;
  bool firstDigitZero = false;
  bool tooWide = false;  // needs more than 64 bits
  for (; at < text.size(); ++at) {
    const int digit = radixDigit(text[at], base);
    if (digit < 0) break;
    if (!anyDigit) firstDigitZero = digit == 0;
    anyDigit = true;
    const auto d = static_cast<std::uint64_t>(digit);
    if (value > (UINT64_MAX - d) / static_cast<std::uint64_t>(base)) {
      tooWide = true;
    } else {
      value = value * static_cast<std::uint64_t>(base) + d;
    }
  }
  if (!anyDigit || tooWide) return 0;

  // One suffix: "%", one or two "&", or one to three "?".
  int ampersands = 0;
  int questionMarks = 0;
  if (at < text.size() && text[at] == '&') {
    while (ampersands < 2 && at < text.size() && text[at] == '&') ++ampersands, ++at;
  } else if (at < text.size() && text[at] == '?') {
    while (questionMarks < 3 && at < text.size() && text[at] == '?') ++questionMarks, ++at;
  }

  constexpr std::uint64_t bit15 = 0x8000u;
  constexpr std::uint64_t bit31 = 0x80000000u;
  constexpr std::uint64_t bit63 = 0x8000000000000000u;
  if (questionMarks > 0) return value >= bit63 ? Extended(0) : static_cast<Extended>(value);
  if (firstDigitZero) return static_cast<Extended>(static_cast<std::int64_t>(value));
  if (value <= 0xFFFFu) {
    const bool negative = (value & bit15) != 0 && ampersands == 0;
    return negative ? static_cast<Extended>(static_cast<std::int64_t>(value) - 0x10000)
                    : static_cast<Extended>(value);
  }
  if (value <= 0xFFFFFFFFu) {
    const bool negative = (value & bit31) != 0 && ampersands < 2;
    return negative ? static_cast<Extended>(static_cast<std::int64_t>(value) - 0x100000000)
                    : static_cast<Extended>(value);
  }
  return static_cast<Extended>(static_cast<std::int64_t>(value));
}

}  // namespace

Extended scaleByPowerOfTen(Extended x, int p) {
  // Every exponent the program forms has |p| below 8192, so this takes at
  // most one step; for larger |p| it keeps the rest within the table, where
  // x has long become zero or infinity.
  while (p > largestTablePower) {
    x = x * largePowersOfTen[9];
    p -= largestTablePower;
    if (x == 0 || !isFiniteExtended(x)) return x;
  }
  while (p < -largestTablePower) {
    x = x / largePowersOfTen[9];
    p += largestTablePower;
    if (x == 0 || !isFiniteExtended(x)) return x;
  }
  if (p == 0) return x;

  const unsigned magnitude = static_cast<unsigned>(p < 0 ? -p : p);
  // The factor is built from the lowest table entry up: the order of the
  // roundings is part of the result.
  Extended factor = smallPowersOfTen[magnitude % 8];
  unsigned bits = magnitude / 8;
  for (int i = 0; bits != 0; ++i, bits >>= 1) {
    if ((bits & 1u) != 0) factor = factor * largePowersOfTen[i];
  }
  return p > 0 ? x * factor : x / factor;
}

Extended numericValue(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n')) ++at;
  if (at < text.size() && text[at] == '&') return radixValue(text.substr(at + 1));

  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  const Extended signedZero = negative ? -Extended(0) : Extended(0);

  // Mantissa: digits and at most one point, in any order: a run of digits,
  // and after a point a second run.
  std::uint64_t significand = 0;        // M: the first 18 significant digits
  std::int64_t significantCount = 0;    // N: every significant digit, kept or not
  std::int64_t significantBeforePoint = 0;
  std::int64_t zerosAfterPoint = 0;     // between the point and the first significant digit
  bool anyDigit = false;
  for (int run = 0; run < 2; ++run) {
    const std::size_t start = at;
    // Zeros before the first significant digit are not significant.
    if (significantCount == 0) {
      while (at < text.size() && text[at] == '0') ++at;
      if (run == 1) zerosAfterPoint = static_cast<std::int64_t>(at - start);
    }
    for (; at < text.size() && isDecimalDigit(text[at]) && significantCount < significandDigits; ++at) {
      significand = significand * 10 + static_cast<std::uint64_t>(text[at] - '0');
      ++significantCount;
    }
    // Further digits are counted, not kept.
    const std::size_t dropped = at;
    while (at < text.size() && isDecimalDigit(text[at])) ++at;
    significantCount += static_cast<std::int64_t>(at - dropped);
    anyDigit = anyDigit || at > start;
    if (run == 1) break;
    significantBeforePoint = significantCount;
    if (at == text.size() || text[at] != '.') break;
    ++at;
  }
  if (!anyDigit) return signedZero;

  // Exponent, held at 9999 in magnitude.
  std::int64_t exponent = 0;
  if (at < text.size() && (text[at] == 'E' || text[at] == 'e' || text[at] == 'D' || text[at] == 'd')) {
    ++at;
    bool negativeExponent = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      negativeExponent = text[at] == '-';
      ++at;
    }
    for (; at < text.size() && isDecimalDigit(text[at]); ++at) {
      exponent = exponent * 10 + (text[at] - '0');
      if (exponent > exponentCeiling) exponent = exponentCeiling;
    }
    if (negativeExponent) exponent = -exponent;
  }

  if (significantCount == 0) return signedZero;
  // P: significant digits before the point, or minus the zeros that stand
  // between the point and the first significant digit.
  const std::int64_t position = significantBeforePoint > 0 ? significantBeforePoint : -zerosAfterPoint;
  if (position + exponent >= largestDecimalPosition) return negative ? -twoToThe127 : twoToThe127;
  if (position + exponent <= -largestDecimalPosition) return signedZero;

  // |k| < 4933 + 18 here, so T = 10^|k| needs at most one step of 10^4096.
  const std::int64_t kept = significantCount < significandDigits ? significantCount : significandDigits;
  const auto k = static_cast<int>(exponent + position - kept);
  const int powerExponent = k < 0 ? -k : k;
  // 1 x 10^|k| is the table entry itself up to 10^7: taken directly.
  const Extended power =
      powerExponent < 8 ? smallPowersOfTen[powerExponent] : scaleByPowerOfTen(1, powerExponent);
  const Extended m = static_cast<Extended>(static_cast<std::int64_t>(significand));  // exact: M < 2^63
  const Extended magnitude = k >= 0 ? m * power : m / power;
  return negative ? -magnitude : magnitude;
}

std::int16_t roundToInt16(Extended value) {
  const Extended rounded = nearestIntegerExtended(value);
  // A NaN fails both comparisons and gives -32768 like every value out of range.
  if (rounded >= -32768 && rounded <= 32767) return static_cast<std::int16_t>(rounded);
  return -32768;
}

std::int16_t roundToInt16Wrapped(Extended value) {
  const Extended rounded = nearestIntegerExtended(value);
  // A NaN fails the comparison and gives 0 like every magnitude of 2^63 or more.
  if (!(absExtended(rounded) < extendedExact(1, 63))) return 0;
  const auto wide = static_cast<std::int64_t>(rounded);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(wide) & 0xFFFFu));
}

}  // namespace quelmaris
