// The planner's decimal conversions: rounding of exact binary values to
// fixed places (expected texts worked out from the doubles' exact decimal
// expansions), the grammar of parseDecimal, its results against the
// compiler's own correctly rounded reading of literals, and, where MPFR is at
// hand, both conversions against MPFR on edge and seeded random cases.
#include "night/numbers/decimal_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "random_cases.h"

#ifdef QUELMARIS_WITH_MPFR
#include <mpfr.h>
#endif

namespace quelmaris::night {
namespace {

std::uint64_t bitsOf(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

TEST(DecimalText, FixedDecimalRoundsTheExactBinaryValue) {
  struct Case { double value; int decimals; const char* expected; };
  const std::vector<Case> cases = {
      // Exact ties go to even.
      {0.125, 2, "0.12"}, {0.375, 2, "0.38"}, {2.5, 0, "2"}, {3.5, 0, "4"}, {-2.5, 0, "-2"}, {-1.5, 0, "-2"},
      {0.5, 0, "0"},
      // Decimal ties that are not ties in binary.
      {1.005, 2, "1.00"}, {9.995, 2, "9.99"}, {0.045, 2, "0.04"}, {-0.0005, 3, "-0.001"},
      {-999.9999995, 6, "-999.999999"}, {5e-10, 9, "0.000000001"},
      // No minus sign on a result that rounds to zero.
      {-0.5, 0, "0"}, {-0.0004, 3, "0.000"}, {-0.0, 2, "0.00"}, {-1e-300, 9, "0.000000000"},
      // Padding, small and large magnitudes, subnormals.
      {0.1, 9, "0.100000000"}, {0.3, 9, "0.300000000"}, {1e-7, 9, "0.000000100"}, {1234.5678, 2, "1234.57"},
      {123.456, 0, "123"}, {1e15, 3, "1000000000000000.000"}, {5e-324, 0, "0"}, {1e22, 0, "10000000000000000000000"},
      {9223372036854775808.0, 0, "9223372036854775808"},
      {std::numeric_limits<double>::max(), 0,
       "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955863276687817154045"
       "89535143824642343213268894641827684675467035375169860499105765512820762454900903893289440758685084551339423"
       "04583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368"},
  };
  for (const Case& c : cases) EXPECT_EQ(fixedDecimal(c.value, c.decimals), c.expected) << c.value << " " << c.decimals;
  EXPECT_EQ(fixedDecimal(std::numeric_limits<double>::quiet_NaN(), 2), "null");
  EXPECT_EQ(fixedDecimal(-std::numeric_limits<double>::infinity(), 0), "null");
}

// Rounded once in the last place, then split: no 60 in a field, and hours
// of right ascension wrap at 24.
TEST(DecimalText, SexagesimalTextCarriesAndWraps) {
  struct Case {
    double value;
    int decimals;
    bool sign;
    int wrap;
    const char* text;
  };
  const Case cases[] = {
      {23.0 + 59.0 / 60 + 59.999 / 3600, 2, false, 24, "00:00:00.00"},  // 23:59:59.999
      {23.0 + 59.0 / 60 + 59.994 / 3600, 2, false, 24, "23:59:59.99"},
      {10.0 + 59.95 / 3600, 1, false, 0, "10:01:00.0"},                  // 10:00:59.95
      {-(89.0 + 59.0 / 60 + 59.96 / 3600), 1, true, 0, "-90:00:00.0"},
      {-0.01 / 3600, 1, true, 0, "+00:00:00.0"},                          // rounds to zero: no '-'
      {38.0 + 47.0 / 60 + 1.3 / 3600, 1, true, 0, "+38:47:01.3"},
      {12.5, 0, false, 0, "12:30:00"},
      {123.25, 0, true, 0, "+123:15:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(sexagesimalText(c.value, c.decimals, c.sign, c.wrap), c.text);
  }
}

TEST(DecimalText, ParseDecimalRejectsWhatIsNotADecimalNumber) {
  const char* texts[] = {"",     "+",     "-",    ".",    "-.",    "+.e1", "e5",   "1e",   "1e+",  "1E-",
                         " 1",   "1 ",    "1\n",  "0x10", "0x1p3", "inf",  "-inf", "nan",  "NaN",  "1..2",
                         "1.2.3", "--1",  "+-1",  "1e5.0", "1e5e5", "1,5", "1f",   "١",    "1e1000", "-1e309",
                         "1.8e308", "1.7976931348623159e308", "1.7976931348623158079372897140531e308"};
  for (const char* text : texts) EXPECT_FALSE(parseDecimal(text).has_value()) << '"' << text << '"';
  // A text that ends before its terminating zero.
  EXPECT_FALSE(parseDecimal(std::string_view("12e", 3)).has_value());
  EXPECT_EQ(parseDecimal(std::string_view("12e5", 2)), 12.0);
}

// Expected values are the compiler's readings of the same texts as literals,
// which C++ rounds correctly (to nearest, ties to even).
TEST(DecimalText, ParseDecimalReadsAsTheCompilerReadsLiterals) {
  struct Case { const char* text; double expected; };
#define LITERAL(x) {#x, x}
  const std::vector<Case> cases = {
      LITERAL(0.), LITERAL(+0.000), LITERAL(5.), LITERAL(.5), LITERAL(+1.5), LITERAL(-273.15), LITERAL(1E3),
      LITERAL(1e+3), LITERAL(1e-3), LITERAL(0.1), LITERAL(51.4775), LITERAL(00012.50),
      LITERAL(9007199254740993.), LITERAL(9007199254740995.), LITERAL(1e23), LITERAL(8.98846567431158e307),
      LITERAL(2.2250738585072011e-308), LITERAL(2.2250738585072012e-308), LITERAL(4.9406564584124654e-324),
      LITERAL(2.4703282292062328e-324), LITERAL(1.7976931348623157e308), LITERAL(1.7976931348623158e308),
      LITERAL(1.797693134862315807937289714053e308), LITERAL(123456789012345678901234567890.0),
      LITERAL(0.000000000000000000000000000000000000000000001234567890123456789),
      LITERAL(3.14159265358979323846264338327950288419716939937510582097494459),
      LITERAL(7.2057594037927933e16), LITERAL(1448997445238699.), LITERAL(4.35679716e-310),
      // Below half the least subnormal: zero.
      {"2.4703282292062327e-324", 0.0}, {"1e-400", 0.0}, {"0.0000e99999999999999", 0.0},
  };
#undef LITERAL
  for (const Case& c : cases) {
    const std::optional<double> value = parseDecimal(c.text);
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(bitsOf(*value), bitsOf(c.expected)) << c.text << ": " << std::hexfloat << *value << " " << c.expected;
  }
  // The sign of zero is kept.
  EXPECT_EQ(bitsOf(*parseDecimal("-0")), bitsOf(-0.0));
  EXPECT_EQ(bitsOf(*parseDecimal("-1e-999")), bitsOf(-0.0));
  EXPECT_EQ(bitsOf(*parseDecimal("-.0e5")), bitsOf(-0.0));
}

// A midpoint between two doubles, written out in full, is a tie however many
// digits it takes; any nonzero digit after it, however far, decides.
TEST(DecimalText, ParseDecimalDecidesTiesFromEveryDigit) {
  // 1 + 2^-53, the midpoint above 1, and 1 + 3 * 2^-53, the one above the
  // next double (whose neighbour above is even).
  const std::string above1 = "1.00000000000000011102230246251565404236316680908203125";
  const std::string above1Next = "1.00000000000000033306690738754696212708950042724609375";
  EXPECT_EQ(parseDecimal(above1), 1.0);
  EXPECT_EQ(parseDecimal(above1 + "000000000000000000000000000000000000001"), 1.0 + 0x1p-52);
  EXPECT_EQ(parseDecimal(above1Next), 1.0 + 0x1p-51);
  std::string longer = above1;
  longer.back() = '4';
  longer += std::string(2000, '9');
  EXPECT_EQ(parseDecimal(longer), 1.0);
  EXPECT_EQ(parseDecimal(above1 + std::string(2000, '0') + "1"), 1.0 + 0x1p-52);
  EXPECT_EQ(parseDecimal(above1 + std::string(2000, '0')), 1.0);
  EXPECT_EQ(parseDecimal("0." + std::string(5000, '0') + "1e5000"), 0.1);
}

#ifdef QUELMARIS_WITH_MPFR

long casesPerRange() { return testing_support::randomCases(4000); }

// MPFR's exact printing of the value to `decimals` places, ties to even,
// without a minus sign before zero.
std::string mpfrFixed(double value, int decimals) {
  mpfr_t x;
  mpfr_init2(x, 53);
  mpfr_set_d(x, value, MPFR_RNDN);
  char* text = nullptr;
  mpfr_asprintf(&text, "%.*RNf", decimals, x);
  std::string result = text;
  mpfr_free_str(text);
  mpfr_clear(x);
  if (result[0] == '-' && result.find_first_not_of("-0.") == std::string::npos) result.erase(0, 1);
  return result;
}

double randomFinite(std::mt19937_64& random) {
  for (;;) {
    const std::uint64_t bits = random();
    double x;
    std::memcpy(&x, &bits, sizeof x);
    if (std::isfinite(x)) return x;
  }
}

TEST(DecimalText, FixedDecimalAgreesWithMpfr) {
  std::mt19937_64 random(23);
  std::uniform_int_distribution<int> places(0, 9);
  long differences = 0;
  auto check = [&](double value, int decimals) {
    const std::string expected = mpfrFixed(value, decimals);
    const std::string actual = fixedDecimal(value, decimals);
    if (actual != expected && ++differences <= 5)
      ADD_FAILURE() << std::hexfloat << value << " to " << decimals << ": " << actual << ", MPFR " << expected;
  };
  for (long i = 0; i < casesPerRange(); ++i) {
    const int d = places(random);
    // Any double at all; magnitudes the planner prints; exact ties at d
    // places (odd / 2^(d+1)); values a hair either side of those.
    check(randomFinite(random), d);
    const double magnitude = std::ldexp(std::uniform_real_distribution<double>(1.0, 2.0)(random),
                                        std::uniform_int_distribution<int>(-40, 60)(random));
    check(random() & 1 ? -magnitude : magnitude, d);
    const double odd = static_cast<double>((random() >> 24) | 1);
    const double tie = std::ldexp(odd, -(d + 1));
    check(tie, d);
    check(-tie, d);
    check(std::nextafter(tie, 0.0), d);
    check(std::nextafter(tie, 1e300), d);
  }
  for (int d = 0; d <= 9; ++d)
    for (double x : {0.0, 5e-324, 1e-300, 0.5e-9, 0.49999999999999994, 0.5, 1e15, 1e17, 9007199254740993.0, 1e300,
                     std::numeric_limits<double>::max()})
      check(x, d), check(-x, d);
}

// MPFR's correctly rounded reading; nothing where MPFR overflows.
std::optional<double> mpfrParse(const std::string& text) {
  const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
  mpfr_set_emin(-1073);
  mpfr_set_emax(1024);
  mpfr_t x;
  mpfr_init2(x, 53);
  int inexact = mpfr_strtofr(x, text.c_str(), nullptr, 10, MPFR_RNDN);
  inexact = mpfr_check_range(x, inexact, MPFR_RNDN);
  mpfr_subnormalize(x, inexact, MPFR_RNDN);
  const double value = mpfr_get_d(x, MPFR_RNDN);
  mpfr_clear(x);
  mpfr_set_emin(emin);
  mpfr_set_emax(emax);
  if (std::isinf(value)) return std::nullopt;
  return value;
}

// The exact decimal of the midpoint above a positive double, in scientific
// notation with 800 digits after the point (all that any midpoint needs).
std::string midpointAbove(double value) {
  mpfr_t low, high, middle;
  mpfr_inits2(60, low, high, middle, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_d(low, value, MPFR_RNDN);
  mpfr_set_d(high, std::nextafter(value, 1e308 * 10), MPFR_RNDN);
  mpfr_add(middle, low, high, MPFR_RNDN);  // exact at 60 bits
  mpfr_div_2ui(middle, middle, 1, MPFR_RNDN);
  char* text = nullptr;
  mpfr_asprintf(&text, "%.800Re", middle);
  std::string result = text;
  mpfr_free_str(text);
  mpfr_clears(low, high, middle, static_cast<mpfr_ptr>(nullptr));
  return result;
}

TEST(DecimalText, ParseDecimalAgreesWithMpfr) {
  std::mt19937_64 random(29);
  long differences = 0;
  auto check = [&](const std::string& text) {
    const std::optional<double> expected = mpfrParse(text);
    const std::optional<double> actual = parseDecimal(text);
    const bool same = expected.has_value() == actual.has_value() &&
                      (!expected.has_value() || bitsOf(*expected) == bitsOf(*actual));
    if (!same && ++differences <= 5)
      ADD_FAILURE() << text.substr(0, 200) << ": " << std::hexfloat << actual.value_or(-1) << ", MPFR "
                    << expected.value_or(-1);
  };
  auto digits = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text.push_back(static_cast<char>('0' + random() % 10));
    return text;
  };
  for (long i = 0; i < casesPerRange(); ++i) {
    // Random digits with a point anywhere and exponents across the range.
    const int count = static_cast<int>(1 + random() % (i % 8 == 0 ? 900 : 25));
    std::string text = digits(count);
    if (random() & 1) text.insert(random() % (text.size() + 1), ".");
    if (random() & 1) text.insert(0, "-");
    if (random() % 4 != 0) text += "e" + std::to_string(static_cast<int>(random() % 700) - 350 - count / 2);
    check(text);
    // Midpoints written out exactly, then nudged up and down.
    const double value = std::fabs(randomFinite(random));
    if (value == std::numeric_limits<double>::max()) continue;
    const std::string middle = midpointAbove(value);
    const std::size_t e = middle.find('e');
    check(middle);
    check(middle.substr(0, e) + "1" + middle.substr(e));
    check(middle.substr(0, 2 + random() % 40) + middle.substr(e));
  }
  for (const char* text : {"9007199254740993", "2.2250738585072011e-308", "2.4703282292062327e-324",
                           "2.4703282292062328e-324", "1.7976931348623158e308", "1.797693134862315807e308",
                           "1e23", "0.1", "1e-324", "1e308", "1e309", "123456789012345678901234567890e-330"})
    check(text);
}

#endif  // QUELMARIS_WITH_MPFR

}  // namespace
}  // namespace quelmaris::night
