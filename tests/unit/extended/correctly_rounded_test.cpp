// The four functions against MPFR at a 64-bit precision with the x87
// exponent range (emin -16444, emax 16384, results subnormalized), bit for
// bit, on special values, random arguments and hard ones.
//
// QUELMARIS_FUNCTION_CASES sets the number of random arguments per function
// and range (default 4000, a tenth in a quick run) for a longer run.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "extended/correctly_rounded.h"
#include "random_cases.h"

namespace quelmaris {
namespace {

using Function = ExtendedBits (*)(ExtendedBits);
using Reference = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

constexpr int kBias = 16383;

ExtendedBits bits(bool negative, int biased, std::uint64_t significand) {
  return {significand, static_cast<std::uint16_t>((negative ? 0x8000 : 0) | biased)};
}

std::string show(ExtendedBits x) {
  char text[40];
  std::snprintf(text, sizeof text, "%04x:%016llx", x.signExponent,
                static_cast<unsigned long long>(x.significand));
  return text;
}

bool operator==(ExtendedBits a, ExtendedBits b) {
  return a.significand == b.significand && a.signExponent == b.signExponent;
}

// Exact value of a finite extended value (pseudo-denormals read with
// exponent 1, as the x87 reads them).
void toMpfr(mpfr_ptr out, ExtendedBits x) {
  const int biased = x.signExponent & 0x7FFF;
  const bool negative = (x.signExponent & 0x8000) != 0;
  mpfr_set_ui(out, 0, MPFR_RNDN);
  mpfr_set_uj(out, x.significand, MPFR_RNDN);  // exact at 64 bits
  mpfr_mul_2si(out, out, (biased == 0 ? 1 : biased) - kBias - 63, MPFR_RNDN);
  if (negative) mpfr_neg(out, out, MPFR_RNDN);
}

// An MPFR value already rounded to the format (subnormalized), as bits.
ExtendedBits fromMpfr(mpfr_srcptr v) {
  const bool negative = mpfr_signbit(v) != 0;
  if (mpfr_zero_p(v)) return bits(negative, 0, 0);
  if (mpfr_inf_p(v)) return bits(negative, 0x7FFF, 0x8000000000000000u);
  mpfr_t scaled;
  mpfr_init2(scaled, 64);
  mpfr_abs(scaled, v, MPFR_RNDN);
  // |v| = 0.1xxx * 2^exp, so the significand is |v| * 2^(64 - exp).
  const mpfr_exp_t exp = mpfr_get_exp(scaled);
  int biased = static_cast<int>(exp) - 1 + kBias;
  long shift = 64 - exp;
  if (biased < 1) {
    shift -= 1 - biased;
    biased = 0;
  }
  mpfr_mul_2si(scaled, scaled, shift, MPFR_RNDN);
  const std::uint64_t significand = mpfr_get_uj(scaled, MPFR_RNDN);
  mpfr_clear(scaled);
  return bits(negative, biased, significand);
}

// The correctly rounded value of f(x) for a finite x.
ExtendedBits reference(Reference f, ExtendedBits x) {
  mpfr_t in, out;
  mpfr_init2(in, 64);
  mpfr_init2(out, 64);
  toMpfr(in, x);
  const int inexact = f(out, in, MPFR_RNDN);
  mpfr_subnormalize(out, mpfr_check_range(out, inexact, MPFR_RNDN), MPFR_RNDN);
  const ExtendedBits result = fromMpfr(out);
  mpfr_clears(in, out, static_cast<mpfr_ptr>(nullptr));
  return result;
}

class CorrectlyRounded : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    mpfr_set_emin(-16444);
    mpfr_set_emax(16384);
  }
};

int exp10Reference(mpfr_ptr out, mpfr_srcptr in, mpfr_rnd_t rnd) { return mpfr_exp10(out, in, rnd); }

struct Named {
  const char* name;
  Function function;
  Reference reference;
};
const Named kFunctions[] = {
    {"sin", sinCorrectlyRounded, mpfr_sin},
    {"cos", cosCorrectlyRounded, mpfr_cos},
    {"atan", atanCorrectlyRounded, mpfr_atan},
    {"pow10", powerOfTenCorrectlyRounded, exp10Reference},
};

