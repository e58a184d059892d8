// How often the C library's sinl, cosl, atanl and powl(10, y) differ from
// the correctly rounded result (MPFR at 64 bits with the x87 exponent range),
// and how often that difference survives the program's rounding of the
// result to a 32-bit float. x86-64 only: long double is the x87 format.
//
//   libm_differences [cases per row]      (default 1000000)
//
// Arguments: random values over the whole range, and values such as the
// program passes: (degrees * PI) / 180 for float degrees, the arcsine
// quotient x / sqrt(1 - x * x) of a stored float x, and the exponent
// (-0.4 * k) * (X - 1) of the transmissivity.
#include <mpfr.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "extended/correctly_rounded.h"

namespace {

using quelmaris::ExtendedBits;

static_assert(sizeof(long double) >= 10, "x87 long double expected");

ExtendedBits toBits(long double v) {
  ExtendedBits b{};
  std::memcpy(&b.significand, &v, 8);
  std::memcpy(&b.signExponent, reinterpret_cast<const char*>(&v) + 8, 2);
  return b;
}

long double fromBits(ExtendedBits b) {
  long double v = 0;
  std::memcpy(&v, &b.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&v) + 8, &b.signExponent, 2);
  return v;
}

long double reference(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), long double x) {
  mpfr_t in, out;
  mpfr_init2(in, 64);
  mpfr_init2(out, 64);
  mpfr_set_ld(in, x, MPFR_RNDN);
  const int inexact = f(out, in, MPFR_RNDN);
  mpfr_subnormalize(out, mpfr_check_range(out, inexact, MPFR_RNDN), MPFR_RNDN);
  const long double r = mpfr_get_ld(out, MPFR_RNDN);
  mpfr_clears(in, out, static_cast<mpfr_ptr>(nullptr));
  return r;
}

int exp10Reference(mpfr_ptr out, mpfr_srcptr in, mpfr_rnd_t rnd) { return mpfr_exp10(out, in, rnd); }

bool same(long double a, long double b) {
  return std::memcmp(&a, &b, 10) == 0 || (std::isnan(a) && std::isnan(b));
}

struct Counts {
  long cases = 0, libraryDiffers = 0, floatDiffers = 0, oursDiffers = 0;
};

void report(const char* name, const Counts& c) {
  std::printf("%-44s %9ld cases: libm differs %8ld (%.4f%%), as a stored float %5ld; ours differs %ld\n", name,
              c.cases, c.libraryDiffers, 100.0 * c.libraryDiffers / c.cases, c.floatDiffers, c.oursDiffers);
}

// One case: the library's value, the correctly rounded one, ours, and the
// float the program would store from each (after `then`, the program's
// next step before the store).
template <typename Then>
void one(Counts& c, long double library, long double correct, ExtendedBits ours, Then then) {
  ++c.cases;
  if (!same(library, correct)) {
    ++c.libraryDiffers;
    const float a = static_cast<float>(then(library));
    const float b = static_cast<float>(then(correct));
    if (std::memcmp(&a, &b, 4) != 0) ++c.floatDiffers;
  }
  if (!same(fromBits(ours), correct)) ++c.oursDiffers;
}

long double identity(long double v) { return v; }

}  // namespace

int main(int argc, char** argv) {
  const long cases = argc > 1 ? std::atol(argv[1]) : 1000000;
  mpfr_set_emin(-16444);
  mpfr_set_emax(16384);
  std::mt19937_64 random(9);
  const float PI = 3.14159265358979323846f;
  auto uniform = [&](float low, float high) {
    return low + (high - low) * static_cast<float>(random() >> 40) / static_cast<float>(1 << 24);
  };
  auto randomBits = [&](int low, int high) {
    const int biased = low + static_cast<int>(random() % static_cast<std::uint64_t>(high - low + 1));
    return fromBits({random() | 0x8000000000000000u, static_cast<std::uint16_t>(biased | (random() & 0x8000))});
  };

  Counts sinAngles, cosAngles, cosZenith, atanQuotient, atanAzimuth, powTransmissivity;
  Counts sinWide, cosWide, atanWide, powWide;
  for (long i = 0; i < cases; ++i) {
    // Radians of a float angle in degrees, as the program forms them.
    const float degrees = i % 2 ? uniform(-90, 90) : uniform(-400, 7000);
    volatile long double angle = static_cast<long double>(degrees) * PI / 180;
    one(sinAngles, sinl(angle), reference(mpfr_sin, angle), quelmaris::sinCorrectlyRounded(toBits(angle)), identity);
    one(cosAngles, cosl(angle), reference(mpfr_cos, angle), quelmaris::cosCorrectlyRounded(toBits(angle)), identity);
    // The zenith angle Z (a stored float in radians) and the stored ALT.
    volatile long double zenith = static_cast<long double>(uniform(0, PI));
    one(cosZenith, cosl(zenith), reference(mpfr_cos, zenith), quelmaris::cosCorrectlyRounded(toBits(zenith)),
        [](long double c) { return 1 / c; });
    // The arcsine quotient of a stored float x; ALT = atan(q) is stored,
    // AZ = PI / 2 - atan(q) is stored.
    const long double x = uniform(-1, 1);
    const long double rest = 1 - x * x;
    if (rest > 0) {
      volatile long double q = x / sqrtl(rest);
      const long double correct = reference(mpfr_atan, q);
      const ExtendedBits ours = quelmaris::atanCorrectlyRounded(toBits(q));
      one(atanQuotient, atanl(q), correct, ours, identity);
      one(atanAzimuth, atanl(q), correct, ours,
          [PI](long double a) { return static_cast<long double>(PI) / 2 - a; });
    }
    // The transmissivity exponent: (-0.4 * k) * (X - 1) for float k and X.
    const float k = static_cast<float>(static_cast<int>(uniform(0, 100))) / 100;
    const float X = uniform(1, 13);
    volatile long double y = static_cast<long double>(-0.4f) * k * (static_cast<long double>(X) - 1);
    one(powTransmissivity, powl(10.0L, y), reference(exp10Reference, y),
        quelmaris::powerOfTenCorrectlyRounded(toBits(y)), identity);
    if (i % 10 == 0) {
      volatile long double w = randomBits(16383 - 40, 16383 + 100);
      one(sinWide, sinl(w), reference(mpfr_sin, w), quelmaris::sinCorrectlyRounded(toBits(w)), identity);
      one(cosWide, cosl(w), reference(mpfr_cos, w), quelmaris::cosCorrectlyRounded(toBits(w)), identity);
      volatile long double v = randomBits(1, 0x7FFE);
      one(atanWide, atanl(v), reference(mpfr_atan, v), quelmaris::atanCorrectlyRounded(toBits(v)), identity);
      volatile long double p = static_cast<long double>(uniform(-4950, 4930));
      one(powWide, powl(10.0L, p), reference(exp10Reference, p), quelmaris::powerOfTenCorrectlyRounded(toBits(p)),
          identity);
    }
  }
  report("sinl, radians of float degrees", sinAngles);
  report("cosl, radians of float degrees", cosAngles);
  report("cosl of a float zenith angle, then 1 / cos", cosZenith);
  report("atanl of the arcsine quotient (ALT)", atanQuotient);
  report("atanl of the arcsine quotient, PI/2 - it (AZ)", atanAzimuth);
  report("powl(10, y), transmissivity exponents", powTransmissivity);
  report("sinl, random, 2^-40 to 2^100", sinWide);
  report("cosl, random, 2^-40 to 2^100", cosWide);
  report("atanl, random, whole range", atanWide);
  report("powl(10, y), random y in -4950 to 4930", powWide);
  return 0;
}
