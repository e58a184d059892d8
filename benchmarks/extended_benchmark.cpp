// The software arithmetic against the x87 unit, operation by operation, on
// the same operands in the same process: each Software/X87 pair is one
// figure. The four functions are timed through the extended type of this
// build and, beside them, as the C library's long double functions.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "extended/correctly_rounded.h"
#include "extended/extended.h"
#include "extended/software_arithmetic.h"

namespace quelmaris {
namespace {

// Every benchmark below steps its index modulo this count, so it cycles through the same operands
// in the same order.
constexpr int operandCount = 1024;

// Normal values of moderate size, such as the program computes with.
struct Operands {
  ExtendedBits a[operandCount];
  ExtendedBits b[operandCount];
  ExtendedBits angle[operandCount];  // within a few turns
  ExtendedBits power[operandCount];  // -2 to 2, the transmissivity's exponents
  // The fixed seed gives the same operands in every run, so figures from separate runs time the
  // same values.
  Operands() {
    std::mt19937_64 random(2718);
    for (int i = 0; i < operandCount; ++i) {
      // Bit 15 of signExponent is the sign; a, angle and power at one index share it, while b
      // never gets it and is always positive.
      const auto sign = static_cast<std::uint16_t>((random() & 1) << 15);
      // Setting the integer bit makes each value normal; with the bias 16383 the unbiased exponent
      // is -20..19, so magnitudes lie between 2^-20 and 2^20.
      a[i] = {random() | softfloat::integerBit, static_cast<std::uint16_t>(sign | (16383 - 20 + random() % 40))};
      b[i] = {random() | softfloat::integerBit, static_cast<std::uint16_t>(16383 - 20 + random() % 40)};
      // Unbiased exponents -8..2 keep each angle below 8 in magnitude.
      angle[i] = {random() | softfloat::integerBit, static_cast<std::uint16_t>(sign | (16383 - 8 + random() % 11))};
      // Unbiased exponents -6..0 keep each exponent below 2 in magnitude.
      power[i] = {random() | softfloat::integerBit, static_cast<std::uint16_t>(sign | (16383 - 6 + random() % 7))};
    }
  }
};
// Built once during static initialization, before any benchmark runs.
const Operands operands;

#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
// Copies the 8-byte significand and then the 2-byte sign and exponent to byte 8, the x87 layout in
// memory; the bytes after 10 keep the 0 of the initializer.
long double hardware(ExtendedBits x) {
  long double v = 0;
  std::memcpy(&v, &x.significand, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(&v) + 8, &x.signExponent, 2);
  return v;
}

// The operation is a template argument, so each instantiation calls one fixed function and times
// it alone.
template <ExtendedBits (*operation)(ExtendedBits, ExtendedBits)>
void Software(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(operation(operands.a[i], operands.b[i]));
    i = (i + 1) % operandCount;
  }
}

enum class Op { add, subtract, multiply, divide };

template <Op op>
void X87(benchmark::State& state) {
  // The conversion to long double is done before the timed loop, so only the arithmetic is
  // measured.
  std::vector<long double> a(operandCount), b(operandCount);
  for (int i = 0; i < operandCount; ++i) a[i] = hardware(operands.a[i]), b[i] = hardware(operands.b[i]);
  int i = 0;
  for (auto _ : state) {
    long double r = 0;
    // op is a template argument, so each instantiation keeps a single branch of this switch.
    switch (op) {
      case Op::add: r = a[i] + b[i]; break;
      case Op::subtract: r = a[i] - b[i]; break;
      case Op::multiply: r = a[i] * b[i]; break;
      case Op::divide: r = a[i] / b[i]; break;
    }
    benchmark::DoNotOptimize(r);
    i = (i + 1) % operandCount;
  }
}

BENCHMARK(Software<softfloat::add>)->Name("SoftwareAdd");
BENCHMARK(X87<Op::add>)->Name("X87Add");
BENCHMARK(Software<softfloat::subtract>)->Name("SoftwareSubtract");
BENCHMARK(X87<Op::subtract>)->Name("X87Subtract");
BENCHMARK(Software<softfloat::multiply>)->Name("SoftwareMultiply");
BENCHMARK(X87<Op::multiply>)->Name("X87Multiply");
BENCHMARK(Software<softfloat::divide>)->Name("SoftwareDivide");
BENCHMARK(X87<Op::divide>)->Name("X87Divide");

void SoftwareSquareRoot(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    // absolute makes the operand nonnegative, since a carries a random sign.
    benchmark::DoNotOptimize(softfloat::squareRoot(softfloat::absolute(operands.a[i])));
    i = (i + 1) % operandCount;
  }
}
BENCHMARK(SoftwareSquareRoot);

