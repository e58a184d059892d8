// Every operation decodes its operands (extended_format.h), computes the
// exact result or enough of it (a 128-bit significand whose lowest bit
// records whether anything non-zero was shifted out), and hands it to
// roundToFormat, the one place where results are rounded to nearest with
// ties to even and where overflow, underflow and subnormals are decided: for
// the extended format itself, for float and double, and for the integers.
#include "extended/software_arithmetic.h"

namespace quelmaris::softfloat {

namespace {

__extension__ typedef unsigned __int128 Unsigned128;

using extended_format::decode;
using extended_format::Decoded;
using extended_format::infinity;
using extended_format::Kind;
using extended_format::pack;
using extended_format::zero;

ExtendedBits quiet(ExtendedBits a) { return {a.significand | quietBit, a.signExponent}; }

// The NaN result of an operation with at least one NaN operand.
ExtendedBits propagateNaN(ExtendedBits a, ExtendedBits b) {
  const bool aNaN = isNaN(a);
  const bool bNaN = isNaN(b);
  if (aNaN && bNaN) {
    // A quiet NaN has the larger significand of a quiet and a signaling one.
    if (a.significand != b.significand) return quiet(a.significand > b.significand ? a : b);
    // Equal significands: the positive one.
    return quiet((a.signExponent & signBit) == 0 ? a : b);
  }
  return quiet(aNaN ? a : b);
}

// Shifts right by count, keeping in bit 0 whether any 1 was shifted out.
// Word by word: most counts are below 64, and the low word is often 0.
Unsigned128 shiftRightSticky(Unsigned128 value, int count) {
  if (count <= 0) return value;
  const auto high = static_cast<std::uint64_t>(value >> 64);
  const auto low = static_cast<std::uint64_t>(value);
  if (count < 64) {
    const std::uint64_t lost = low << (64 - count);
    return (Unsigned128{high >> count} << 64) | (high << (64 - count)) | (low >> count) | (lost != 0 ? 1 : 0);
  }
  if (count < 128) {
    // high << (128 - count), in two steps for count 64.
    const bool lost = low != 0 || ((high << 1) << (127 - count)) != 0;
    return (high >> (count - 64)) | (lost ? 1 : 0);
  }
  return value != 0 ? 1 : 0;
}

// A format to round into: its precision in bits (at most 64), and the least
// and the greatest biased exponent of its normal numbers, counted with the
// extended format's bias. Float and double are made in toInterchange.
struct Format {
  int precision;
  int minExponent;
  int maxExponent;
};

constexpr Format extendedFormat{64, 1, exponentMask - 1};
// The integers: every extended value from 2^63 up, and below it steps of 1
// (the "subnormals" of this format).
constexpr Format integerFormat{64, exponentBias + 63, exponentMask - 1};

// A rounded magnitude: significand holds at most precision bits, aligned to
// the right. With bit precision - 1 set it is a normal number of the biased
// exponent; below that a subnormal of the format, or zero, and exponent is
// minExponent - 1 (an exponent field of 0). An exponent above the format's
// greatest is an overflow.
struct Rounded {
  int exponent;
  std::uint64_t significand;
};

// The leading precision bits of significand (from bit 127 down), rounded to
// nearest with ties to even by the bits below them, the lowest of which is
// sticky. A carry out of the precision gives 2^precision (0 for 64 bits).
[[gnu::always_inline]] inline std::uint64_t roundedBits(int precision, Unsigned128 significand) {
  const auto high = static_cast<std::uint64_t>(significand >> 64);
  const auto low = static_cast<std::uint64_t>(significand);
  // The kept bits; the next 64 below them, from the left; whether any bit
  // below those is set.
  const std::uint64_t kept = precision == 64 ? high : high >> (64 - precision);
  const std::uint64_t rest = precision == 64 ? low : high << precision;
  const bool sticky = precision == 64 ? false : low != 0;
  const bool up = rest > integerBit || (rest == integerBit && (sticky || (kept & 1) != 0));
  return kept + (up ? 1 : 0);
}

// The value significand x 2^(exponent - bias - 127), significand with bit 127
// set, rounded to nearest with ties to even into the format: the one
// rounding point of every operation.
[[gnu::always_inline]] inline Rounded roundToFormat(Format format, int exponent, Unsigned128 significand) {
  const int precision = format.precision;
  const std::uint64_t leading = std::uint64_t{1} << (precision - 1);
  if (exponent < format.minExponent) [[unlikely]] {
    // Below the normal range the bits under the smallest subnormal are
    // rounded off. A carry into the leading bit makes the smallest normal
    // number.
    const std::uint64_t kept = roundedBits(precision, shiftRightSticky(significand, format.minExponent - exponent));
    return {(kept & leading) != 0 ? format.minExponent : format.minExponent - 1, kept};
  }
  std::uint64_t kept = roundedBits(precision, significand);
  // A carry out of the precision: the next power of two.
  if (kept == (precision == 64 ? 0 : std::uint64_t{1} << precision)) [[unlikely]] {
    kept = leading;
    ++exponent;
  }
  return {exponent, kept};
}

// The value significand x 2^(exponent - bias - 127), significand with bit 127
// set, rounded to the extended format.
ExtendedBits roundAndPack(bool negative, int exponent, Unsigned128 significand) {
  const Rounded rounded = roundToFormat(extendedFormat, exponent, significand);
  if (rounded.exponent > extendedFormat.maxExponent) [[unlikely]] return infinity(negative);
  return pack(negative, rounded.exponent, rounded.significand);
}

// As roundAndPack, for a non-zero significand not yet normalized.
ExtendedBits normalizeRoundAndPack(bool negative, int exponent, Unsigned128 significand) {
  const auto high = static_cast<std::uint64_t>(significand >> 64);
  const int shift = high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(significand));
  return roundAndPack(negative, exponent - shift, significand << shift);
}

ExtendedBits addOrSubtract(ExtendedBits aBits, ExtendedBits bBits, bool negateB) {
  Decoded a = decode(aBits);
  Decoded b = decode(bBits);
  if (a.kind == Kind::unsupported || b.kind == Kind::unsupported) return defaultNaN;
  if (a.kind == Kind::nan || b.kind == Kind::nan) return propagateNaN(aBits, bBits);
  b.negative = b.negative != negateB;
  if (a.kind == Kind::infinity) {
    if (b.kind == Kind::infinity && a.negative != b.negative) return defaultNaN;
    return infinity(a.negative);
  }
  if (b.kind == Kind::infinity) return infinity(b.negative);
  if (a.kind == Kind::zero && b.kind == Kind::zero) return zero(a.negative && b.negative);
  if (a.kind == Kind::zero) return roundAndPack(b.negative, b.exponent, Unsigned128{b.significand} << 64);
  if (b.kind == Kind::zero) return roundAndPack(a.negative, a.exponent, Unsigned128{a.significand} << 64);

  // Larger magnitude first.
  if (a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand)) {
    const Decoded t = a;
    a = b;
    b = t;
  }
  // Bit 126 leading: room for a carry above, 63 bits below for the aligned
  // smaller operand.
  const Unsigned128 larger = Unsigned128{a.significand} << 63;
  const Unsigned128 smaller = shiftRightSticky(Unsigned128{b.significand} << 63, a.exponent - b.exponent);
  if (a.negative == b.negative) {
    return normalizeRoundAndPack(a.negative, a.exponent + 1, larger + smaller);
  }
  const Unsigned128 difference = larger - smaller;
  if (difference == 0) return zero(false);
  return normalizeRoundAndPack(a.negative, a.exponent + 1, difference);
}

}  // namespace

