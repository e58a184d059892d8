// The planner's elementary functions: the special values the header and C's
// conventions give, and, where MPFR is at hand, every result within one ulp
// of the correctly rounded one on edge arguments and seeded random ones.
#include "night/numbers/double_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "random_cases.h"

#ifdef QUELMARIS_WITH_MPFR
#include <mpfr.h>
#endif

namespace quelmaris::night {
namespace {

// Infinity and quiet NaN stand in wherever a case needs a non-finite argument or expects a
// non-finite result.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The smallest positive subnormal, 2^-1074, so that negating it gives the subnormal nearest zero
// from below.
constexpr double kMinSubnormal = std::numeric_limits<double>::denorm_min();

// The bits are copied out with memcpy rather than compared with ==, so +0 and -0 get different
// patterns even though they compare equal as doubles.
std::uint64_t bitsOf(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// Same value and the same sign of zero; any NaN equals any NaN.
bool sameDouble(double a, double b) {
  // NaN is settled first because NaNs can differ in payload and sign bit; the && makes a NaN
  // against a number unequal, and any two NaNs equal.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return bitsOf(a) == bitsOf(b);
}

// The special values: NaN in, NaN out; the domain's edges; the zeros' signs
// and the infinities as C's Annex F has them (atan2, pow for x > 0).
TEST(DoubleMath, SpecialValues) {
  // The expected results are compared bit for bit, so arcSine(1), arcCosine(-1) and the others
  // must return exactly these doubles.
  const double piOver2 = 0x1.921fb54442d18p+0, pi = 0x1.921fb54442d18p+1;
  const double piOver4 = 0x1.921fb54442d18p-1, threePiOver4 = 0x1.2d97c7f3321d2p+1;
  struct Case { const char* what; double actual; double expected; };
  const std::vector<Case> cases = {
      {"sin NaN", sine(kNaN), kNaN},
      {"sin inf", sine(kInf), kNaN},
      {"sin -inf", sine(-kInf), kNaN},
      {"sin +0", sine(0.0), 0.0},
      {"sin -0", sine(-0.0), -0.0},
      {"sin subnormal", sine(-kMinSubnormal), -kMinSubnormal},
      {"cos NaN", cosine(kNaN), kNaN},
      {"cos inf", cosine(kInf), kNaN},
      {"cos -0", cosine(-0.0), 1.0},
      {"asin NaN", arcSine(kNaN), kNaN},
      {"asin 1+ulp", arcSine(1.0 + 0x1p-52), kNaN},
      {"asin -2", arcSine(-2.0), kNaN},
      {"asin -0", arcSine(-0.0), -0.0},
      {"asin 1", arcSine(1.0), piOver2},
      {"asin -1", arcSine(-1.0), -piOver2},
      {"acos 1", arcCosine(1.0), 0.0},
      {"acos -1", arcCosine(-1.0), pi},
      {"acos 0", arcCosine(0.0), piOver2},
      {"acos -inf", arcCosine(-kInf), kNaN},
      {"atan2 NaN y", arcTangent2(kNaN, 1.0), kNaN},
      {"atan2 NaN x", arcTangent2(1.0, kNaN), kNaN},
      {"atan2 +0,+0", arcTangent2(0.0, 0.0), 0.0},
      {"atan2 -0,+0", arcTangent2(-0.0, 0.0), -0.0},
      {"atan2 +0,-0", arcTangent2(0.0, -0.0), pi},
      {"atan2 -0,-0", arcTangent2(-0.0, -0.0), -pi},
      {"atan2 +0,-1", arcTangent2(0.0, -1.0), pi},
      {"atan2 -0,-1", arcTangent2(-0.0, -1.0), -pi},
      {"atan2 -0,5", arcTangent2(-0.0, 5.0), -0.0},
      {"atan2 1,0", arcTangent2(1.0, 0.0), piOver2},
      {"atan2 -1,-0", arcTangent2(-1.0, -0.0), -piOver2},
      {"atan2 inf,inf", arcTangent2(kInf, kInf), piOver4},
      {"atan2 -inf,-inf", arcTangent2(-kInf, -kInf), -threePiOver4},
      {"atan2 inf,-3", arcTangent2(kInf, -3.0), piOver2},
      {"atan2 3,-inf", arcTangent2(3.0, -kInf), pi},
      {"atan2 -3,inf", arcTangent2(-3.0, kInf), -0.0},
      {"atan2 1,1", arcTangent2(1.0, 1.0), piOver4},
      {"atan2 -1,-1", arcTangent2(-1.0, -1.0), -threePiOver4},
      {"atan2 min subnormal,max", arcTangent2(kMinSubnormal, 1e308), 0.0},
      {"exp NaN", exponential(kNaN), kNaN},
      {"exp 0", exponential(0.0), 1.0},
      {"exp -0", exponential(-0.0), 1.0},
      {"exp inf", exponential(kInf), kInf},
      {"exp -inf", exponential(-kInf), 0.0},
      {"exp 710", exponential(710.0), kInf},
      {"exp -746", exponential(-746.0), 0.0},
      {"exp -745.14", exponential(-745.14), 0.0},
      {"log NaN", naturalLogarithm(kNaN), kNaN},
      {"log -1", naturalLogarithm(-1.0), kNaN},
      {"log -0", naturalLogarithm(-0.0), -kInf},
      {"log +0", naturalLogarithm(0.0), -kInf},
      {"log inf", naturalLogarithm(kInf), kInf},
      {"log 1", naturalLogarithm(1.0), 0.0},
      {"log -inf", naturalLogarithm(-kInf), kNaN},
      {"pow NaN,1", power(kNaN, 1.0), kNaN},
      {"pow 2,NaN", power(2.0, kNaN), kNaN},
      {"pow -2,2", power(-2.0, 2.0), kNaN},
      {"pow 0,2", power(0.0, 2.0), 0.0},
      {"pow 0,0", power(0.0, 0.0), kNaN},
      {"pow 0,-1", power(0.0, -1.0), kNaN},
      {"pow 5,0", power(5.0, 0.0), 1.0},
      {"pow 1,inf", power(1.0, kInf), 1.0},
      {"pow 2,inf", power(2.0, kInf), kInf},
      {"pow 0.5,inf", power(0.5, kInf), 0.0},
      {"pow 2,-inf", power(2.0, -kInf), 0.0},
      {"pow 0.5,-inf", power(0.5, -kInf), kInf},
      {"pow inf,2", power(kInf, 2.0), kInf},
      {"pow inf,-2", power(kInf, -2.0), 0.0},
      {"pow 10,400", power(10.0, 400.0), kInf},
      {"pow 10,-400", power(10.0, -400.0), 0.0},
  };
  // Every call in the table has already been made while the vector was built; this loop only
  // compares, naming each failing case.
  for (const Case& c : cases)
    EXPECT_TRUE(sameDouble(c.actual, c.expected)) << c.what << ": " << c.actual << ", expected " << c.expected;
}

#ifdef QUELMARIS_WITH_MPFR

// Correctly rounded doubles from MPFR: 53 bits, the double's exponent range,
// subnormal results rounded at their own precision.
class Mpfr {
 public:
  // MPFR's exponents count a significand in [0.5, 1), so the double range [2^-1074, 2^1024)
  // becomes emin -1073 and emax 1024; these are MPFR's global settings, not this object's.
  Mpfr() {
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    // mpfr_inits2 takes a null-terminated variadic list, hence the typed null pointer at the end.
    mpfr_inits2(53, x_, y_, out_, static_cast<mpfr_ptr>(nullptr));
  }
  ~Mpfr() { mpfr_clears(x_, y_, out_, static_cast<mpfr_ptr>(nullptr)); }
  Mpfr(const Mpfr&) = delete;
  Mpfr& operator=(const Mpfr&) = delete;

  // At 53 bits with the exponent range above, mpfr_set_d takes any finite double exactly, so the
  // only rounding is the function's own.
  double unary(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), double x) {
    mpfr_set_d(x_, x, MPFR_RNDN);
    return finish(f(out_, x_, MPFR_RNDN));
  }
  double binary(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t), double x, double y) {
    mpfr_set_d(x_, x, MPFR_RNDN);
    mpfr_set_d(y_, y, MPFR_RNDN);
    return finish(f(out_, x_, y_, MPFR_RNDN));
  }