// Runs f on every argument and reports each difference from MPFR.
int countDifferences(const Named& f, const std::vector<ExtendedBits>& arguments) {
  int differences = 0;
  for (ExtendedBits x : arguments) {
    const ExtendedBits expected = reference(f.reference, x);
    const ExtendedBits actual = f.function(x);
    if (!(actual == expected)) {
      if (++differences <= 10) {
        ADD_FAILURE() << f.name << "(" << show(x) << ") = " << show(actual) << ", correctly rounded "
                      << show(expected);
      }
    }
  }
  return differences;
}

int randomCases() {
  const char* text = std::getenv("QUELMARIS_FUNCTION_CASES");
  return text ? std::atoi(text) : static_cast<int>(testing_support::randomCases(4000));
}

// Random finite values with a biased exponent in [low, high], either sign.
std::vector<ExtendedBits> randomArguments(std::mt19937_64& random, int low, int high, int count) {
  std::uniform_int_distribution<int> exponent(low, high);
  std::vector<ExtendedBits> out;
  for (int i = 0; i < count; ++i) {
    const int biased = exponent(random);
    std::uint64_t significand = random();
    if (biased != 0) significand |= 0x8000000000000000u;
    out.push_back(bits(random() & 1, biased, significand));
  }
  return out;
}

ExtendedBits fromUnbiased(bool negative, int exponent, std::uint64_t significand) {
  return bits(negative, exponent + kBias, significand);
}

// ---------------------------------------------------------------------------

struct SpecialCase {
  const char* name;
  Function function;
  ExtendedBits argument;
  ExtendedBits expected;
};

constexpr std::uint64_t kInteger = 0x8000000000000000u;
const ExtendedBits kOne = bits(false, kBias, kInteger);
const ExtendedBits kDefaultNaN = bits(true, 0x7FFF, 0xC000000000000000u);
const ExtendedBits kSignallingNaN = bits(false, 0x7FFF, 0x8000000000000001u);
const ExtendedBits kQuietedNaN = bits(false, 0x7FFF, 0xC000000000000001u);
const ExtendedBits kNegativeQuietNaN = bits(true, 0x7FFF, 0xC000000000001234u);
const ExtendedBits kInfinity = bits(false, 0x7FFF, kInteger);
const ExtendedBits kNegativeInfinity = bits(true, 0x7FFF, kInteger);
const ExtendedBits kUnnormal = bits(false, kBias, 0x4000000000000000u);
const ExtendedBits kPseudoInfinity = bits(false, 0x7FFF, 0);
const ExtendedBits kPseudoNaN = bits(true, 0x7FFF, 0x4000000000000000u);
const ExtendedBits kZero = bits(false, 0, 0);
const ExtendedBits kNegativeZero = bits(true, 0, 0);
// pi/2 correctly rounded: 1.1001001000011111101101010100010001000010110100011000010001101001 1000...
const ExtendedBits kHalfPi = bits(false, kBias, 0xC90FDAA22168C235u);