ExtendedBits add(ExtendedBits a, ExtendedBits b) { return addOrSubtract(a, b, false); }
ExtendedBits subtract(ExtendedBits a, ExtendedBits b) { return addOrSubtract(a, b, true); }

ExtendedBits multiply(ExtendedBits aBits, ExtendedBits bBits) {
  const Decoded a = decode(aBits);
  const Decoded b = decode(bBits);
  if (a.kind == Kind::unsupported || b.kind == Kind::unsupported) return defaultNaN;
  if (a.kind == Kind::nan || b.kind == Kind::nan) return propagateNaN(aBits, bBits);
  const bool negative = a.negative != b.negative;
  if (a.kind == Kind::infinity || b.kind == Kind::infinity) {
    if (a.kind == Kind::zero || b.kind == Kind::zero) return defaultNaN;
    return infinity(negative);
  }
  if (a.kind == Kind::zero || b.kind == Kind::zero) return zero(negative);
  const Unsigned128 product = Unsigned128{a.significand} * b.significand;
  return normalizeRoundAndPack(negative, a.exponent + b.exponent - exponentBias + 1, product);
}

ExtendedBits divide(ExtendedBits aBits, ExtendedBits bBits) {
  const Decoded a = decode(aBits);
  const Decoded b = decode(bBits);
  if (a.kind == Kind::unsupported || b.kind == Kind::unsupported) return defaultNaN;
  if (a.kind == Kind::nan || b.kind == Kind::nan) return propagateNaN(aBits, bBits);
  const bool negative = a.negative != b.negative;
  if (a.kind == Kind::infinity) return b.kind == Kind::infinity ? defaultNaN : infinity(negative);
  if (b.kind == Kind::infinity) return zero(negative);
  if (b.kind == Kind::zero) return a.kind == Kind::zero ? defaultNaN : infinity(negative);
  if (a.kind == Kind::zero) return zero(negative);

  // 64 quotient bits with bit 63 set, then 64 more from the remainder, then
  // whether anything remains.
  const bool notSmaller = a.significand >= b.significand;
  const Unsigned128 numerator = Unsigned128{a.significand} << (notSmaller ? 63 : 64);
  const auto first = static_cast<std::uint64_t>(numerator / b.significand);
  const auto firstRemainder = static_cast<std::uint64_t>(numerator % b.significand);
  const Unsigned128 rest = Unsigned128{firstRemainder} << 64;
  const auto second = static_cast<std::uint64_t>(rest / b.significand);
  const bool inexact = rest % b.significand != 0;
  const Unsigned128 quotient = (Unsigned128{first} << 64) | second | (inexact ? 1 : 0);
  const int exponent = a.exponent - b.exponent + exponentBias - (notSmaller ? 0 : 1);
  return roundAndPack(negative, exponent, quotient);
}

