#include "console/number_format.h"

#include <cstdint>

#include "console/numeric_answers.h"
#include "console/text_output.h"

namespace quelmaris {

namespace {

constexpr std::uint64_t tenToThe17 = 100000000000000000u;
constexpr std::uint64_t tenToThe18 = 1000000000000000000u;
constexpr Extended tenToThe19 = 10000000000000000000u;  // exact: below 2^64
constexpr std::uint64_t tenToThe10 = 10000000000u;
constexpr std::uint32_t tenToThe7 = 10000000u;
constexpr std::uint32_t tenToThe6 = 1000000u;

// Seven significant digits as an integer 10^6..10^7-1, read as
// 0.d1d2...d7 x 10^E.
struct SevenDigits {
  std::uint32_t digits;
  int E;
};

// |value| = m x 2^e with 1 <= m < 2, for a finite non-zero value, subnormals
// included.
int binaryExponent(Extended magnitude) { return binaryExponentExtended(magnitude); }

// 18 significant digits N of a finite positive magnitude, with k such that
// magnitude is about N x 10^(k - 17), and the rounding to seven digits.
SevenDigits roundedDigits(Extended magnitude) {
  // k = floor(e x 19728 / 65536); the shift of a negative product rounds
  // towards minus infinity. For every 16-bit integer and 32-bit float this is
  // floor(log10 |value|) or one less.
  int k = (binaryExponent(magnitude) * 19728) >> 16;

  std::uint64_t scaled = 0;  // N
  for (;;) {
    const Extended y = scaleByPowerOfTen(magnitude, 17 - k);
    // The two corrections below never act for a 16-bit integer or a 32-bit
    // float. Other extended values can have k one too large (binary exponents
    // below -680) or, within a few units of 10^(k+2), a y that reaches 10^19;
    // they are scaled again with the corrected k.
    if (y >= tenToThe19) {
      ++k;
      continue;
    }
    scaled = static_cast<std::uint64_t>(nearestIntegerExtended(y));
    if (scaled < tenToThe17) {
      --k;
      continue;
    }
    break;
  }
  // k one less than floor(log10): N has 19 digits; drop one, ties to even.
  // (Repeated only for the extended values that round up to 10^19 - 1 and
  // then to 10^18.)
  while (scaled >= tenToThe18) {
    const std::uint64_t remainder = scaled % 10;
    scaled /= 10;
    if (remainder > 5 || (remainder == 5 && (scaled & 1u) != 0)) ++scaled;
    ++k;
  }

  // Seven digits from the first eight alone: the digits after the eighth play
  // no part, so a 5 in the eighth place is a tie even when more follows.
  const std::uint64_t firstEight = scaled / tenToThe10;
  const auto eighth = static_cast<std::uint32_t>(firstEight % 10);
  auto digits = static_cast<std::uint32_t>(firstEight / 10);
  if (eighth > 5 || (eighth == 5 && (digits & 1u) != 0)) {
    ++digits;
    if (digits == tenToThe7) {
      digits = tenToThe6;
      ++k;
    }
  }
  return {digits, k + 1};
}

void append(NumberText& out, char c) { out.text[out.length++] = c; }

void appendDigits(NumberText& out, const char* digits, int count) {
  for (int i = 0; i < count; ++i) append(out, digits[i]);
}

void appendZeros(NumberText& out, int count) {
  for (int i = 0; i < count; ++i) append(out, '0');
}

// |exponent| in decimal without leading zeros (at most 4 digits).
void appendExponent(NumberText& out, int exponent) {
  char reversed[8];
  int count = 0;
  unsigned magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count > 0) append(out, reversed[--count]);
}

// Body of a rounded value: plain when at most seven digits stand before the
// point and at most seven after it (leading zeros after the point counted),
// exponent form otherwise.
void appendBody(NumberText& out, SevenDigits rounded) {
  // Drop the trailing zeros: n digits remain, 1 to 7.
  std::uint32_t digits = rounded.digits;
  int n = 7;
  while (digits % 10 == 0) {
    digits /= 10;
    --n;
  }
  char text[7] = {};
  for (int i = n - 1; i >= 0; --i) {
    text[i] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }

  const int E = rounded.E;
  if (n <= E && E <= 7) {
    appendDigits(out, text, n);
    appendZeros(out, E - n);
    return;
  }
  if (E < n && n - E <= 7) {
    if (E <= 0) {
      append(out, '.');
      appendZeros(out, -E);
      appendDigits(out, text, n);
    } else {
      appendDigits(out, text, E);
      append(out, '.');
      appendDigits(out, text + E, n - E);
    }
    return;
  }
  // Exponent form: E >= 8 gives an exponent of 7 or more, n - E >= 8 one of
  // -2 or less.
  append(out, text[0]);
  if (n > 1) {
    append(out, '.');
    appendDigits(out, text + 1, n - 1);
  }
  append(out, 'E');
  append(out, E >= 8 ? '+' : '-');
  appendExponent(out, E - 1);
}

}  // namespace

NumberText formatNumber(Extended value) {
  NumberText out;
  // Zero of either sign and every NaN (the x87 encodings that are no number
  // at all compare unordered too).
  if (isNanExtended(value) || value == 0) {
    append(out, ' ');
    append(out, '0');
    append(out, ' ');
    return out;
  }
  const bool negative = value < 0;
  const Extended magnitude = negative ? -value : value;
  append(out, negative ? '-' : ' ');
  // An infinity prints as seven nines with E = 999.
  const SevenDigits rounded = isInfinityExtended(magnitude) ? SevenDigits{9999999u, 999} : roundedDigits(magnitude);
  appendBody(out, rounded);
  append(out, ' ');
  return out;
}

void printNumber(Console& console, Extended value) { printText(console, formatNumber(value).view()); }

}  // namespace quelmaris
