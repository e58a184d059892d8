// The planner's elementary functions and decimal conversions beside the C
// library's (std::sin ... std::pow, snprintf, strtod) on the same arguments
// in the same run: angles of a night's sky in radians, the arcsine and
// arccosine's -1..1, azimuth quotients in every quadrant, the air mass'
// exponentials and logarithms, the transmissivity's 10^(-0.4 k (X - 1)),
// the values and texts of the planner's JSON. Run with
// --benchmark_filter=^night and compare each row with its Libm, Snprintf or
// Strtod neighbour.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "night/numbers/decimal_text.h"
#include "night/numbers/double_math.h"

namespace {

// Must stay a power of two: every loop wraps its index with (i + 1) & (kCount - 1), so with 4096
// the step from 4095 gives 4096 & 4095 = 0; any other count would skip entries or read past the
// vectors.
constexpr std::size_t kCount = 4096;  // a power of two

// All argument vectors are filled in one constructor from one generator, each holding kCount
// values, so a planner row and its library neighbour read the very same inputs.
struct NightArguments {
  std::vector<double> angles, units, ys, xs, exponents, positives, powerExponents, values;
  std::vector<std::string> texts;
  NightArguments() {
    // A fixed seed makes every run see the same sequences.
    std::mt19937_64 random(2026);
    std::uniform_real_distribution<double> angle(-20.0, 120.0), unit(-1.0, 1.0), coordinate(-5.0, 5.0);
    std::uniform_real_distribution<double> exponent(-20.0, 20.0), logMagnitude(-10.0, 10.0);
    std::uniform_real_distribution<double> extinction(0.0, 1.0), airMass(1.0, 40.0), value(-400.0, 400.0);
    for (std::size_t i = 0; i < kCount; ++i) {
      angles.push_back(angle(random));
      units.push_back(unit(random));
      ys.push_back(coordinate(random));
      xs.push_back(coordinate(random));
      exponents.push_back(exponent(random));
      // The exponential of a uniform -10..10 spreads the logarithm's arguments over about
      // e^-10..e^10, all positive.
      positives.push_back(std::exp(logMagnitude(random)));
      // With k in [0, 1) and X in [1, 40) this lies in (-15.6, 0]; for example k = 0.5 and X = 3
      // give -0.4.
      powerExponents.push_back(-0.4 * extinction(random) * (airMass(random) - 1.0));
      values.push_back(value(random));
      char text[64];
      // The parse rows read these six-decimal texts of the same values, so the planner's parser
      // and strtod get identical strings.
      std::snprintf(text, sizeof text, "%.6f", values.back());
      texts.push_back(text);
    }
  }
};

// Built once on the first call; later calls, including those inside timed loops, only return the
// reference.
const NightArguments& nightArguments() {
  static const NightArguments a;
  return a;
}

// The function is a template argument, so each row calls it directly; DoNotOptimize keeps every
// result live, and one item is counted per call.
template <double (*F)(double)>
void runUnary(benchmark::State& state, const std::vector<double>& in) {
  std::size_t i = 0;
  for (auto _ : state) {
    double r = F(in[i]);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (kCount - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

template <double (*F)(double, double)>
void runBinary(benchmark::State& state, const std::vector<double>& a, const std::vector<double>& b) {
  std::size_t i = 0;
  for (auto _ : state) {
    double r = F(a[i], b[i]);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (kCount - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

// These wrappers pick the double overload and give it the plain function type the templates take.
double librarySin(double x) { return std::sin(x); }
double libraryCos(double x) { return std::cos(x); }
double libraryAsin(double x) { return std::asin(x); }
double libraryAcos(double x) { return std::acos(x); }
double libraryAtan2(double y, double x) { return std::atan2(y, x); }
double libraryExp(double x) { return std::exp(x); }
double libraryLog(double x) { return std::log(x); }
double libraryPowerOfTen(double y) { return std::pow(10.0, y); }
// The planner's power with base 10, matching std::pow(10.0, y) in the row beside it.
double nightPowerOfTen(double y) { return quelmaris::night::power(10.0, y); }

const NightArguments& A() { return nightArguments(); }
void nightSine(benchmark::State& s) { runUnary<quelmaris::night::sine>(s, A().angles); }
void nightSineLibm(benchmark::State& s) { runUnary<librarySin>(s, A().angles); }
void nightCosine(benchmark::State& s) { runUnary<quelmaris::night::cosine>(s, A().angles); }
void nightCosineLibm(benchmark::State& s) { runUnary<libraryCos>(s, A().angles); }
void nightArcSine(benchmark::State& s) { runUnary<quelmaris::night::arcSine>(s, A().units); }
void nightArcSineLibm(benchmark::State& s) { runUnary<libraryAsin>(s, A().units); }
void nightArcCosine(benchmark::State& s) { runUnary<quelmaris::night::arcCosine>(s, A().units); }
void nightArcCosineLibm(benchmark::State& s) { runUnary<libraryAcos>(s, A().units); }
void nightArcTangent2(benchmark::State& s) { runBinary<quelmaris::night::arcTangent2>(s, A().ys, A().xs); }
void nightArcTangent2Libm(benchmark::State& s) { runBinary<libraryAtan2>(s, A().ys, A().xs); }
void nightExponential(benchmark::State& s) { runUnary<quelmaris::night::exponential>(s, A().exponents); }
void nightExponentialLibm(benchmark::State& s) { runUnary<libraryExp>(s, A().exponents); }
void nightLogarithm(benchmark::State& s) { runUnary<quelmaris::night::naturalLogarithm>(s, A().positives); }
void nightLogarithmLibm(benchmark::State& s) { runUnary<libraryLog>(s, A().positives); }
void nightPower(benchmark::State& s) { runUnary<nightPowerOfTen>(s, A().powerExponents); }
void nightPowerLibm(benchmark::State& s) { runUnary<libraryPowerOfTen>(s, A().powerExponents); }

// Each call returns a new std::string, so building the string is part of the measured cost.
void nightFixedDecimal(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    std::string text = quelmaris::night::fixedDecimal(A().values[i], 6);
    benchmark::DoNotOptimize(text);
    i = (i + 1) & (kCount - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
// The buffer is copied into a std::string so this row pays for the same string as the row above.
void nightFixedDecimalSnprintf(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6f", A().values[i]);
    std::string text = buffer;
    benchmark::DoNotOptimize(text);
    i = (i + 1) & (kCount - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
// Reads the texts built with snprintf("%.6f"), the same strings strtod reads below.
void nightParseDecimal(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    auto value = quelmaris::night::parseDecimal(A().texts[i]);
    benchmark::DoNotOptimize(value);
    i = (i + 1) & (kCount - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
// A null end pointer: only the value is measured, not where the scan stopped.
void nightParseDecimalStrtod(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    double value = std::strtod(A().texts[i].c_str(), nullptr);
    benchmark::DoNotOptimize(value);
    i = (i + 1) & (kCount - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

// Registered in pairs, each planner row directly before its library, snprintf or strtod neighbour.
BENCHMARK(nightSine);
BENCHMARK(nightSineLibm);
BENCHMARK(nightCosine);
BENCHMARK(nightCosineLibm);
BENCHMARK(nightArcSine);
BENCHMARK(nightArcSineLibm);
BENCHMARK(nightArcCosine);
BENCHMARK(nightArcCosineLibm);
BENCHMARK(nightArcTangent2);
BENCHMARK(nightArcTangent2Libm);
BENCHMARK(nightExponential);
BENCHMARK(nightExponentialLibm);
BENCHMARK(nightLogarithm);
BENCHMARK(nightLogarithmLibm);
BENCHMARK(nightPower);
BENCHMARK(nightPowerLibm);
BENCHMARK(nightFixedDecimal);
BENCHMARK(nightFixedDecimalSnprintf);
BENCHMARK(nightParseDecimal);
BENCHMARK(nightParseDecimalStrtod);

}  // namespace
