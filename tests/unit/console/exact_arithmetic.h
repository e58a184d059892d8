// Exact references for the number tests, built without the code under test:
// big unsigned integers, the exact decimal expansion of a binary value, the
// powers of ten rounded to a 64-bit significand, and a software model of
// 64-bit-significand multiplication and division (round to nearest, ties to
// even) in which the scan and the format are defined.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace quelmaris::exact {

__extension__ typedef unsigned __int128 Unsigned128;

// ---------------------------------------------------------------------------
// Big unsigned integers: base 2^32, least significant limb first, no
// leading zero limbs (zero is the empty vector).

using Big = std::vector<std::uint32_t>;

inline void trim(Big& a) {
  while (!a.empty() && a.back() == 0) a.pop_back();
}

inline Big bigFrom(std::uint64_t value) {
  Big a{static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
  trim(a);
  return a;
}

inline void multiplySmall(Big& a, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (auto& limb : a) {
    const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
    limb = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) a.push_back(static_cast<std::uint32_t>(carry));
  trim(a);
}

// Divides in place and returns the remainder.
inline std::uint32_t divideSmall(Big& a, std::uint32_t divisor) {
  std::uint64_t remainder = 0;
  for (std::size_t i = a.size(); i-- > 0;) {
    const std::uint64_t current = (remainder << 32) | a[i];
    a[i] = static_cast<std::uint32_t>(current / divisor);
    remainder = current % divisor;
  }
  trim(a);
  return static_cast<std::uint32_t>(remainder);
}

inline void multiplyByPowerOfFive(Big& a, int n) {
  constexpr std::uint32_t fiveToThe13 = 1220703125u;
  for (; n >= 13; n -= 13) multiplySmall(a, fiveToThe13);
  std::uint32_t rest = 1;
  for (; n > 0; --n) rest *= 5;
  multiplySmall(a, rest);
}

inline void shiftLeft(Big& a, int bits) {
  if (a.empty() || bits == 0) return;
  const int limbs = bits / 32;
  const int within = bits % 32;
  Big result(static_cast<std::size_t>(limbs), 0u);
  std::uint32_t carry = 0;
  for (const auto limb : a) {
    result.push_back(within == 0 ? limb : (limb << within) | carry);
    carry = within == 0 ? 0 : limb >> (32 - within);
  }
  result.push_back(carry);
  trim(result);
  a = result;
}

inline int bitLength(const Big& a) {
  if (a.empty()) return 0;
  int bits = static_cast<int>(a.size() - 1) * 32;
  for (std::uint32_t top = a.back(); top != 0; top >>= 1) ++bits;
  return bits;
}

inline bool bit(const Big& a, int index) {
  const auto limb = static_cast<std::size_t>(index / 32);
  return limb < a.size() && ((a[limb] >> (index % 32)) & 1u) != 0;
}

inline int compare(const Big& a, const Big& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// |a - b|.
inline Big difference(const Big& a, const Big& b) {
  const Big& larger = compare(a, b) >= 0 ? a : b;
  const Big& smaller = compare(a, b) >= 0 ? b : a;
  Big result = larger;
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < result.size(); ++i) {
    std::int64_t current = static_cast<std::int64_t>(result[i]) - borrow -
                           (i < smaller.size() ? static_cast<std::int64_t>(smaller[i]) : 0);
    borrow = current < 0 ? 1 : 0;
    if (current < 0) current += std::int64_t{1} << 32;
    result[i] = static_cast<std::uint32_t>(current);
  }
  trim(result);
  return result;
}

inline std::string decimalString(Big a) {
  if (a.empty()) return "0";
  std::string reversed;
  while (!a.empty()) {
    std::uint32_t chunk = divideSmall(a, 1000000000u);
    for (int i = 0; i < 9; ++i) {
      reversed.push_back(static_cast<char>('0' + chunk % 10));
      chunk /= 10;
    }
  }
  while (reversed.size() > 1 && reversed.back() == '0') reversed.pop_back();
  return {reversed.rbegin(), reversed.rend()};
}

// ---------------------------------------------------------------------------
// Binary values.

// |value| = significand x 2^exponent with an odd significand, for a finite
// non-zero long double (subnormals included).
struct BinaryParts {
  std::uint64_t significand;
  int exponent;
};

inline BinaryParts binaryParts(long double value) {
  int exponent = 0;
  const long double fraction = frexpl(fabsl(value), &exponent);  // 0.5 <= fraction < 1
  auto significand = static_cast<std::uint64_t>(ldexpl(fraction, 64));
  exponent -= 64;
  while ((significand & 1u) == 0) {
    significand >>= 1;
    ++exponent;
  }
  return {significand, exponent};
}

// |value| = 0.digits x 10^exponent exactly; digits without leading or
// trailing zeros.
struct DecimalExpansion {
  std::string digits;
  int exponent;
};

inline DecimalExpansion exactDecimal(long double value) {
  const BinaryParts parts = binaryParts(value);
  Big big = bigFrom(parts.significand);
  int shift = 0;
  if (parts.exponent >= 0) {
    shiftLeft(big, parts.exponent);
  } else {
    // m x 2^-n = m x 5^n x 10^-n
    multiplyByPowerOfFive(big, -parts.exponent);
    shift = parts.exponent;
  }
  std::string digits = decimalString(big);
  const int exponent = static_cast<int>(digits.size()) + shift;
  while (digits.back() == '0') digits.pop_back();
  return {digits, exponent};
}

// ---------------------------------------------------------------------------
// The 64-bit-significand model: value = significand x 2^exponent with bit 63
// of the significand set. Only normal values are modelled; callers check
// isNormal before comparing with hardware results.

struct Soft {
  std::uint64_t significand;
  int exponent;
};

inline bool isNormal(Soft value) {
  const int unbiased = value.exponent + 63;
  return unbiased >= -16382 && unbiased <= 16383;
}

inline long double toLongDouble(Soft value) {
  return ldexpl(static_cast<long double>(value.significand), value.exponent);
}

inline Soft softFrom(long double value) {
  const BinaryParts parts = binaryParts(value);
  int lead = 63;
  while (((parts.significand >> lead) & 1u) == 0) --lead;
  return {parts.significand << (63 - lead), parts.exponent - (63 - lead)};
}

// Rounds kept (2^63 <= kept < 2^64 after normalising) given whether the
// dropped part is above, at or below one half: ties go to even.
inline Soft roundSoft(std::uint64_t kept, int exponent, int droppedVersusHalf) {
  if (droppedVersusHalf > 0 || (droppedVersusHalf == 0 && (kept & 1u) != 0)) {
    ++kept;
    if (kept == 0) return {std::uint64_t{1} << 63, exponent + 1};  // carried out of 64 bits
  }
  return {kept, exponent};
}

// Product rounded to 64 significant bits.
inline Soft multiply(Soft a, Soft b) {
  const Unsigned128 product = static_cast<Unsigned128>(a.significand) * b.significand;
  // 2^126 <= product < 2^128: keep the top 64 bits.
  const int drop = (product >> 127) != 0 ? 64 : 63;
  const auto kept = static_cast<std::uint64_t>(product >> drop);
  const Unsigned128 rest = product & ((static_cast<Unsigned128>(1) << drop) - 1);
  const Unsigned128 half = static_cast<Unsigned128>(1) << (drop - 1);
  const int versusHalf = rest > half ? 1 : (rest == half ? 0 : -1);
  return roundSoft(kept, a.exponent + b.exponent + drop, versusHalf);
}

// Quotient rounded to 64 significant bits.
inline Soft divide(Soft a, Soft b) {
  const Unsigned128 numerator = static_cast<Unsigned128>(a.significand) << 64;
  const Unsigned128 quotient = numerator / b.significand;  // 2^63 < quotient < 2^65
  const Unsigned128 remainder = numerator % b.significand;
  const int exponent = a.exponent - 64 - b.exponent;
  if ((quotient >> 64) != 0) {
    // 65 bits: the lowest is the rounding bit, the remainder the rest.
    const auto kept = static_cast<std::uint64_t>(quotient >> 1);
    const bool roundingBit = (quotient & 1u) != 0;
    const int versusHalf = !roundingBit ? -1 : (remainder != 0 ? 1 : 0);
    return roundSoft(kept, exponent + 1, versusHalf);
  }
  const Unsigned128 twice = remainder * 2;
  const int versusHalf = twice > b.significand ? 1 : (twice == b.significand ? 0 : -1);
  return roundSoft(static_cast<std::uint64_t>(quotient), exponent, versusHalf);
}

// 10^n rounded to 64 significant bits, ties to even, from the exact integer.
inline Soft roundedPowerOfTen(int n) {
  Big power = bigFrom(1);
  multiplyByPowerOfFive(power, n);  // 10^n = 5^n x 2^n
  const int length = bitLength(power);
  if (length <= 64) {
    std::uint64_t value = 0;
    for (std::size_t i = power.size(); i-- > 0;) value = (value << 32) | power[i];
    return {value << (64 - length), n - (64 - length)};
  }
  const int drop = length - 64;
  std::uint64_t kept = 0;
  for (int i = length - 1; i >= drop; --i) kept = (kept << 1) | (bit(power, i) ? 1u : 0u);
  int versusHalf = bit(power, drop - 1) ? 0 : -1;
  for (int i = drop - 2; i >= 0 && versusHalf == 0; --i) {
    if (bit(power, i)) versusHalf = 1;
  }
  return roundSoft(kept, n + drop, versusHalf);
}

// The scaling by a power of ten in the model: one step of 10^4096 beyond
// |p| = 4096, then 10^(|p| mod 8) times the entries 10^(8 x 2^i) of the set
// bits of |p| / 8, lowest first, and one multiplication or division.
inline Soft scaledByPowerOfTen(Soft x, int p) {
  static const std::vector<Soft> table = [] {
    std::vector<Soft> entries;
    for (int i = 0; i < 10; ++i) entries.push_back(roundedPowerOfTen(8 << i));
    return entries;
  }();
  if (p > 4096) {
    x = multiply(x, table[9]);
    p -= 4096;
  } else if (p < -4096) {
    x = divide(x, table[9]);
    p += 4096;
  }
  if (p == 0) return x;
  const int magnitude = p < 0 ? -p : p;
  Soft factor = roundedPowerOfTen(magnitude % 8);
  for (int i = 0, bits = magnitude / 8; bits != 0; ++i, bits >>= 1) {
    if ((bits & 1) != 0) factor = multiply(factor, table[static_cast<std::size_t>(i)]);
  }
  return p > 0 ? multiply(x, factor) : divide(x, factor);
}

// The integer nearest to a positive model value below 2^64, ties to even.
inline std::uint64_t nearestInteger(Soft value) {
  if (value.exponent >= 0) return value.significand << value.exponent;
  if (value.exponent < -64) return 0;
  const int drop = -value.exponent;
  const Unsigned128 whole = value.significand;
  const auto kept = static_cast<std::uint64_t>(whole >> drop);
  const Unsigned128 rest = whole & ((static_cast<Unsigned128>(1) << drop) - 1);
  const Unsigned128 half = static_cast<Unsigned128>(1) << (drop - 1);
  if (rest > half || (rest == half && (kept & 1u) != 0)) return kept + 1;
  return kept;
}

}  // namespace quelmaris::exact
