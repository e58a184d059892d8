#include "console/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <string_view>

#include "extended/extended.h"
#include "extended_testing.h"
#include "memory_console.h"
#include "exact_arithmetic.h"
#include "case_name.h"
#include "random_cases.h"

namespace quelmaris {
namespace {

using testing_support::ByDescription;

float floatFromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

struct FormatCase {
  const char* description;
  Extended value;
  const char* text;
};

class FormatNumberTable : public ::testing::TestWithParam<FormatCase> {
 protected:
  void SetUp() override { setFloatingPointEnvironment(); }
};

TEST_P(FormatNumberTable, PrintsTheseCharacters) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(formatNumber(c.value).view(), std::string_view(c.text));
}

// Float cases are the nearest 32-bit floats, converted exactly. The digits of
// the extended values beyond the float range come from their exact decimal
// expansions, worked out with big integers.
const FormatCase formatCases[] = {
    {"Zero", 0.0L, " 0 "},
    {"NegativeZero", -0.0L, " 0 "},
    {"NaN", NAN, " 0 "},
    {"NegativeNaN", -NAN, " 0 "},
    {"Five", 5, " 5 "},
    {"MinusFive", -5, "-5 "},
    {"Hundred", 100, " 100 "},
    {"Minus999", -999, "-999 "},
    {"SevenAndAHalf", 7.5L, " 7.5 "},
    {"TwelveAndAHalf", 12.5L, " 12.5 "},
    {"MinusTwelveAndAHalf", -12.5L, "-12.5 "},
    {"Half", 0.5L, " .5 "},
    {"MinusQuarter", -0.25L, "-.25 "},
    {"FloatTenth", 0.1f, " .1 "},
    {"FloatTwoHundredths", 0.02f, " .02 "},
    {"FloatMinusHundredth", -0.01f, "-.01 "},
    {"TenToTheSeven", 1e7L, " 1E+7 "},
    {"TenToTheEight", 1e8L, " 1E+8 "},
    {"FloatOnePointFiveE10", 1.5e10f, " 1.5E+10 "},
    {"Float3Point4E38", 3.4e38f, " 3.4E+38 "},
    {"Float1Point5EMinus7", 1.5e-7f, " 1.5E-7 "},
    {"FloatTenToTheMinus8", 1e-8f, " 1E-8 "},
    {"TenToTheSixIsPlain", 1e6L, " 1000000 "},
    {"Float2Point5EMinus6IsPlain", 2.5e-6f, " .0000025 "},
    {"FloatTenToTheMinus7IsPlain", 1e-7f, " .0000001 "},
    {"PlusInfinity", HUGE_VALL, " 9.999999E+998 "},
    {"MinusInfinity", -HUGE_VALL, "-9.999999E+998 "},
    // Seven nines are the largest plain integer; rounding up to 10^7 is not.
    {"SevenNines", 9999999, " 9999999 "},
    {"RoundsUpToTenToTheSeven", 9999999.5L, " 1E+7 "},
    {"EightDigitInteger", 12345678, " 1.234568E+7 "},
    // Seven digits right after the point stay plain; from the second place
    // after the point they need eight positions and take the exponent form.
    {"SevenDigitsAfterPoint", 0.1234567f, " .1234567 "},
    {"SevenDigitsFromSecondPlace", 0.01234567f, " 1.234567E-2 "},
    {"FewDigitsFromSecondPlace", 0.0123f, " .0123 "},
    // Only the eighth digit decides: 1.0000005|96... keeps its even seventh
    // digit although digits follow the 5, 1.0000015|49... raises its odd one.
    {"EighthDigitFiveSeventhEvenMoreFollows", floatFromBits(0x3f800005), " 1 "},
    {"EighthDigitFiveSeventhOddMoreFollows", floatFromBits(0x3f80000d), " 1.000002 "},
    {"ExactTieSeventhEven", 1.0078125L, " 1.007812 "},
    {"ExactTieSeventhOdd", 1.0234375L, " 1.023438 "},
    // Eighteen digits 100000149999999999: held in a 64-bit significand the
    // eighth digit stays 4; a 53-bit one would round y up to ...150000000000.
    {"EighthDigitComesFromAll18Digits", 1.00000149999999999L, " 1.000001 "},
    {"SmallestSubnormalFloat", floatFromBits(0x00000001), " 1.401298E-45 "},
    {"LargestSubnormalFloat", floatFromBits(0x007fffff), " 1.175494E-38 "},
    {"SmallestNormalFloat", FLT_MIN, " 1.175494E-38 "},
    {"LargestFloat", FLT_MAX, " 3.402823E+38 "},
    {"LargestNegativeFloat", -FLT_MAX, "-3.402823E+38 "},
    {"TwoTo127", 0x1p127L, " 1.701412E+38 "},
    // Wider extended values: the longest texts, and binary exponents where
    // the first estimate of the decimal exponent is one too large.
    {"LargestExtended", testing_support::largestFinite, " 1.189731E+4932 "},
    {"SmallestNormalExtended", testing_support::smallestNormal, " 3.362103E-4932 "},
    {"SmallestSubnormalExtended", testing_support::smallestSubnormal, " 3.6452E-4951 "},
    {"ExtendedTwoToMinus681", 0x1p-681L, " 9.967195E-206 "},
    {"ExtendedTwoToMinus877", 0x1p-877L, " 9.924161E-265 "},
};
INSTANTIATE_TEST_SUITE_P(Examples, FormatNumberTable, ::testing::ValuesIn(formatCases), ByDescription{});

TEST(FormatNumber, EverySixteenBitIntegerPrintsExactly) {
  setFloatingPointEnvironment();
  for (int i = -32768; i <= 32767; ++i) {
    const std::string expected = (i < 0 ? "-" : " ") + std::to_string(i < 0 ? -i : i) + " ";
    ASSERT_EQ(formatNumber(static_cast<Extended>(i)).view(), expected);
  }
}

TEST(PrintNumber, WritesTheTextAtTheCursor) {
  setFloatingPointEnvironment();
  MemoryConsole device(40, 5);
  AnswerLine answerLine;
  Console console{device, answerLine};
  printNumber(console, -12.5L);
  printNumber(console, 0.5L);
  EXPECT_EQ(device.rowText(0), "-12.5  .5");
  EXPECT_EQ(device.cursorPosition().column, 10);
}

// ---------------------------------------------------------------------------
// Property: the printed digits of many values against two references.
//
// The algorithm rounds to seven digits from the first eight digits of N, the
// nearest integer to y = |value| x 10^(17-k), y formed in 64-bit-significand
// arithmetic. Two things can make those eight digits differ from the first
// eight digits of the exact decimal expansion:
//   - rounding y to N carries into the eighth digit when the exact digits 9
//     to 18 are all nines (and the rest rounds up);
//   - y is exact for every 16-bit integer and every float from 1 to 10^18
//     (an odd significand of at most 24 bits times 5^p, p <= 17, fits in 64
//     bits); for other values (a division, a factor beyond 10^27, or a product
//     of more than 64 bits) N can lie one unit off, which reaches the eighth
//     digit only when the exact digits 9 to 18 are all zeros or all nines.
// Both need ten equal digits after the eighth. So the model below computes
// the algorithm exactly (software arithmetic of the same roundings), the
// printed text must equal it always, and where it differs from rounding the
// exact expansion with the eighth-digit rule the expansion must have that
// pattern.

struct Digits {
  std::string digits;  // significant digits, trailing zeros dropped, 1 to 7
  int E;               // the value is 0.digits x 10^E
  bool operator==(const Digits&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Digits& d) { return out << "0." << d.digits << "E" << d.E; }

// The seven-digit rounding of the eight digits d1..d8 of a value
// 0.d1d2...d8... x 10^(k + 1): raise d7 when d8 > 5, or d8 = 5 and d7 odd.
Digits eighthDigitRule(std::uint32_t firstEight, int k) {
  std::uint32_t seven = firstEight / 10;
  const std::uint32_t eighth = firstEight % 10;
  if (eighth > 5 || (eighth == 5 && seven % 2 == 1)) ++seven;
  if (seven == 10000000) {
    seven = 1000000;
    ++k;
  }
  std::string digits = std::to_string(seven);
  while (digits.back() == '0') digits.pop_back();
  return {digits, k + 1};
}

// The algorithm in exact software arithmetic, for a finite positive value
// whose decimal exponent estimate is within one (every float and 16-bit
// integer, and extended values with binary exponents above -680).
Digits modelDigits(Extended magnitude) {
  const exact::Soft value = exact::softFrom(toLongDouble(magnitude));
  const int e = value.exponent + 63;
  int k = static_cast<int>(std::floor(e * 19728.0 / 65536.0));
  const exact::Soft y = exact::scaledByPowerOfTen(value, 17 - k);
  std::uint64_t N = exact::nearestInteger(y);
  EXPECT_GE(N, 100000000000000000u) << "k too large for " << magnitude;
  EXPECT_LT(N, 10000000000000000000u) << "k too small for " << magnitude;
  if (N >= 1000000000000000000u) {
    const std::uint64_t remainder = N % 10;
    N /= 10;
    if (remainder > 5 || (remainder == 5 && N % 2 == 1)) ++N;
    ++k;
  }
  return eighthDigitRule(static_cast<std::uint32_t>(N / 10000000000u), k);
}

struct Expansion {
  Digits rounded;
  bool tenEqualDigitsAfterEighth;  // digits 9 to 18 all 0 or all 9
};

Expansion exactDigits(Extended magnitude) {
  const exact::DecimalExpansion expansion = exact::exactDecimal(toLongDouble(magnitude));
  std::string digits = expansion.digits;
  digits.resize(18, '0');
  const auto firstEight = static_cast<std::uint32_t>(std::stoul(digits.substr(0, 8)));
  const std::string after = digits.substr(8, 10);
  const bool pattern = after == std::string(10, '0') || after == std::string(10, '9');
  return {eighthDigitRule(firstEight, expansion.exponent - 1), pattern};
}

// Reads a number text back, checking that it is well formed: a sign
// position, a body in plain or exponent form with no 0 before its point, no
// trailing zero after a point and no bare point, and one blank.
struct ParsedText {
  bool negative = false;
  Digits value;
  bool exponentForm = false;
};

::testing::AssertionResult parseNumberText(std::string_view text, ParsedText& parsed) {
  auto fail = [&](const char* why) { return ::testing::AssertionFailure() << '"' << text << "\": " << why; };
  if (text.size() < 3 || text.size() > 16) return fail("length");
  if (text.back() != ' ') return fail("no trailing blank");
  if (text[0] != ' ' && text[0] != '-') return fail("sign position");
  parsed.negative = text[0] == '-';
  std::string_view body = text.substr(1, text.size() - 2);
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };

  std::string_view mantissa = body;
  int exponent = 0;
  const std::size_t letter = body.find('E');
  parsed.exponentForm = letter != std::string_view::npos;
  if (parsed.exponentForm) {
    mantissa = body.substr(0, letter);
    std::string_view rest = body.substr(letter + 1);
    if (rest.size() < 2 || (rest[0] != '+' && rest[0] != '-')) return fail("exponent sign");
    std::string_view exponentDigits = rest.substr(1);
    if (exponentDigits[0] == '0') return fail("exponent leading zero");
    for (char c : exponentDigits) {
      if (!isDigit(c)) return fail("exponent digit");
      exponent = exponent * 10 + (c - '0');
    }
    if (rest[0] == '-') exponent = -exponent;
    if (mantissa.empty() || !isDigit(mantissa[0]) || mantissa[0] == '0') return fail("exponent-form lead digit");
    if (mantissa.size() > 1 && (mantissa[1] != '.' || mantissa.size() < 3)) return fail("exponent-form point");
  }
  const std::size_t point = mantissa.find('.');
  std::string digits;
  for (char c : mantissa) {
    if (c == '.') continue;
    if (!isDigit(c)) return fail("stray character");
    digits.push_back(c);
  }
  if (digits.empty()) return fail("no digits");
  if (mantissa.find('.', point == std::string_view::npos ? 0 : point + 1) != std::string_view::npos) {
    return fail("two points");
  }
  if (point != std::string_view::npos && mantissa.back() == '0') return fail("trailing zero after point");
  if (point != std::string_view::npos && point + 1 == mantissa.size()) return fail("bare point");
  if (mantissa[0] == '0' && mantissa != "0") return fail("leading zero");
  if (mantissa == "0") {
    if (parsed.negative) return fail("signed zero");
    parsed.value = {"0", 0};
    return ::testing::AssertionSuccess();
  }
  // 0.digits x 10^E
  const int before = point == std::string_view::npos ? static_cast<int>(digits.size()) : static_cast<int>(point);
  const std::size_t first = digits.find_first_not_of('0');
  int E = before - static_cast<int>(first) + exponent;
  digits = digits.substr(first);
  while (digits.back() == '0') digits.pop_back();
  if (digits.size() > 7) return fail("more than seven digits");
  parsed.value = {digits, E};
  // Plain exactly when at most seven places before and after the point.
  const int n = static_cast<int>(digits.size());
  const bool fitsPlain = E <= 7 && n - E <= 7;
  if (parsed.exponentForm == fitsPlain) return fail("wrong form");
  return ::testing::AssertionSuccess();
}

class FormatNumberProperty : public ::testing::Test {
 protected:
  void SetUp() override { setFloatingPointEnvironment(); }

