// The correctly rounded sine, cosine, arctangent and power of ten against
// the C library's sinl, cosl, atanl and powl(10, y), on the same arguments in
// the same run: arguments such as the program passes (radians of 32-bit
// float degrees, the arcsine quotient, the transmissivity exponent).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "extended/correctly_rounded.h"

namespace {

using quelmaris::ExtendedBits;

// The value of a long double as the extended format's bits (exact where
// long double is the x87 format; elsewhere the nearest 64-bit significand,
// which serves the same purpose here).
ExtendedBits toBits(long double v) {
  const std::uint16_t sign = std::signbit(v) ? 0x8000 : 0;
  if (v == 0) return {0, sign};
  int exponent = 0;
  const long double fraction = std::frexp(std::fabs(v), &exponent);
  const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  return {significand, static_cast<std::uint16_t>(sign | (exponent - 1 + 16383))};
}

struct Arguments {
  std::vector<long double> angles, quotients, exponents;
  std::vector<ExtendedBits> angleBits, quotientBits, exponentBits;
  Arguments() {
    std::mt19937 random(2020);
    std::uniform_real_distribution<float> degrees(-400.0f, 7000.0f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> airmass(1.0f, 13.0f);
    std::uniform_real_distribution<float> extinction(0.0f, 1.0f);
    const float PI = 3.14159265358979323846f;
    for (int i = 0; i < 4096; ++i) {
      // Radians as the program forms them: (degrees * PI) / 180, unrounded.
      const long double angle = static_cast<long double>(degrees(random)) * PI / 180;
      const long double x = unit(random);
      const long double quotient = x / std::sqrt(1 - x * x);
      const float k = extinction(random);
      const long double y = static_cast<long double>(-0.4f) * k * (static_cast<long double>(airmass(random)) - 1);
      angles.push_back(angle);
      quotients.push_back(quotient);
      exponents.push_back(y);
      angleBits.push_back(toBits(angle));
      quotientBits.push_back(toBits(quotient));
      exponentBits.push_back(toBits(y));
    }
  }
};

const Arguments& arguments() {
  static const Arguments a;
  return a;
}

template <ExtendedBits (*F)(ExtendedBits)>
void runBits(benchmark::State& state, const std::vector<ExtendedBits>& in) {
  std::size_t i = 0;
  for (auto _ : state) {
    ExtendedBits r = F(in[i]);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & 4095;
  }
  state.SetItemsProcessed(state.iterations());
}

template <long double (*F)(long double)>
void runLibrary(benchmark::State& state, const std::vector<long double>& in) {
  std::size_t i = 0;
  for (auto _ : state) {
    long double r = F(in[i]);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & 4095;
  }
  state.SetItemsProcessed(state.iterations());
}

long double librarySin(long double x) { return sinl(x); }
long double libraryCos(long double x) { return cosl(x); }
long double libraryAtan(long double x) { return atanl(x); }
long double libraryPowerOfTen(long double y) { return powl(10.0L, y); }

void sinCorrectlyRounded(benchmark::State& s) { runBits<quelmaris::sinCorrectlyRounded>(s, arguments().angleBits); }
void sinlBaseline(benchmark::State& s) { runLibrary<librarySin>(s, arguments().angles); }
void cosCorrectlyRounded(benchmark::State& s) { runBits<quelmaris::cosCorrectlyRounded>(s, arguments().angleBits); }
void coslBaseline(benchmark::State& s) { runLibrary<libraryCos>(s, arguments().angles); }
void atanCorrectlyRounded(benchmark::State& s) { runBits<quelmaris::atanCorrectlyRounded>(s, arguments().quotientBits); }
void atanlBaseline(benchmark::State& s) { runLibrary<libraryAtan>(s, arguments().quotients); }
void powerOfTenCorrectlyRounded(benchmark::State& s) {
  runBits<quelmaris::powerOfTenCorrectlyRounded>(s, arguments().exponentBits);
}
void powlBaseline(benchmark::State& s) { runLibrary<libraryPowerOfTen>(s, arguments().exponents); }

BENCHMARK(sinCorrectlyRounded);
BENCHMARK(sinlBaseline);
BENCHMARK(cosCorrectlyRounded);
BENCHMARK(coslBaseline);
BENCHMARK(atanCorrectlyRounded);
BENCHMARK(atanlBaseline);
BENCHMARK(powerOfTenCorrectlyRounded);
BENCHMARK(powlBaseline);

}  // namespace