namespace {

// floor(sqrt(n)) for n below 2^128.
std::uint64_t integerSquareRoot(Unsigned128 n) {
  // A first estimate from the top 64 bits, by Newton's method from above in
  // 64-bit integers; then two steps on the whole number.
  const auto top = static_cast<std::uint64_t>(n >> 64);
  std::uint64_t x = top;
  std::uint64_t r = std::uint64_t{1} << ((64 - std::countl_zero(top) + 1) / 2);  // >= sqrt(top)
  if (top != 0) {
    for (;;) {
      const std::uint64_t next = (r + x / r) / 2;
      if (next >= r) break;
      r = next;
    }
  }
  // r = floor(sqrt(top)); sqrt(n) lies within [r x 2^32, (r + 1) x 2^32).
  Unsigned128 estimate = (Unsigned128{r} + 1) << 32;  // above sqrt(n)
  for (;;) {
    const Unsigned128 next = (estimate + n / estimate) / 2;
    if (next >= estimate) break;
    estimate = next;
  }
  auto root = static_cast<std::uint64_t>(estimate);
  while (Unsigned128{root} * root > n) --root;
  while (Unsigned128{root + 1} * (root + 1) <= n && root != UINT64_MAX) ++root;
  return root;
}

}  // namespace

ExtendedBits squareRoot(ExtendedBits aBits) {
  const Decoded a = decode(aBits);
  switch (a.kind) {
    case Kind::unsupported: return defaultNaN;
    case Kind::nan: return quiet(aBits);
    case Kind::zero: return aBits;
    case Kind::infinity: return a.negative ? defaultNaN : aBits;
    case Kind::finite: break;
  }
  if (a.negative) return defaultNaN;
  // a = m x 2^(E - 63), E unbiased; N = m x 2^s with E - 63 - s even, so
  // sqrt(a) = sqrt(N) x 2^((E - 63 - s) / 2), sqrt(N) in [2^63, 2^64).
  const int E = a.exponent - exponentBias;
  const int s = ((E & 1) != 0) ? 64 : 63;
  const Unsigned128 N = Unsigned128{a.significand} << s;
  const std::uint64_t root = integerSquareRoot(N);
  // sqrt(N) = r + f: f = 0 when N = r^2, and otherwise never 1/2 exactly
  // but above it when N - r^2 > r ((r + 1/2)^2 = r^2 + r + 1/4). Below r go
  // the half bit for f > 1/2 and the sticky bit for f > 0.
  const Unsigned128 remainder = N - Unsigned128{root} * root;
  const std::uint64_t below = (remainder > root ? integerBit : 0) | (remainder != 0 ? 1 : 0);
  // Never subnormal, never too large.
  const Rounded rounded =
      roundToFormat(extendedFormat, 63 + (E - 63 - s) / 2 + exponentBias, (Unsigned128{root} << 64) | below);
  return pack(false, rounded.exponent, rounded.significand);
}

