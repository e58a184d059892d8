// Exact decimal conversions with integers of a few thousand bits.
//
// fixedDecimal: a finite double is m * 2^e with an integer m < 2^53, so the
// value times 10^d is the integer m * 10^d shifted by e; rounding it to an
// integer is a look at the bits the shift drops. The digits come from
// divisions by 10^9.
//
// parseDecimal: the text is an integer D of decimal digits times 10^E.
// When D <= 2^53 and |E| <= 22 both D and 10^|E| are exact doubles and one
// IEEE multiplication or division rounds correctly. Otherwise U/V = D * 10^E
// is divided out in integers to 57 bits with a sticky bit for the
// remainder, and those are rounded to the 53 bits of a double (fewer for a
// subnormal). Digits after the 800th only matter by being nonzero: every
// double and every midpoint between two doubles has at most 767 significant
// digits, so the digits after the 800th are replaced by a single 1.
#include "night/numbers/decimal_text.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace quelmaris::night {
namespace {

// An unsigned integer of up to 128 32-bit limbs, least significant first.
// The conversions below bound every value they make (the comments there
// say how); nothing here checks the capacity.
struct BigNumber {
  static constexpr int kLimbs = 128;
  std::uint32_t limb[kLimbs];
  int size = 0;  // limbs in use; the top one is nonzero

  void trim() {
    while (size > 0 && limb[size - 1] == 0) --size;
  }
  bool isZero() const { return size == 0; }

  void set(std::uint64_t value) {
    size = 0;
    while (value != 0) {
      limb[size++] = static_cast<std::uint32_t>(value);
      value >>= 32;
    }
  }

