/*
 * Tests how typed numeric answers are read and stored. numericValue scans decimal text and
 * &-prefixed radix text. roundToInt16 and roundToInt16Wrapped apply two range rules after rounding
 * to even. scaleByPowerOfTen multiplies or divides by a table of powers of ten. Table cases
 * compare bit patterns, so negative zero and saturation at 2^127 are told apart. Property tests
 * replay the same roundings in exact software arithmetic, or bound the error against the exact
 * decimal value. Every fixture calls setFloatingPointEnvironment first, so results are checked
 * under the environment it sets.
 */
#include "console/numeric_answers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "exact_arithmetic.h"
#include "extended/extended.h"
#include "extended_testing.h"
#include "case_name.h"
#include "random_cases.h"

namespace quelmaris {
namespace {

using testing_support::ByDescription;

using testing_support::sameBits;
using testing_support::signBit;

// Shared fixture for plain tests; it only sets the floating-point environment.
class NumericAnswers : public ::testing::Test {
 protected:
  void SetUp() override { setFloatingPointEnvironment(); }
};

// description names the generated test through ByDescription; expected is compared bit for bit.
struct ScanCase {
  const char* description;
  const char* text;
  Extended expected;
};

class NumericValueTable : public ::testing::TestWithParam<ScanCase> {
 protected:
  void SetUp() override { setFloatingPointEnvironment(); }
};

TEST_P(NumericValueTable, ScansTheNumberAtTheStart) {
  const ScanCase& c = GetParam();
  const Extended value = numericValue(c.text);
  // sameBits rather than ==, so an expected -0 fails on +0, and NaN or sign differences show.
  EXPECT_TRUE(sameBits(value, c.expected)) << '"' << c.text << "\" gave " << value;
}

// Scanning skips blanks, tabs and line feeds, then stops at the first character that cannot
// continue the number and keeps what it has. Text with no digit gives 0, or -0 once a minus was
// read. Digits after the 18th are dropped, not rounded: twenty nines give eighteen nines times
// 100. Results saturate at 2^127 rather than becoming infinite; for example 10000e4928 has 5
// digits before the point, 5 + 4928 = 4933, and saturates.
const ScanCase decimalCases[] = {
    {"Integer", "45", 45},
    {"NegativeFraction", "-12.5", -12.5L},
    {"PlusSign", "+5", 5},
    {"LeadingPoint", ".5", 0.5L},
    {"LeadingZerosBeforePoint", "00.5", 0.5L},
    {"TrailingPoint", "5.", 5},
    {"NegativeLeadingPoint", "-.5", -0.5L},
    {"ExponentLowerE", "1e2", 100},
    {"ExponentUpperEWithSign", "1E+2", 100},
    {"ExponentD", "1d2", 100},
    {"ExponentUpperD", "1D2", 100},
    {"NegativeExponent", "2.5E-1", 0.25L},
    {"SecondPointEndsTheNumber", "1.2.3", 1.2L},
    {"LettersEndTheNumber", "12abc", 12},
    {"BlankEndsTheNumber", "1 5", 1},
    {"ExponentLetterAlone", "1e", 1},
    {"ExponentSignAlone", "1e+", 1},
    {"ExponentLetterThenLetter", "1ex", 1},
    {"LeadingBlanksTabsLineFeeds", " \t\n 7", 7},
    {"CarriageReturnIsNotSkipped", "\r7", 0},
    {"Letters", "abc", 0},
    {"ExponentWithoutMantissa", "e5", 0},
    {"HexPrefixStopsAtX", "0x10", 0},
    {"TwoSigns", "+-5", 0},
    {"Empty", "", 0},
    {"LonePoint", ".", 0},
    {"LoneMinusIsNegativeZero", "-", -0.0L},
    {"MinusBlankFiveIsNegativeZero", "- 5", -0.0L},
    {"MinusZeroIsNegativeZero", "-0", -0.0L},
    {"MinusZeroPointZeroIsNegativeZero", "-0.0", -0.0L},
    {"MinusLonePointIsNegativeZero", "-.", -0.0L},
    {"ZerosWithExponent", "000.000e12", 0},
    {"ZerosBetweenPointAndDigit", "0.000125", 0.000125L},
    {"PointAfterZerosAndDigits", "0012.50", 12.5L},
    {"TwentyNinesAreTruncatedNotRounded", "99999999999999999999", 99999999999999999900.0L},
    {"NineteenthDigitDropped", "1234567890123456789", 1234567890123456780.0L},
    {"ExponentHeldAt9999", "1e99999", 0x1p127L},
    {"NegativeExponentHeldAt9999", "1e-99999", 0},
    {"NegativeSaturates", "-1e99999", -0x1p127L},
    {"PositionPlusExponent4933Saturates", "1e4932", 0x1p127L},
    {"PositionPlusExponentMinus4933IsZero", "0.1e-4932", 0},
    {"PositionCountsDigitsBeforePoint", "10000e4928", 0x1p127L},
    {"BeyondFloatRangeStaysFinite", "1e40", 1e40L},
};
INSTANTIATE_TEST_SUITE_P(Decimal, NumericValueTable, ::testing::ValuesIn(decimalCases), ByDescription{});

const ScanCase radixCases[] = {
    {"Hexadecimal", "&H10", 16},
    {"HexadecimalLowerCase", "&h1f", 31},
    {"Binary", "&B101", 5},
    {"NoLetterIsOctal", "&17", 15},
    {"OctalO", "&O17", 15},
    {"OctalQ", "&q17", 15},
    {"LeadingBlanks", "  &H10", 16},
    {"SixteenBitsWithBit15AreNegative", "&HFFFF", -1},
    {"LeadingZeroMakesIt64Bit", "&H0FFFF", 65535},
    {"AmpersandSuffixKeepsItPositive", "&HFFFF&", 65535},
    {"PercentSuffixChangesNothing", "&HFFFF%", -1},
    {"QuestionMarksMakeItUnsigned", "&HFFFF??", 65535},
    {"Smallest16BitNegative", "&H8000", -32768},
    {"Largest16BitPositive", "&H7FFF", 32767},
    {"SeventeenBits", "&H10000", 65536},
    {"ThirtyTwoBitsWithBit31AreNegative", "&HFFFFFFFF", -1},
    {"OneAmpersandDoesNotKeep32BitsPositive", "&HFFFFFFFF&", -1},
    {"TwoAmpersandsKeep32BitsPositive", "&HFFFFFFFF&&", 4294967295.0L},
    {"ThirdAmpersandIsNotPartOfTheSuffix", "&HFFFF&&&", 65535},
    {"Smallest32BitNegative", "&H80000000", -2147483648.0L},
    {"ThirtyThreeBits", "&H100000000", 4294967296.0L},
    {"SixtyFourBitsAreSigned", "&HFFFFFFFFFFFFFFFF", -1},
    {"Bit63Set", "&H8000000000000000", -0x1p63L},
    {"UnsignedBelow2To63", "&H7FFFFFFFFFFFFFFF?", 9223372036854775807.0L},
    {"Unsigned2To63OrMoreIsZero", "&HFFFFFFFFFFFFFFFF???", 0},
    {"MoreThan64BitsIsZero", "&H10000000000000000", 0},
    {"LeadingZerosDoNotCountAsWidth", "&H00000000000000000001", 1},
    {"OctalFullWidth", "&177777", -1},
    {"NoValidDigit", "&HG", 0},
    {"EightIsNoOctalDigit", "&8", 0},
    {"TwoIsNoBinaryDigit", "&B2", 0},
    {"AmpersandAlone", "&", 0},
    {"SignBeforeAmpersandIsNoNumber", "-&H10", -0.0L},
};
INSTANTIATE_TEST_SUITE_P(Radix, NumericValueTable, ::testing::ValuesIn(radixCases), ByDescription{});

TEST_F(NumericAnswers, ScanAndStoredTypesAtTheEdges) {
  // Subnormal extended result: 10^-4932 is below the smallest normal value.
  const Extended tiny = numericValue("1e-4932");
  // 1e-4932 lies below the smallest normal extended value, so it comes back subnormal but not
  // zero.
  EXPECT_GT(tiny, 0.0L);
  EXPECT_LT(tiny, testing_support::smallestNormal);
  // Just below the saturation: finite and far beyond the float range.
  const Extended huge = numericValue("9.99e4931");
  EXPECT_TRUE(isFiniteExtended(huge));
  // 9.99e4931 is under the 4933-position saturation, so it stays the scanned value rather than
  // 2^127.
  EXPECT_GT(huge, 9.98e4931L);
  // 1e40 stores as an infinite float; 2^127 as a finite one.
  EXPECT_TRUE(std::isinf(static_cast<float>(numericValue("1e40"))));
  // 2^127 is exactly representable as a float, so a saturated answer stores finite, unlike 1e40.
  EXPECT_EQ(static_cast<float>(numericValue("1e99999")), 0x1p127f);
  // Negative zero stores as negative zero, equals zero, converts to 0.
  const float stored = static_cast<float>(numericValue("-"));
  // The sign of -0 survives the float conversion; both rounding functions still give 0 for it.
  EXPECT_TRUE(std::signbit(stored));
  EXPECT_EQ(stored, 0.0f);
  EXPECT_EQ(roundToInt16(numericValue("-0.0")), 0);
  EXPECT_EQ(roundToInt16Wrapped(numericValue("-0")), 0);
}

// rounded is expected from roundToInt16, wrapped from roundToInt16Wrapped.
struct RoundingCase {
  const char* description;
  Extended value;
  std::int16_t rounded;
  std::int16_t wrapped;
};

class Rounding : public ::testing::TestWithParam<RoundingCase> {
 protected:
  void SetUp() override { setFloatingPointEnvironment(); }
};

// Both functions round ties to even first. roundToInt16 then gives -32768 for anything outside
// -32768..32767 and for NaN or infinity. The wrapped one keeps the low 16 bits of the rounded
// integer, and gives 0 for NaN and infinity.
TEST_P(Rounding, RoundsToNearestEvenThenAppliesTheRangeRule) {
  const RoundingCase& c = GetParam();
  EXPECT_EQ(roundToInt16(c.value), c.rounded);
  EXPECT_EQ(roundToInt16Wrapped(c.value), c.wrapped);
}

// Example: 70000.4 rounds to 70000, and 70000 - 65536 = 4464 is the wrapped result. -32769 wraps
// to -32769 + 65536 = 32767.
const RoundingCase roundingCases[] = {
    {"TieDownToEven", 2.5L, 2, 2},
    {"TieUpToEven", 3.5L, 4, 4},
    {"NegativeTieToZero", -0.5L, 0, 0},
    {"NegativeTieToEven", -1.5L, -2, -2},
    {"BelowTie", 2.4999999999999999999L, 2, 2},
    {"Largest", 32767, 32767, 32767},
    {"Smallest", -32768, -32768, -32768},
    {"TieAboveLargest", 32767.5L, -32768, -32768},
    {"TieBelowSmallest", -32768.5L, -32768, -32768},
    {"JustAbove", 32768, -32768, -32768},
    {"JustBelow", -32769, -32768, 32767},
    {"AllOnes16", 65535, -32768, -1},
    {"Wraps16", 65536, -32768, 0},
    {"WrapsLarge", 70000.4L, -32768, 4464},
    {"Largest64Bit", 9223372036854775807.0L, -32768, -1},
    {"TwoTo63", 0x1p63L, -32768, 0},
    {"MinusTwoTo63", -0x1p63L, -32768, 0},
    {"TwoTo127", 0x1p127L, -32768, 0},
    {"Infinity", HUGE_VALL, -32768, 0},
    {"NaN", NAN, -32768, 0},
};
INSTANTIATE_TEST_SUITE_P(Int16, Rounding, ::testing::ValuesIn(roundingCases), ByDescription{});

// ---------------------------------------------------------------------------
// Powers of ten.

TEST_F(NumericAnswers, PowerTableEntriesAreTheCorrectlyRoundedPowers) {
  // n runs 8, 16, ..., 4096 (8 << 9), one for each table entry 10^(8·2^i).
  for (int i = 0; i < 10; ++i) {
    const int n = 8 << i;
    const Extended entry = scaleByPowerOfTen(1.0L, n);
    const exact::Soft reference = exact::roundedPowerOfTen(n);
    EXPECT_EQ(entry, exact::toLongDouble(reference)) << "10^" << n;
    // A negative scale must give the same result as dividing by the same entry.
    EXPECT_EQ(1.0L / entry, scaleByPowerOfTen(1.0L, -n)) << "10^-" << n;
  }
}

// 10^n = 5^n x 2^n, so its significand is 5^n, and 5^27 (about 7.45e18) is below 2^63.
TEST_F(NumericAnswers, PowersUpTo27AreExact) {
  // 5^27 < 2^63: every power up to 10^27 has an exact 64-bit significand.
  for (int n = 0; n <= 27; ++n) {
    EXPECT_EQ(scaleByPowerOfTen(1.0L, n), exact::toLongDouble(exact::roundedPowerOfTen(n))) << n;
    exact::Big power = exact::bigFrom(1);
    exact::multiplyByPowerOfFive(power, n);
    EXPECT_LE(exact::bitLength(power), 64) << n;
  }
}

TEST_F(NumericAnswers, ScalingFollowsTheOrderOfRoundings) {
  // Random x has the top significand bit set, so it is normal; p spans -4800..4800.
  std::mt19937_64 random(20240603);
  int compared = 0;
  const long trials = testing_support::randomCases(20000);
  for (long trial = 0; trial < trials; ++trial) {
    const auto significand = random() | (std::uint64_t{1} << 63);
    const int binaryExponent = static_cast<int>(random() % 2000) - 1000;
    const Extended x = ldexpl(static_cast<long double>(significand), binaryExponent - 63);
    const int p = static_cast<int>(random() % 9601) - 4800;
    const exact::Soft model = exact::scaledByPowerOfTen(exact::softFrom(toLongDouble(x)), p);
    // Cases whose exact model overflows or goes subnormal are skipped; at least three quarters
    // must remain.
    if (!exact::isNormal(model)) continue;
    ++compared;
    ASSERT_EQ(scaleByPowerOfTen(x, p), exact::toLongDouble(model)) << "x=" << x << " p=" << p;
  }
  EXPECT_GT(compared, trials * 3 / 4);
}

// Scales past the table give infinity or zero, even at the INT32 extremes.
TEST_F(NumericAnswers, ScalingBeyondTheTableSaturates) {
  EXPECT_EQ(scaleByPowerOfTen(1.0L, 0), 1.0L);
  EXPECT_EQ(scaleByPowerOfTen(-2.5L, 0), -2.5L);
  EXPECT_TRUE(isInfinityExtended(scaleByPowerOfTen(1.0L, 5000)));
  EXPECT_EQ(scaleByPowerOfTen(1.0L, -5000), 0.0L);
  EXPECT_TRUE(isInfinityExtended(scaleByPowerOfTen(1.0L, INT32_MAX)));
  EXPECT_EQ(scaleByPowerOfTen(1.0L, INT32_MIN), 0.0L);
  // Two steps of 10^4096 bring the smallest subnormal back into range.
  EXPECT_TRUE(isFiniteExtended(scaleByPowerOfTen(testing_support::smallestSubnormal, 8200)));
  EXPECT_GT(scaleByPowerOfTen(testing_support::smallestSubnormal, 8200), 1e3000L);
}

// ---------------------------------------------------------------------------
// Random decimal texts against the exact value.

// A typed decimal number whose exact value the generator knows: all its
// digits W (leading zeros included) and the power of ten they are scaled by.
struct TypedDecimal {
  std::string text;
  // Leading zeros are kept so the scale can be derived from the typed layout.
  std::string digits;        // every digit typed, in order
  int scale;                 // value = W x 10^scale
  bool negative;
};

// Builds 0 to 3 leading zeros, then 1 to 25 significant digits starting with 1..9, an optional
// point, an exponent letter and a terminator.
TypedDecimal randomDecimal(std::mt19937_64& random) {
  TypedDecimal typed;
  typed.negative = random() % 2 == 0;
  const int leadingZeros = static_cast<int>(random() % 4);
  const int significant = 1 + static_cast<int>(random() % 25);
  std::string digits(static_cast<std::size_t>(leadingZeros), '0');
  digits.push_back(static_cast<char>('1' + random() % 9));
  for (int i = 1; i < significant; ++i) digits.push_back(static_cast<char>('0' + random() % 10));
  // Point anywhere, or none.
  const auto length = static_cast<int>(digits.size());
  // point runs -1..length: -1 means no point, and length puts the point after the last digit.
  const int point = static_cast<int>(random() % static_cast<std::uint64_t>(length + 2)) - 1;
  const bool hasPoint = point >= 0;
  const int fractionLength = hasPoint ? length - point : 0;
  // Mostly everyday exponents, some across the whole extended range.
  const bool wide = random() % 4 == 0;
  // One case in four uses exponents -4900..4900, the rest -30..30.
  const int exponent = wide ? static_cast<int>(random() % 9801) - 4900 : static_cast<int>(random() % 61) - 30;
  const char letters[] = {'E', 'e', 'D', 'd'};

  typed.text = typed.negative ? "-" : (random() % 2 == 0 ? "+" : "");
  typed.text += hasPoint ? digits.substr(0, static_cast<std::size_t>(point)) + "." +
                               digits.substr(static_cast<std::size_t>(point))
                         : digits;
  typed.text += letters[random() % 4];
  typed.text += std::to_string(exponent);
  // The trailing "," or " junk" checks that the scan stops at the number's end.
  typed.text += random() % 2 == 0 ? "," : " junk";
  typed.digits = digits;
  // Example: "12.345E3" has digits 12345 and 3 fraction digits, so scale is 3 - 3 = 0 and the
  // value is 12345.
  typed.scale = exponent - fractionLength;
  return typed;
}

// Whether |result - M x 10^k| <= units x 2^-64 x M x 10^k, exactly.
bool withinRelativeError(Extended result, std::uint64_t M, int k, int units) {
  const exact::BinaryParts parts = exact::binaryParts(toLongDouble(result));
  // result = s x 2^q; exact = M x 2^k x 5^k. Multiply both by 2^-min(q,k)
  // and 5^-min(k,0) to make them integers.
  const int twos = std::min(parts.exponent, k);
  const int fives = std::min(k, 0);
  exact::Big reference = exact::bigFrom(M);
  exact::shiftLeft(reference, k - twos);
  exact::multiplyByPowerOfFive(reference, k - fives);
  exact::Big computed = exact::bigFrom(parts.significand);
  exact::shiftLeft(computed, parts.exponent - twos);
  exact::multiplyByPowerOfFive(computed, -fives);
  exact::Big error = exact::difference(computed, reference);
  // The test error x 2^64 <= units x reference is the relative bound with no division.
  exact::shiftLeft(error, 64);
  exact::multiplySmall(reference, static_cast<std::uint32_t>(units));
  return exact::compare(error, reference) <= 0;
}

TEST_F(NumericAnswers, RandomDecimalTextsGiveTheAlgorithmsValueWithinItsErrorBound) {
  std::mt19937_64 random(7031);
  int checked = 0;
  const long trials = testing_support::randomCases(3000);
  for (long trial = 0; trial < trials; ++trial) {
    const TypedDecimal typed = randomDecimal(random);
    // M: the first 18 significant digits; k: the scale of the last kept one.
    const std::size_t first = typed.digits.find_first_not_of('0');
    const std::string significant = typed.digits.substr(first);
    const std::size_t kept = std::min<std::size_t>(significant.size(), 18);
    const std::uint64_t M = std::stoull(significant.substr(0, kept));
    const int k = typed.scale + static_cast<int>(significant.size() - kept);
    // Skip values whose digits would land outside the normal extended range.
    const int leadingPosition = k + static_cast<int>(kept);
    // Such cases would saturate, go to zero or go subnormal, where the error bound does not apply.
    if (leadingPosition > 4930 || leadingPosition < -4929) continue;

    const Extended value = numericValue(typed.text);
    ASSERT_EQ(signBit(value), typed.negative) << typed.text;

    // The algorithm itself: M x T or M / T with T = 10^|k| built from 1.
    const exact::Soft power = exact::scaledByPowerOfTen(exact::softFrom(1.0L), k < 0 ? -k : k);
    const exact::Soft model = k >= 0 ? exact::multiply(exact::softFrom(static_cast<long double>(M)), power)
                                     : exact::divide(exact::softFrom(static_cast<long double>(M)), power);
    ASSERT_TRUE(exact::isNormal(model)) << typed.text;
    ASSERT_EQ(absExtended(value), exact::toLongDouble(model)) << typed.text;

    // Its error: T is exact up to 10^27 (5^27 < 2^64). Beyond, every table
    // factor (the step of 10^4096 included) brings at most its own rounding
    // and that of the multiplication by it, each at most 2^-64 relative; then
    // the last operation of the scaling and M x T or M / T round once more.
    const int magnitude = k < 0 ? -k : k;
    int roundings = 1;
    if (magnitude > 27) {
      int factors = magnitude > 4096 ? 1 : 0;
      // Each set bit of magnitude/8 is one table entry 10^(8·2^i) used. Example: k = 300 gives 37
      // = 100101b, so 3 factors and 8 roundings. k = 5000 adds one for 10^4096, and 904/8 = 113
      // has 4 set bits, so 12 roundings.
      for (int bits = (magnitude > 4096 ? magnitude - 4096 : magnitude) / 8; bits != 0; bits >>= 1) {
        factors += bits & 1;
      }
      roundings = 2 * factors + 2;
    }
    // One unit more for the second-order terms of compounding.
    ASSERT_TRUE(withinRelativeError(absExtended(value), M, k, roundings + 1)) << typed.text;
    ++checked;
  }
  // Skipped out-of-range cases must stay under one in fifteen.
  EXPECT_GT(checked, trials * 14 / 15);
}

}  // namespace
}  // namespace quelmaris