const SpecialCase kSpecialCases[] = {
    {"SinOfSignallingNaNIsQuieted", sinCorrectlyRounded, kSignallingNaN, kQuietedNaN},
    {"CosOfQuietNaNKeepsSignAndPayload", cosCorrectlyRounded, kNegativeQuietNaN, kNegativeQuietNaN},
    {"AtanOfSignallingNaNIsQuieted", atanCorrectlyRounded, kSignallingNaN, kQuietedNaN},
    {"PowerOfSignallingNaNIsQuieted", powerOfTenCorrectlyRounded, kSignallingNaN, kQuietedNaN},
    {"SinOfInfinityIsDefaultNaN", sinCorrectlyRounded, kInfinity, kDefaultNaN},
    {"SinOfMinusInfinityIsDefaultNaN", sinCorrectlyRounded, kNegativeInfinity, kDefaultNaN},
    {"CosOfInfinityIsDefaultNaN", cosCorrectlyRounded, kInfinity, kDefaultNaN},
    {"AtanOfInfinityIsHalfPi", atanCorrectlyRounded, kInfinity, kHalfPi},
    {"AtanOfMinusInfinityIsMinusHalfPi", atanCorrectlyRounded, kNegativeInfinity,
     bits(true, kBias, 0xC90FDAA22168C235u)},
    {"PowerOfInfinityIsInfinity", powerOfTenCorrectlyRounded, kInfinity, kInfinity},
    {"PowerOfMinusInfinityIsZero", powerOfTenCorrectlyRounded, kNegativeInfinity, kZero},
    {"SinOfZero", sinCorrectlyRounded, kZero, kZero},
    {"SinOfMinusZero", sinCorrectlyRounded, kNegativeZero, kNegativeZero},
    {"CosOfMinusZero", cosCorrectlyRounded, kNegativeZero, kOne},
    {"AtanOfMinusZero", atanCorrectlyRounded, kNegativeZero, kNegativeZero},
    {"PowerOfZero", powerOfTenCorrectlyRounded, kZero, kOne},
    {"PowerOfMinusZero", powerOfTenCorrectlyRounded, kNegativeZero, kOne},
    {"PowerOfOneIsTen", powerOfTenCorrectlyRounded, kOne, bits(false, kBias + 3, 0xA000000000000000u)},
    {"PowerOfTwentySevenIsExact", powerOfTenCorrectlyRounded, bits(false, kBias + 4, 0xD800000000000000u),
     bits(false, kBias + 89, 0xCECB8F27F4200F3Au)},
    {"SinOfUnnormalIsDefaultNaN", sinCorrectlyRounded, kUnnormal, kDefaultNaN},
    {"CosOfPseudoInfinityIsDefaultNaN", cosCorrectlyRounded, kPseudoInfinity, kDefaultNaN},
    {"AtanOfPseudoNaNIsDefaultNaN", atanCorrectlyRounded, kPseudoNaN, kDefaultNaN},
    {"PowerOfUnnormalIsDefaultNaN", powerOfTenCorrectlyRounded, kUnnormal, kDefaultNaN},
    // A pseudo-denormal is read with exponent 1: the smallest normal number.
    {"SinOfPseudoDenormal", sinCorrectlyRounded, bits(false, 0, kInteger), bits(false, 1, kInteger)},
    {"CosOfPseudoDenormal", cosCorrectlyRounded, bits(true, 0, kInteger), kOne},
    {"SinOfSmallestSubnormal", sinCorrectlyRounded, bits(true, 0, 1), bits(true, 0, 1)},
    {"AtanOfSubnormal", atanCorrectlyRounded, bits(false, 0, 0x123456789u), bits(false, 0, 0x123456789u)},
    {"PowerFarAboveRangeIsInfinity", powerOfTenCorrectlyRounded, fromUnbiased(false, 14, kInteger), kInfinity},
    {"PowerFarBelowRangeIsZero", powerOfTenCorrectlyRounded, fromUnbiased(true, 14, kInteger), kZero},
};

class SpecialValues : public testing::TestWithParam<SpecialCase> {};