  // this = this * factor + addend
  void multiplyAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (int i = 0; i < size; ++i) {
      const std::uint64_t product = static_cast<std::uint64_t>(limb[i]) * factor + carry;
      limb[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limb[size++] = static_cast<std::uint32_t>(carry);
  }

  void multiplyByPowerOfTen(std::int64_t exponent) {
    static constexpr std::uint32_t kPowers[] = {1,      10,      100,      1000,      10000,
                                                100000, 1000000, 10000000, 100000000, 1000000000};
    for (; exponent >= 9; exponent -= 9) multiplyAdd(kPowers[9], 0);
    if (exponent > 0) multiplyAdd(kPowers[exponent], 0);
  }

  void shiftLeft(std::int64_t bits) {
    if (size == 0 || bits == 0) return;
    const int words = static_cast<int>(bits / 32), shift = static_cast<int>(bits % 32);
    int top = size + words;
    limb[top] = 0;
    for (int i = size - 1; i >= 0; --i) {
      const std::uint64_t wide = static_cast<std::uint64_t>(limb[i]) << shift;
      limb[i + words + 1] |= static_cast<std::uint32_t>(wide >> 32);
      limb[i + words] = static_cast<std::uint32_t>(wide);
    }
    for (int i = 0; i < words; ++i) limb[i] = 0;
    size = top + 1;
    trim();
  }

  void shiftRightOne() {
    for (int i = 0; i < size; ++i) {
      const std::uint32_t next = i + 1 < size ? limb[i + 1] : 0;
      limb[i] = (limb[i] >> 1) | (next << 31);
    }
    trim();
  }

  // this = this / 2^bits (the quotient only).
  void shiftRight(std::int64_t bits) {
    const std::int64_t words = bits / 32;
    const int shift = static_cast<int>(bits % 32);
    if (words >= size) {
      size = 0;
      return;
    }
    const int kept = size - static_cast<int>(words);
    for (int i = 0; i < kept; ++i) {
      const std::uint64_t low = limb[i + words];
      const std::uint64_t high = i + words + 1 < size ? limb[i + words + 1] : 0;
      limb[i] = static_cast<std::uint32_t>(((high << 32) | low) >> shift);
    }
    size = kept;
    trim();
  }

  bool bit(std::int64_t index) const {
    const std::int64_t word = index / 32;
    return word < size && ((limb[word] >> (index % 32)) & 1) != 0;
  }

  // Any bit set below `index`.
  bool anyBitBelow(std::int64_t index) const {
    const std::int64_t words = index / 32;
    for (std::int64_t i = 0; i < words && i < size; ++i)
      if (limb[i] != 0) return true;
    if (words < size && index % 32 != 0) return (limb[words] & ((1u << (index % 32)) - 1)) != 0;
    return false;
  }

  std::int64_t bitLength() const {
    if (size == 0) return 0;
    std::uint32_t top = limb[size - 1];
    int bits = 0;
    while (top != 0) {
      ++bits;
      top >>= 1;
    }
    return static_cast<std::int64_t>(size - 1) * 32 + bits;
  }

  // this = this / divisor, returning the remainder.
  std::uint32_t divide(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (int i = size - 1; i >= 0; --i) {
      const std::uint64_t current = (remainder << 32) | limb[i];
      limb[i] = static_cast<std::uint32_t>(current / divisor);
      remainder = current % divisor;
    }
    trim();
    return static_cast<std::uint32_t>(remainder);
  }
};

int compare(const BigNumber& a, const BigNumber& b) {
  if (a.size != b.size) return a.size < b.size ? -1 : 1;
  for (int i = a.size - 1; i >= 0; --i)
    if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
  return 0;
}

// a -= b for a >= b.
void subtract(BigNumber& a, const BigNumber& b) {
  std::int64_t borrow = 0;
  for (int i = 0; i < a.size; ++i) {
    std::int64_t difference = static_cast<std::int64_t>(a.limb[i]) - borrow - (i < b.size ? b.limb[i] : 0);
    borrow = difference < 0 ? 1 : 0;
    a.limb[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
  }
  a.trim();
}

void appendDecimal(std::string& out, BigNumber& value) {
  // Groups of nine digits from the least significant, then reversed.
  char digits[BigNumber::kLimbs * 10 + 16];
  int count = 0;
  do {
    std::uint32_t group = value.divide(1000000000);
    for (int i = 0; i < 9; ++i) {
      digits[count++] = static_cast<char>('0' + group % 10);
      group /= 10;
    }
  } while (!value.isZero());
  while (count > 1 && digits[count - 1] == '0') --count;
  for (int i = count - 1; i >= 0; --i) out.push_back(digits[i]);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The powers of ten that are doubles exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr int kSignificantDigits = 800;
constexpr std::int64_t kExponentLimit = 1000000000;

}  // namespace

std::string fixedDecimal(double value, int decimals) {
  if (!std::isfinite(value)) return "null";
  if (decimals < 0) decimals = 0;
  if (decimals > 30) decimals = 30;
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t m = bits & 0xFFFFFFFFFFFFFull;
  int e;
  if (biased == 0) {
    e = -1074;
  } else {
    m |= 1ull << 52;
    e = biased - 1075;
  }
  // m * 10^d * 2^e: below 2^1024 * 10^30 < 2^1124, within the capacity.
  BigNumber scaled;
  scaled.set(m);
  scaled.multiplyByPowerOfTen(decimals);
  if (e >= 0) {
    scaled.shiftLeft(e);
  } else {
    const int shift = -e;
    const bool half = scaled.bit(shift - 1);
    const bool beyondHalf = half && scaled.anyBitBelow(shift - 1);
    scaled.shiftRight(shift);
    if (half && (beyondHalf || scaled.bit(0))) scaled.multiplyAdd(1, 1);
  }
  std::string out;
  if (negative && !scaled.isZero()) out.push_back('-');
  std::string digits;
  appendDecimal(digits, scaled);
  if (decimals == 0) return out + digits;
  if (digits.size() < static_cast<std::size_t>(decimals) + 1)
    digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
  out.append(digits, 0, digits.size() - decimals);
  out.push_back('.');
  out.append(digits, digits.size() - decimals, std::string::npos);
  return out;
}

std::optional<double> parseDecimal(std::string_view text) {
  const std::size_t size = text.size();
  {
    // Most numbers are short and plain ("-12.345"): at most 15 digits make
    // an integer below 2^53, and one division by an exact power of ten
    // rounds it correctly, as the general path below would.
    std::size_t i = 0;
    const bool negative = size > 0 && text[0] == '-';
    if (size > 0 && (text[0] == '+' || text[0] == '-')) i = 1;
    std::uint64_t digits = 0;
    int count = 0, fraction = 0;
    bool point = false;
    for (; i < size; ++i) {
      const char c = text[i];
      if (isDigit(c)) {
        digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
        ++count;
        if (point) ++fraction;
      } else if (c == '.' && !point) {
        point = true;
      } else {
        break;
      }
    }
    if (i == size && count > 0 && count <= 15) {
      const double result = static_cast<double>(static_cast<std::int64_t>(digits)) / kExactPowersOfTen[fraction];
      return negative ? -result : result;
    }
  }
  std::size_t i = 0;
  bool negative = false;
  if (i < size && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t mantissaStart = i;
  std::int64_t digitCount = 0, fractionDigits = 0;
  bool point = false;
  for (; i < size; ++i) {
    if (isDigit(text[i])) {
      ++digitCount;
      if (point) ++fractionDigits;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digitCount == 0) return std::nullopt;
  const std::size_t mantissaEnd = i;
  std::int64_t exponent = 0;
  if (i < size && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exponentNegative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) exponentNegative = text[i++] == '-';
    if (i == size || !isDigit(text[i])) return std::nullopt;
    for (; i < size && isDigit(text[i]); ++i)
      if (exponent < kExponentLimit) exponent = exponent * 10 + (text[i] - '0');
    if (exponentNegative) exponent = -exponent;
  }
  if (i != size) return std::nullopt;
  const double zero = negative ? -0.0 : 0.0;

  // The significant digits: from the first nonzero digit to the last.
  std::size_t first = mantissaStart, last = mantissaEnd;
  while (first < mantissaEnd && (text[first] == '0' || text[first] == '.')) ++first;
  if (first == mantissaEnd) return zero;
  std::int64_t trailingZeros = 0;
  while (text[last - 1] == '0' || text[last - 1] == '.') {
    if (text[last - 1] == '0') ++trailingZeros;
    --last;
  }
  std::int64_t significant = 0;
  for (std::size_t k = first; k < last; ++k) significant += isDigit(text[k]) ? 1 : 0;
  // value = D * 10^decimalExponent, D of `significant` digits; it lies in
  // [10^(lead - 1), 10^lead).
  std::int64_t decimalExponent = exponent - fractionDigits + trailingZeros;
  const std::int64_t lead = significant + decimalExponent;
  if (lead > 310) return std::nullopt;  // at least 10^309
  if (lead < -323) return zero;         // below 10^-324, under half the least subnormal

  if (significant <= 19) {
    std::uint64_t d = 0;
    for (std::size_t k = first; k < last; ++k)
      if (isDigit(text[k])) d = d * 10 + static_cast<std::uint64_t>(text[k] - '0');
    if (d <= (1ull << 53) && decimalExponent >= -22 && decimalExponent <= 22) {
      const double exact = static_cast<double>(static_cast<std::int64_t>(d));
      const double result = decimalExponent >= 0 ? exact * kExactPowersOfTen[decimalExponent]
                                                 : exact / kExactPowersOfTen[-decimalExponent];
      return negative ? -result : result;
    }
  }

  // D, to 800 digits and a final 1 for any nonzero digits after them:
  // below 10^801 < 2^2661.
  BigNumber u;
  u.set(0);
  std::uint32_t group = 0, groupScale = 1;
  std::int64_t taken = 0;
  for (std::size_t k = first; k < last && taken < kSignificantDigits; ++k) {
    if (!isDigit(text[k])) continue;
    group = group * 10 + static_cast<std::uint32_t>(text[k] - '0');
    groupScale *= 10;
    ++taken;
    if (groupScale == 1000000000) {
      u.multiplyAdd(groupScale, group);
      group = 0;
      groupScale = 1;
    }
  }
  if (groupScale > 1) u.multiplyAdd(groupScale, group);
  if (taken < significant) {  // the last digit is nonzero, so the rest is
    u.multiplyAdd(10, 1);
    decimalExponent += significant - taken - 1;
  }
  // U / V = D * 10^decimalExponent. With lead <= 310, U < 10^310 < 2^1030
  // when decimalExponent >= 0; otherwise V = 10^-decimalExponent with
  // -decimalExponent <= 801 + 323, V < 2^3734.
  BigNumber v;
  v.set(1);
  if (decimalExponent >= 0)
    u.multiplyByPowerOfTen(decimalExponent);
  else
    v.multiplyByPowerOfTen(-decimalExponent);
  // U * 2^s / V in [2^55, 2^57): s = 56 - (bits of U - bits of V). Both
  // shifted values stay below 2^3790.
  const std::int64_t s = 56 - (u.bitLength() - v.bitLength());
  if (s >= 0)
    u.shiftLeft(s);
  else
    v.shiftLeft(-s);
  // Long division, one quotient bit at a time from 2^56 down.
  v.shiftLeft(56);
  std::uint64_t q = 0;
  for (int b = 56; b >= 0; --b) {
    if (compare(u, v) >= 0) {
      subtract(u, v);
      q |= 1ull << b;
    }
    if (b > 0) v.shiftRightOne();
  }
  const bool sticky = !u.isZero();
  // value = (q + fraction) * 2^-s; its leading bit has the weight 2^top.
  int bitsOfQ = 0;
  for (std::uint64_t t = q; t != 0; t >>= 1) ++bitsOfQ;
  const std::int64_t top = bitsOfQ - 1 - s;
  if (top > 1023) return std::nullopt;
  std::int64_t keep = 53;
  if (top < -1022) keep -= -1022 - top;  // a subnormal keeps fewer bits
  const std::int64_t drop = bitsOfQ - keep;  // at least 3
  std::uint64_t mantissa = drop >= 64 ? 0 : q >> drop;
  const bool roundBit = drop - 1 < 64 && ((q >> (drop - 1)) & 1) != 0;
  const bool below = sticky || (drop - 1 >= 64 ? q != 0 : (q & ((1ull << (drop - 1)) - 1)) != 0);
  if (roundBit && (below || (mantissa & 1) != 0)) ++mantissa;
  const double result =
      std::ldexp(static_cast<double>(static_cast<std::int64_t>(mantissa)), static_cast<int>(top - keep + 1));
  if (std::isinf(result)) return std::nullopt;
  return negative ? -result : result;
}

std::string numberText(std::optional<double> value, int decimals) {
  if (!value || !std::isfinite(*value)) return "null";
  std::string text = fixedDecimal(*value, decimals);
  std::size_t point = text.find('.');
  if (point != std::string::npos) {
    std::size_t last = text.find_last_not_of('0');
    text.erase(last == point ? point : last + 1);
  }
  return text;
}

std::string sexagesimalText(double value, int secondDecimals, bool sign, int wrap) {
  const int decimals = secondDecimals < 0 ? 0 : secondDecimals > 2 ? 2 : secondDecimals;
  const std::int64_t perSecond = decimals == 0 ? 1 : decimals == 1 ? 10 : 100;
  std::int64_t ticks =
      static_cast<std::int64_t>(std::floor(std::fabs(value) * 3600 * static_cast<double>(perSecond) + 0.5));
  std::string text = sign ? (value < 0 && ticks > 0 ? "-" : "+") : "";
  if (wrap > 0) ticks %= static_cast<std::int64_t>(wrap) * 3600 * perSecond;
  const std::int64_t seconds = ticks / perSecond, fraction = ticks % perSecond;
  auto twoDigits = [&](std::int64_t n) {
    text += static_cast<char>('0' + n / 10 % 10);
    text += static_cast<char>('0' + n % 10);
  };
  const std::string units = std::to_string(seconds / 3600);
  if (units.size() < 2) text += '0';
  text += units;
  text += ':';
  twoDigits(seconds / 60 % 60);
  text += ':';
  twoDigits(seconds % 60);
  if (decimals > 0) {
    std::string digits = std::to_string(fraction);
    text += '.';
    text.append(static_cast<std::size_t>(decimals) - digits.size(), '0');
    text += digits;
  }
  return text;
}

}  // namespace quelmaris::night