  // Checks one finite non-zero value; counts where the algorithm differs
  // from rounding the exact expansion.
  void check(Extended value) {
    const NumberText text = formatNumber(value);
    ParsedText parsed;
    ASSERT_TRUE(parseNumberText(text.view(), parsed));
    ASSERT_EQ(parsed.negative, value < 0) << text.view();
    const Extended magnitude = absExtended(value);
    const Digits model = modelDigits(magnitude);
    ASSERT_EQ(parsed.value, model) << "value " << value << " printed \"" << text.view() << '"';
    const Expansion expansion = exactDigits(magnitude);
    if (!(expansion.rounded == model)) {
      ASSERT_TRUE(expansion.tenEqualDigitsAfterEighth)
          << "value " << value << ": exact " << expansion.rounded << ", algorithm " << model;
      ++differences;
    }
    // Rounding works on the magnitude.
    const NumberText mirrored = formatNumber(-value);
    ASSERT_EQ(mirrored.view().substr(1), text.view().substr(1));
    ASSERT_NE(mirrored.view()[0], text.view()[0]);
    ++checked;
  }

  int checked = 0;
  int differences = 0;
};

TEST_F(FormatNumberProperty, RandomFloatsPrintTheAlgorithmsDigits) {
  std::mt19937 random(4242);
  const long count = testing_support::randomCases(200000);
  while (checked < count) {
    const float value = floatFromBits(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(value) || value == 0.0f) continue;
    check(value);
    if (HasFatalFailure()) return;
  }
  std::cout << "floats checked: " << checked << ", differing from exact rounding: " << differences << "\n";
}

TEST_F(FormatNumberProperty, FloatsNextToPowersOfTen) {
  for (int power = -45; power <= 38; ++power) {
    float value = static_cast<float>(powl(10.0L, power));
    for (int step = 0; step < 4; ++step) value = std::nextafter(value, 0.0f);
    for (int step = 0; step < 9; ++step) {
      if (value != 0.0f && std::isfinite(value)) check(value);
      if (HasFatalFailure()) return;
      value = std::nextafter(value, HUGE_VALF);
    }
  }
  EXPECT_GT(checked, 700);
}

TEST_F(FormatNumberProperty, RandomExtendedValuesPrintTheAlgorithmsDigits) {
  std::mt19937_64 random(99);
  const long count = testing_support::randomCases(20000);
  while (checked < count) {
    const auto significand = random() | (std::uint64_t{1} << 63);
    // Binary exponents above -680, where k is floor(log10) or one less.
    const int exponent = static_cast<int>(random() % 1281) - 640;
    const Extended value = ldexpl(static_cast<long double>(significand), exponent - 63);
    check(random() % 2 == 0 ? value : -value);
    if (HasFatalFailure()) return;
  }
  std::cout << "extended values checked: " << checked << ", differing from exact rounding: " << differences
            << "\n";
}

}  // namespace
}  // namespace quelmaris