TEST_P(SpecialValues, GiveTheX87Result) {
  const SpecialCase& c = GetParam();
  EXPECT_EQ(show(c.function(c.argument)), show(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Table, SpecialValues, testing::ValuesIn(kSpecialCases),
                         [](const testing::TestParamInfo<SpecialCase>& p) { return std::string(p.param.name); });

// Finite special cases above against MPFR too, so the table itself is checked.
TEST_F(CorrectlyRounded, FiniteSpecialCasesAgreeWithMpfr) {
  for (const SpecialCase& c : kSpecialCases) {
    const int biased = c.argument.signExponent & 0x7FFF;
    const bool valid = biased == 0 || (biased != 0x7FFF && (c.argument.significand & kInteger) != 0);
    if (!valid) continue;
    for (const Named& f : kFunctions) {
      if (f.function == c.function) {
        EXPECT_EQ(show(c.expected), show(reference(f.reference, c.argument))) << c.name;
      }
    }
  }
}

// 10^n for every integer n from 0 to 27 is exact, and 28 and above are not.
TEST_F(CorrectlyRounded, IntegerPowersOfTen) {
  std::vector<ExtendedBits> arguments;
  for (int n = -60; n <= 4932; n += (n < 40 ? 1 : 97)) {
    mpfr_t v;
    mpfr_init2(v, 64);
    mpfr_set_si(v, n, MPFR_RNDN);
    arguments.push_back(fromMpfr(v));
    mpfr_clear(v);
  }
  EXPECT_EQ(countDifferences(kFunctions[3], arguments), 0);
}

// ---------------------------------------------------------------------------
// Random arguments over the ranges that matter for each function.

struct RandomRange {
  const char* name;
  int function;  // index into kFunctions
  int lowBiased, highBiased;
};

const RandomRange kRanges[] = {
    {"SinSmall", 0, kBias - 40, kBias + 1},        // below 4: no reduction or one quarter turn
    {"SinProgramAngles", 0, kBias, kBias + 8},     // radians of up to tens of thousands of degrees
    {"SinHuge", 0, kBias + 9, 0x7FFE},             // every exponent up to the largest
    {"SinTinyAndSubnormal", 0, 0, kBias - 30},
    {"CosSmall", 1, kBias - 40, kBias + 1},
    {"CosProgramAngles", 1, kBias, kBias + 8},
    {"CosHuge", 1, kBias + 9, 0x7FFE},
    {"AtanAroundOne", 2, kBias - 10, kBias + 10},
    {"AtanEverywhere", 2, 0, 0x7FFE},
};

class RandomArguments : public CorrectlyRounded, public testing::WithParamInterface<RandomRange> {};

TEST_P(RandomArguments, AgreeWithMpfr) {
  const RandomRange& r = GetParam();
  std::mt19937_64 random(std::hash<std::string>{}(r.name));
  const auto arguments = randomArguments(random, r.lowBiased, r.highBiased, randomCases());
  EXPECT_EQ(countDifferences(kFunctions[r.function], arguments), 0);
}

INSTANTIATE_TEST_SUITE_P(Ranges, RandomArguments, testing::ValuesIn(kRanges),
                         [](const testing::TestParamInfo<RandomRange>& p) { return std::string(p.param.name); });

// 10^y over the whole range where it is finite and not 1, with the ends at
// overflow and at the subnormal results stressed.
TEST_F(CorrectlyRounded, PowersOfTenAgreeWithMpfr) {
  std::mt19937_64 random(10);
  std::vector<ExtendedBits> arguments;
  auto add = [&](double low, double high, int count) {
    // Uniform y in [low, high]: built from an integer, so no floating point
    // rounding decides which values are tried.
    mpfr_t v;
    mpfr_init2(v, 64);
    for (int i = 0; i < count; ++i) {
      mpfr_set_d(v, low, MPFR_RNDN);
      mpfr_t step;
      mpfr_init2(step, 64);
      mpfr_set_uj(step, random() >> 1, MPFR_RNDN);
      mpfr_div_2ui(step, step, 63, MPFR_RNDN);
      mpfr_mul_d(step, step, high - low, MPFR_RNDN);
      mpfr_add(v, v, step, MPFR_RNDN);
      mpfr_clear(step);
      arguments.push_back(fromMpfr(v));
    }
    mpfr_clear(v);
  };
  const int n = randomCases();
  add(-5, 5, n);                  // the program's exponents
  add(-4960, 4940, n);            // everything, overflow and underflow included
  add(4931.5, 4932.5, n / 4);     // around the largest finite value
  add(-4951.5, -4931, n / 2);     // subnormal results and the smallest one
  add(-1e-15, 1e-15, n / 8);      // close to 1
  EXPECT_EQ(countDifferences(kFunctions[3], arguments), 0);
}

// ---------------------------------------------------------------------------
// The hardest arguments of sine and cosine: extended values closest to a
// multiple of pi/2. For a binary exponent e, m * 2^e is close to k pi/2
// when m * frac(2^(e+1) / pi) is close to an integer; the denominators of
// the continued fraction of frac(2^(e+1)/pi) below 2^64 give the closest.

std::vector<ExtendedBits> nearMultiplesOfHalfPi(int exponent) {
  std::vector<ExtendedBits> out;
  const mpfr_prec_t precision = exponent + 400;
  mpfr_t theta, pi;
  mpfr_inits2(precision, theta, pi, static_cast<mpfr_ptr>(nullptr));
  mpfr_const_pi(pi, MPFR_RNDN);
  mpfr_ui_div(theta, 1, pi, MPFR_RNDN);
  mpfr_mul_2si(theta, theta, exponent + 1, MPFR_RNDN);
  mpfr_frac(theta, theta, MPFR_RNDN);
  // Continued fraction of theta: denominators q(i) = a(i) q(i-1) + q(i-2).
  mpz_t a, q0, q1, q2;
  mpz_inits(a, q0, q1, q2, nullptr);
  mpz_set_ui(q0, 0);
  mpz_set_ui(q1, 1);
  mpfr_t x;
  mpfr_init2(x, precision);
  mpfr_set(x, theta, MPFR_RNDN);
  for (int i = 0; i < 60 && !mpfr_zero_p(x); ++i) {
    mpfr_ui_div(x, 1, x, MPFR_RNDN);
    mpfr_get_z(a, x, MPFR_RNDD);
    mpfr_sub_z(x, x, a, MPFR_RNDN);
    mpz_mul(q2, a, q1);
    mpz_add(q2, q2, q0);
    if (mpz_sizeinbase(q2, 2) > 64) break;
    mpz_set(q0, q1);
    mpz_set(q1, q2);
    // q1 * 2^exponent, normalized.
    std::uint64_t m = mpz_get_ui(q1);
    int shift = __builtin_clzll(m);
    if (exponent - shift + kBias >= 1) {
      out.push_back(fromUnbiased(false, exponent + 63 - shift, m << shift));
      out.push_back(fromUnbiased(true, exponent + 63 - shift, (m << shift) + 1));
    }
  }
  mpfr_clears(theta, pi, x, static_cast<mpfr_ptr>(nullptr));
  mpz_clears(a, q0, q1, q2, nullptr);
  return out;
}

TEST_F(CorrectlyRounded, SinAndCosCloseToMultiplesOfHalfPi) {
  std::vector<ExtendedBits> arguments;
  for (int exponent : {-63, -62, -60, -40, -20, -1, 0, 1, 2, 10, 64, 100, 1000, 5000, 10000, 16000, 16320}) {
    for (ExtendedBits x : nearMultiplesOfHalfPi(exponent)) arguments.push_back(x);
  }
  ASSERT_GT(arguments.size(), 200u);
  EXPECT_EQ(countDifferences(kFunctions[0], arguments), 0);
  EXPECT_EQ(countDifferences(kFunctions[1], arguments), 0);
}

// Arguments around the thresholds where the result becomes the argument or
// 1, and huge arctangent arguments, where atan x rounds to pi/2 or just
// below it.
TEST_F(CorrectlyRounded, ThresholdsAndHugeArctangents) {
  std::vector<ExtendedBits> arguments;
  for (int exponent = -40; exponent <= -28; ++exponent) {
    for (std::uint64_t significand : {kInteger, kInteger + 1, ~std::uint64_t{0}, 0xB504F333F9DE6484u}) {
      arguments.push_back(fromUnbiased(false, exponent, significand));
      arguments.push_back(fromUnbiased(true, exponent, significand));
    }
  }
  for (const Named& f : kFunctions) EXPECT_EQ(countDifferences(f, arguments), 0) << f.name;
  std::vector<ExtendedBits> huge;
  for (int exponent : {6, 7, 8, 30, 60, 62, 63, 64, 65, 66, 70, 100, 16383}) {
    for (std::uint64_t significand : {kInteger, kInteger + 1, ~std::uint64_t{0}, 0xC90FDAA22168C235u}) {
      huge.push_back(fromUnbiased(false, exponent, significand));
      huge.push_back(fromUnbiased(true, exponent, significand));
    }
  }
  EXPECT_EQ(countDifferences(kFunctions[2], huge), 0);
  // atan at the sixty-fourths the reduction uses, and just beside them.
  std::vector<ExtendedBits> steps;
  for (int k = 1; k <= 64 * 64; ++k) {
    mpfr_t v;
    mpfr_init2(v, 64);
    mpfr_set_ui(v, static_cast<unsigned>(k), MPFR_RNDN);
    mpfr_div_ui(v, v, k <= 64 ? 64 : 4096, MPFR_RNDN);
    if (k > 64) mpfr_ui_div(v, 1, v, MPFR_RNDN);  // 1/x near the sixty-fourths too
    const ExtendedBits x = fromMpfr(v);
    steps.push_back(x);
    steps.push_back({x.significand + 1, x.signExponent});
    mpfr_clear(v);
  }
  EXPECT_EQ(countDifferences(kFunctions[2], steps), 0);
}

}  // namespace
}  // namespace quelmaris