 private:
  // check_range turns results outside the exponent range into overflow or underflow, using the
  // ternary value f returned. subnormalize then rounds tiny results to the bits a subnormal keeps,
  // with the ternary value avoiding a second rounding. For example, a result in [2^-1071, 2^-1070)
  // keeps 4 bits. After both steps, mpfr_get_d is exact.
  double finish(int inexact) {
    inexact = mpfr_check_range(out_, inexact, MPFR_RNDN);
    mpfr_subnormalize(out_, inexact, MPFR_RNDN);
    return mpfr_get_d(out_, MPFR_RNDN);
  }
  // The three operands are reused by every call; copying is deleted because each mpfr_t owns
  // memory that the destructor clears.
  mpfr_t x_, y_, out_;
};

// Doubles as integers in the order of their values: the distance in ulps.
std::int64_t ordered(double x) {
  // Negative doubles have their sign bit set, so their bits are negative as int64; min - bits
  // reverses their order. -0.0 maps to min - min = 0, the same as +0. -kMinSubnormal maps to min -
  // (min + 1) = -1. Adjacent doubles therefore differ by exactly 1.
  const std::int64_t bits = static_cast<std::int64_t>(bitsOf(x));
  return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
}
std::int64_t ulpDistance(double a, double b) {
  // Zeros of either sign are 0 ulps apart. A NaN against a number counts as the largest distance,
  // and so as beyond one ulp.
  if (sameDouble(a, b) || (a == 0 && b == 0)) return 0;
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<std::int64_t>::max();
  const std::int64_t d = ordered(a) - ordered(b);
  return d < 0 ? -d : d;
}

// Counts the results more than one ulp from MPFR's (and reports the first
// few), and how many are not the correctly rounded value.
struct Tally {
  const char* name;
  // inexact counts every result that differs from MPFR's at all; wrong counts only those more than
  // one ulp away.
  long cases = 0, inexact = 0, wrong = 0;
  void check(double actual, double expected, double x, double y = 0) {
    ++cases;
    const std::int64_t d = ulpDistance(actual, expected);
    if (d != 0) ++inexact;
    // Every result beyond one ulp fails the test, but only the first five are reported, so one
    // broken range cannot flood the output.
    if (d > 1 && ++wrong <= 5)
      ADD_FAILURE() << name << "(" << std::hexfloat << x << ", " << y << ") = " << actual << ", correctly rounded "
                    << expected << std::defaultfloat << " (" << d << " ulps)";
  }
  // Printed when the Tally leaves its test's scope, after all checks. For unary functions the
  // reported y is the default 0.
  ~Tally() {
    std::printf("  %-6s %ld arguments, %ld not correctly rounded, %ld beyond one ulp\n", name, cases, inexact, wrong);
  }
};

// Arguments log-uniform in magnitude between 2^lo and 2^hi, either sign.
double logUniform(std::mt19937_64& random, double lo, double hi, bool signs = true) {
  std::uniform_real_distribution<double> exponent(lo, hi);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  // The exponent is drawn as a real and floored, and the mantissa is taken from [1, 2). For lo =
  // -3 and hi = 2, exponents run from -3 to 1 and magnitudes from 1/8 up to just below 4.
  const double x = std::ldexp(mantissa(random), static_cast<int>(std::floor(exponent(random))));
  // One random bit picks the sign when signs are allowed.
  return signs && (random() & 1) ? -x : x;
}

// Called again in each loop condition; the loops below draw this many arguments per range, or a
// stated multiple of it.
long casesPerRange() { return testing_support::randomCases(4000); }

// The doubles nearest to k * pi/2: the arguments whose reduction cancels
// most.
std::vector<double> nearMultiplesOfPiOver2(std::mt19937_64& random) {
  std::vector<double> arguments;
  mpfr_t pi, product;
  // At 3000 bits, pi/2 times an integer k below 2^1000 keeps far more bits than a double needs.
  // Each argument is therefore the double nearest the exact product.
  mpfr_init2(pi, 3000);
  mpfr_init2(product, 3000);
  mpfr_const_pi(pi, MPFR_RNDN);
  // Dividing by 2^1 turns pi into pi/2.
  mpfr_div_2ui(pi, pi, 1, MPFR_RNDN);
  for (long i = 0; i < casesPerRange(); ++i) {
    // Odd i draws k below 2^30 and even i up to 2^1000; logUniform's lower bound of 0 makes k at
    // least 1.
    const double k = std::floor(logUniform(random, 0, i % 2 ? 30 : 1000, false));
    mpfr_mul_d(product, pi, k, MPFR_RNDN);
    const double x = mpfr_get_d(product, MPFR_RNDN);
    // Products too large for a double come back infinite and are dropped. When i is divisible by
    // 3, the argument is negated.
    if (std::isfinite(x)) arguments.push_back(i % 3 ? x : -x);
  }
  mpfr_clears(pi, product, static_cast<mpfr_ptr>(nullptr));
  // The double nearest a multiple of pi/2 of them all, and neighbours of
  // the ends of the exact reduction's range.
  arguments.push_back(std::ldexp(6381956970095103.0, 797));
  arguments.push_back(-std::ldexp(6381956970095103.0, 797));
  for (double x : {1.6e6, std::nextafter(1.6e6, 0.0), 1e9, 0x1p1023, std::numeric_limits<double>::max()}) {
    arguments.push_back(x);
    arguments.push_back(-x);
  }
  return arguments;
}

TEST(DoubleMath, SineAndCosineAgreeWithMpfr) {
  Mpfr mpfr;
  // Fixed seeds make every test's arguments the same on each run, so a reported failure can be
  // reproduced.
  std::mt19937_64 random(20261213);
  std::vector<double> arguments = nearMultiplesOfPiOver2(random);
  // The bounds are binary exponents: {-60, 0} gives magnitudes from 2^-60 up to 1, and {30, 1024}
  // reaches the largest doubles.
  const struct { double lo, hi; } ranges[] = {{-60, 0}, {-3, 2}, {0, 7}, {7, 20}, {20, 30}, {30, 1024}};
  for (const auto& range : ranges)
    for (long i = 0; i < casesPerRange(); ++i) arguments.push_back(logUniform(random, range.lo, range.hi));
  Tally sin{"sin"}, cos{"cos"};
  for (double x : arguments) {
    sin.check(sine(x), mpfr.unary(mpfr_sin, x), x);
    cos.check(cosine(x), mpfr.unary(mpfr_cos, x), x);
  }
  // Both from one reduction: the very bits of each, special values too.
  for (double x : {0.0, -0.0, 0x1p-30, -0x1p-28, kInf, -kInf, kNaN}) arguments.push_back(x);
  for (double x : arguments) {
    double s = 0, c = 0;
    sineAndCosine(x, s, c);
    EXPECT_TRUE(sameDouble(s, sine(x)) && sameDouble(c, cosine(x))) << std::hexfloat << x;
  }
}

TEST(DoubleMath, ArcSineAndArcCosineAgreeWithMpfr) {
  Mpfr mpfr;
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::vector<double> arguments = {0.5, -0.5, 0x1.6a09e667f3bccp-1, 0x1.6a09e667f3bcdp-1, 1 - 0x1p-53,
                                   -1 + 0x1p-53, 0x1p-27, 0x1p-28, 0x1.fffffffffffffp-28, 0x1p-60, 1e-300};
  for (long i = 0; i < casesPerRange(); ++i) {
    arguments.push_back(uniform(random));
    arguments.push_back(logUniform(random, -60, 0));
    // The subtracted amount lies in [2^-53, 2^-2), so the argument ranges from 1 - 2^-53 down to
    // about 0.75.
    const double nearOne = 1.0 - logUniform(random, -53, -1, false);  // 1 - x near the ends
    arguments.push_back(random() & 1 ? nearOne : -nearOne);
  }
  Tally asin{"asin"}, acos{"acos"};
  for (double x : arguments) {
    asin.check(arcSine(x), mpfr.unary(mpfr_asin, x), x);
    acos.check(arcCosine(x), mpfr.unary(mpfr_acos, x), x);
  }
}

TEST(DoubleMath, ArcTangent2AgreesWithMpfr) {
  Mpfr mpfr;
  std::mt19937_64 random(11);
  Tally atan2{"atan2"};
  const double edges[] = {0.0, -0.0, 1.0, -1.0, kMinSubnormal, -kMinSubnormal, 1e-310, 0x1p-1022,
                          1e300, -1e300, std::numeric_limits<double>::max(), 3.0, -7.5};
  // Every ordered pair of the 13 edges is checked, zeros of both signs included.
  for (double y : edges)
    for (double x : edges) atan2.check(arcTangent2(y, x), mpfr.binary(mpfr_atan2, y, x), y, x);
  for (long i = 0; i < 4 * casesPerRange(); ++i) {
    // Ratios near every table point and beyond, any quadrant; then any
    // magnitudes at all.
    const double x = logUniform(random, -20, 20);
    // For three draws in four, y is x scaled by a ratio between 2^-70 and 2^70, in any quadrant.
    // For the fourth, y and xx are drawn independently over the whole exponent range.
    const double y = i % 4 == 3 ? logUniform(random, -1074, 1024) : x * logUniform(random, -70, 70);
    const double xx = i % 4 == 3 ? logUniform(random, -1074, 1024) : x;
    atan2.check(arcTangent2(y, xx), mpfr.binary(mpfr_atan2, y, xx), y, xx);
    // The swapped call checks the reciprocal ratio from the same draw.
    atan2.check(arcTangent2(xx, y), mpfr.binary(mpfr_atan2, xx, y), xx, y);
  }
}

TEST(DoubleMath, ExponentialAgreesWithMpfr) {
  Mpfr mpfr;
  std::mt19937_64 random(13);
  // The range runs from arguments whose results underflow to zero up to just below overflow.
  std::uniform_real_distribution<double> uniform(-745.2, 709.8);
  std::vector<double> arguments = {709.782712893384, 709.7827128933841, -708.3964185322641, -708.39641853226,
                                   -745.1332191019411, -744.44007192138122, 1e-300, -1e-300, 0x1p-53, -0x1p-54};
  for (long i = 0; i < casesPerRange(); ++i) {
    arguments.push_back(uniform(random));
    arguments.push_back(logUniform(random, -60, 4));
    arguments.push_back(std::uniform_real_distribution<double>(-745.2, -708.3)(random));  // subnormal results
  }
  Tally exp{"exp"};
  for (double x : arguments) exp.check(exponential(x), mpfr.unary(mpfr_exp, x), x);
}

TEST(DoubleMath, NaturalLogarithmAgreesWithMpfr) {
  Mpfr mpfr;
  std::mt19937_64 random(17);
  std::vector<double> arguments = {kMinSubnormal, 0x1p-1022, std::numeric_limits<double>::max(), 2.0, 0.5,
                                   1 + 0x1p-52, 1 - 0x1p-53, 0x1.6a09e667f3bccp+0, 0x1.6a09e667f3bcdp+0, 10.0};
  for (long i = 0; i < casesPerRange(); ++i) {
    // Every positive finite double's bit pattern, and the neighbourhood of 1.
    const std::uint64_t bits = random() % 0x7FF0000000000000ull;
    double x;
    std::memcpy(&x, &bits, sizeof x);
    if (x > 0) arguments.push_back(x);
    // The offset lies in [2^-60, 2^-1) with either sign, so arguments fall between 0.5 and 1.5.
    arguments.push_back(1.0 + logUniform(random, -60, -1));
    arguments.push_back(logUniform(random, -20, 20, false));
  }
  Tally log{"log"};
  for (double x : arguments) log.check(naturalLogarithm(x), mpfr.unary(mpfr_log, x), x);
}

TEST(DoubleMath, PowerAgreesWithMpfr) {
  Mpfr mpfr;
  std::mt19937_64 random(19);
  Tally pow{"pow"};
  const struct { double x, y; } edges[] = {
      {2, 1024}, {2, 1023}, {2, -1074}, {2, -1075}, {2, -1022.5}, {10, 308}, {10, 309}, {10, -2},
      {4, 0.5}, {2, 10}, {1 + 0x1p-52, 0x1p62}, {1 - 0x1p-53, -0x1p62}, {0x1p-1074, 0.5}, {1e308, -1}};
  for (const auto& e : edges) pow.check(power(e.x, e.y), mpfr.binary(mpfr_pow, e.x, e.y), e.x, e.y);
  std::uniform_real_distribution<double> exponent(-50.0, 50.0);
  // Bases are log-uniform between 0.01 and 100; exponents are uniform in [-50, 50).
  std::uniform_real_distribution<double> logBase(std::log(0.01), std::log(100.0));
  for (long i = 0; i < 2 * casesPerRange(); ++i) {
    const double x = std::exp(logBase(random));
    const double y = exponent(random);
    pow.check(power(x, y), mpfr.binary(mpfr_pow, x, y), x, y);
  }
  // The transmissivity's 10^(-0.4 k (X - 1)): extinction coefficients to
  // 1.5 magnitudes per air mass, air masses to 40.
  std::uniform_real_distribution<double> extinction(0.0, 1.5), airMass(1.0, 40.0);
  for (long i = 0; i < casesPerRange(); ++i) {
    // y lies in (-23.4, 0]. For example, k = 1 and X = 2 give y = -0.4, so the result is 10^-0.4.
    const double y = -0.4 * extinction(random) * (airMass(random) - 1.0);
    pow.check(power(10.0, y), mpfr.binary(mpfr_pow, 10.0, y), 10.0, y);
  }
  // Near overflow and underflow, bases near 1 with large exponents,
  // integral exponents.
  for (long i = 0; i < casesPerRange(); ++i) {
    const double x = 1.0 + logUniform(random, -50, -1);
    // Dividing by log x makes x^y equal e^t or e^-t for t in [700, 745). The results therefore
    // land near overflow or deep in the subnormals.
    const double y = (random() & 1 ? 1 : -1) * std::uniform_real_distribution<double>(700.0, 745.0)(random) /
                     std::log(x);
    pow.check(power(x, y), mpfr.binary(mpfr_pow, x, y), x, y);
    const double base = logUniform(random, -1074, 1024, false);
    // The base takes any positive magnitude, and n is an integer from -20 to 19.
    const double n = std::floor(std::uniform_real_distribution<double>(-20.0, 20.0)(random));
    pow.check(power(base, n), mpfr.binary(mpfr_pow, base, n), base, n);
  }
}

#endif  // QUELMARIS_WITH_MPFR

}  // namespace
}  // namespace quelmaris::night