void X87SquareRoot(benchmark::State& state) {
  std::vector<long double> a(operandCount);
  for (int i = 0; i < operandCount; ++i) a[i] = hardware(softfloat::absolute(operands.a[i]));
  int i = 0;
  for (auto _ : state) {
    long double r;
    // fsqrt works on the top of the x87 stack: "=t" and "0" put both input and result in st(0), so
    // the instruction itself is timed rather than a library call.
    __asm__("fsqrt" : "=t"(r) : "0"(a[i]));
    benchmark::DoNotOptimize(r);
    i = (i + 1) % operandCount;
  }
}
BENCHMARK(X87SquareRoot);

void SoftwareToFloat(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    // Rounding to a 32-bit float, the conversion each stored value goes through; X87ToFloat times
    // the same conversion as a cast.
    benchmark::DoNotOptimize(softfloat::toFloatBits(operands.a[i]));
    i = (i + 1) % operandCount;
  }
}
BENCHMARK(SoftwareToFloat);

void X87ToFloat(benchmark::State& state) {
  std::vector<long double> a(operandCount);
  for (int i = 0; i < operandCount; ++i) a[i] = hardware(operands.a[i]);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(static_cast<float>(a[i]));
    i = (i + 1) % operandCount;
  }
}
BENCHMARK(X87ToFloat);

void SoftwareLess(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(softfloat::less(operands.a[i], operands.b[i]));
    i = (i + 1) % operandCount;
  }
}
BENCHMARK(SoftwareLess);

void X87Less(benchmark::State& state) {
  std::vector<long double> a(operandCount), b(operandCount);
  for (int i = 0; i < operandCount; ++i) a[i] = hardware(operands.a[i]), b[i] = hardware(operands.b[i]);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a[i] < b[i]);
    i = (i + 1) % operandCount;
  }
}
BENCHMARK(X87Less);

// The C library's long double functions on the same arguments.
template <long double (*function)(long double), bool isPower>
void Glibc(benchmark::State& state) {
  std::vector<long double> x(operandCount);
  // isPower chooses the transmissivity exponents; otherwise the angles are used.
  for (int i = 0; i < operandCount; ++i) x[i] = hardware(isPower ? operands.power[i] : operands.angle[i]);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(function(x[i]));
    i = (i + 1) % operandCount;
  }
}
// Wraps powl(10, y) so that it fits the one-argument signature Glibc takes.
long double tenToThe(long double y) { return powl(10.0L, y); }
BENCHMARK(Glibc<sinl, false>)->Name("GlibcSin");
BENCHMARK(Glibc<cosl, false>)->Name("GlibcCos");
BENCHMARK(Glibc<atanl, false>)->Name("GlibcAtan");
BENCHMARK(Glibc<tenToThe, true>)->Name("GlibcPowerOfTen");
#endif

// The four functions through the extended type of this build.
template <Extended (*function)(Extended), bool isPower>
void ThroughType(benchmark::State& state) {
  std::vector<Extended> x(operandCount);
  for (int i = 0; i < operandCount; ++i) x[i] = extendedFromBits(isPower ? operands.power[i] : operands.angle[i]);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(function(x[i]));
    i = (i + 1) % operandCount;
  }
}
BENCHMARK(ThroughType<sinExtended, false>)->Name("ExtendedSin");
BENCHMARK(ThroughType<cosExtended, false>)->Name("ExtendedCos");
BENCHMARK(ThroughType<atanExtended, false>)->Name("ExtendedAtan");
BENCHMARK(ThroughType<powerOfTen, true>)->Name("ExtendedPowerOfTen");

}  // namespace
}  // namespace quelmaris