ExtendedBits nearestInteger(ExtendedBits aBits) {
  const Decoded a = decode(aBits);
  switch (a.kind) {
    case Kind::unsupported: return defaultNaN;
    case Kind::nan: return quiet(aBits);
    case Kind::zero:
    case Kind::infinity: return aBits;
    case Kind::finite: break;
  }
  const Rounded rounded = roundToFormat(integerFormat, a.exponent, Unsigned128{a.significand} << 64);
  // From 2^63 up the value itself; below, the integer, zero with a's sign.
  if ((rounded.significand & integerBit) != 0) return pack(a.negative, rounded.exponent, rounded.significand);
  return fromMagnitude(a.negative, rounded.significand);
}

namespace {

constexpr int unordered = 2;

// -1, 0 or 1 by value, or unordered when either operand is a NaN or an
// encoding the x87 refuses.
int compare(ExtendedBits aBits, ExtendedBits bBits) {
  const Decoded a = decode(aBits);
  const Decoded b = decode(bBits);
  if (a.kind == Kind::nan || a.kind == Kind::unsupported || b.kind == Kind::nan || b.kind == Kind::unsupported) {
    return unordered;
  }
  const bool aZero = a.kind == Kind::zero;
  const bool bZero = b.kind == Kind::zero;
  if (aZero && bZero) return 0;
  // Sign first (a zero counts as neither).
  const int aSign = aZero ? 0 : (a.negative ? -1 : 1);
  const int bSign = bZero ? 0 : (b.negative ? -1 : 1);
  if (aSign != bSign) return aSign < bSign ? -1 : 1;
  // Same sign, both non-zero: compare magnitudes.
  int magnitude = 0;
  if (a.kind == Kind::infinity || b.kind == Kind::infinity) {
    magnitude = (a.kind == Kind::infinity) - (b.kind == Kind::infinity);
  } else if (a.exponent != b.exponent) {
    magnitude = a.exponent < b.exponent ? -1 : 1;
  } else if (a.significand != b.significand) {
    magnitude = a.significand < b.significand ? -1 : 1;
  }
  return aSign < 0 ? -magnitude : magnitude;
}

}  // namespace

bool equal(ExtendedBits a, ExtendedBits b) { return compare(a, b) == 0; }
bool less(ExtendedBits a, ExtendedBits b) { return compare(a, b) < 0; }
bool lessOrEqual(ExtendedBits a, ExtendedBits b) { return compare(a, b) <= 0; }

namespace {

// Rounds to a binary interchange format with fractionBits stored fraction
// bits and an exponent field of exponentBits: float or double.
template <int fractionBits, int exponentBits>
std::uint64_t toInterchange(ExtendedBits aBits) {
  constexpr int bias = (1 << (exponentBits - 1)) - 1;
  constexpr Format format{fractionBits + 1, exponentBias + 1 - bias, exponentBias + bias};
  constexpr std::uint64_t maxExponent = (std::uint64_t{1} << exponentBits) - 1;
  constexpr int signShift = fractionBits + exponentBits;
  const Decoded a = decode(aBits);
  const std::uint64_t sign = a.negative ? std::uint64_t{1} << signShift : 0;
  const std::uint64_t infinityBits = maxExponent << fractionBits;
  const std::uint64_t quietNaN = infinityBits | (std::uint64_t{1} << (fractionBits - 1));
  switch (a.kind) {
    case Kind::unsupported: return (std::uint64_t{1} << signShift) | quietNaN;
    case Kind::nan: return sign | quietNaN | ((a.significand << 1) >> (64 - fractionBits));
    case Kind::infinity: return sign | infinityBits;
    case Kind::zero: return sign;
    case Kind::finite: break;
  }
  const Rounded rounded = roundToFormat(format, a.exponent, Unsigned128{a.significand} << 64);
  if (rounded.exponent > format.maxExponent) [[unlikely]] return sign | infinityBits;
  // The exponent field is 0 for a subnormal result or zero.
  const auto exponent = static_cast<std::uint64_t>(rounded.exponent - exponentBias + bias);
  return sign | (exponent << fractionBits) | (rounded.significand & ((std::uint64_t{1} << fractionBits) - 1));
}

}  // namespace

std::uint32_t toFloatBits(ExtendedBits a) { return static_cast<std::uint32_t>(toInterchange<23, 8>(a)); }
std::uint64_t toDoubleBits(ExtendedBits a) { return toInterchange<52, 11>(a); }

std::int64_t toInt64(ExtendedBits aBits) {
  constexpr std::int64_t indefinite = INT64_MIN;
  const Decoded a = decode(aBits);
  if (a.kind == Kind::zero) return 0;
  if (a.kind != Kind::finite) return indefinite;
  const int E = a.exponent - exponentBias;
  if (E < 0) return 0;
  if (E > 63) return indefinite;
  const std::uint64_t magnitude = a.significand >> (63 - E);
  if (a.negative) {
    if (magnitude > integerBit) return indefinite;
    return static_cast<std::int64_t>(0 - magnitude);
  }
  if (magnitude >= integerBit) return indefinite;
  return static_cast<std::int64_t>(magnitude);
}

std::uint64_t toUint64(ExtendedBits aBits) {
  const Decoded a = decode(aBits);
  if (a.kind != Kind::finite || a.negative) return 0;
  const int E = a.exponent - exponentBias;
  if (E < 0 || E > 63) return 0;
  return a.significand >> (63 - E);
}

ExtendedBits fromQuadrupleBits(std::uint64_t high, std::uint64_t low) {
  const bool negative = (high >> 63) != 0;
  const int exponent = static_cast<int>((high >> 48) & exponentMask);
  const Unsigned128 fraction = (Unsigned128{high & 0xFFFFFFFFFFFFu} << 64) | low;
  if (exponent == exponentMask) {
    if (fraction == 0) return infinity(negative);
    return pack(negative, exponentMask, integerBit | quietBit | static_cast<std::uint64_t>(fraction >> 49));
  }
  if (exponent == 0) {
    if (fraction == 0) return zero(negative);
    return normalizeRoundAndPack(negative, 1, fraction << 15);
  }
  return roundAndPack(negative, exponent, ((Unsigned128{1} << 112) | fraction) << 15);
}

void toQuadrupleBits(ExtendedBits aBits, std::uint64_t& high, std::uint64_t& low) {
  const Decoded a = decode(aBits);
  const std::uint64_t sign = a.negative ? std::uint64_t{1} << 63 : 0;
  Unsigned128 fraction = 0;
  int exponent = 0;
  switch (a.kind) {
    case Kind::unsupported:
      toQuadrupleBits(defaultNaN, high, low);
      return;
    case Kind::zero: break;
    case Kind::infinity:
    case Kind::nan:
      exponent = exponentMask;
      fraction = Unsigned128{aBits.significand & ~integerBit} << 49;
      break;
    case Kind::finite:
      if (a.exponent >= 1) {
        exponent = a.exponent;
        fraction = Unsigned128{a.significand & ~integerBit} << 49;
      } else {
        // Subnormal in both formats; the bits shifted out are zeros.
        const int shift = a.exponent + 48;
        fraction = shift >= 0 ? Unsigned128{a.significand} << shift : Unsigned128{a.significand >> -shift};
      }
      break;
  }
  high = sign | (static_cast<std::uint64_t>(exponent) << 48) | static_cast<std::uint64_t>(fraction >> 64);
  low = static_cast<std::uint64_t>(fraction);
}

int binaryExponent(ExtendedBits a) { return decode(a).exponent - exponentBias; }

}  // namespace quelmaris::softfloat
