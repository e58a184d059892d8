// One whole observation computation per iteration: the sexagesimal
// conversions of site and object, then the program's chain (observe): UT
// from the clock time, the day count, the sidereal time and hour angle, the
// horizon coordinates, the air mass and the transmissivity of one band.
//
// Built a second time against benchmarks/glibc_baseline (the x87 long double
// with the C library's functions, as the program computed before its
// extended type had backends) it registers BM_ObservationX87Glibc instead.
//
// BM_ObservationDoubleBaseline runs the same formulas in plain double with
// the C library's double functions and no 32-bit storage points: the ratio
// of the two is the price of the extended-precision evaluation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "astro/day_count.h"
#include "astro/horizon.h"
#include "astro/observation.h"
#include "astro/sexagesimal.h"

namespace quelmaris {
namespace {

struct ObservationInput {
  SexagesimalTriple latitude, longitude, rightAscension, declination;
  float utOffset;
  CalendarDate date;
  ClockTime time;
  float previousUT;
  float k;
};

constexpr int inputCount = 64;

// A fixed spread of sites, objects, dates and times over the table's years
// and beyond, so that no single path or value is measured alone.
struct Inputs {
  ObservationInput entries[inputCount];
  Inputs() {
    std::uint32_t state = 12345;
    auto next = [&state](int range) {
      state = state * 1664525u + 1013904223u;
      return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(range));
    };
    for (ObservationInput& in : entries) {
      in.latitude = {static_cast<float>(next(180) - 90), static_cast<float>(next(60)), 12.5f};
      in.longitude = {static_cast<float>(next(360) - 180), static_cast<float>(next(60)), 3.25f};
      in.rightAscension = {static_cast<float>(next(24)), static_cast<float>(next(60)), 41.7f};
      in.declination = {static_cast<float>(next(180) - 90), static_cast<float>(next(60)), 9.0f};
      in.utOffset = static_cast<float>(next(25) - 12);
      in.date = {static_cast<std::int16_t>(next(12) + 1), static_cast<std::int16_t>(next(28) + 1),
                 static_cast<std::int16_t>(1990 + next(50))};
      in.time = {static_cast<std::int16_t>(next(24)), static_cast<float>(next(60)), 30.5f};
      in.previousUT = next(2) == 0 ? noPreviousUT : static_cast<float>(next(30));
      in.k = static_cast<float>(next(100)) / 100;
    }
  }
};

const Inputs inputs;

Observation observeInput(const ObservationInput& in) {
  ObservingSite site{angleFromDms(in.latitude), angleFromDms(in.longitude), in.utOffset};
  SkyObject object{hoursFromHms(in.rightAscension), angleFromDms(in.declination)};
  return observe(site, object, in.date, in.time, in.previousUT, true, in.k);
}

void observationBenchmark(benchmark::State& state) {
  int index = 0;
  for (auto _ : state) {
    Observation result = observeInput(inputs.entries[index]);
    benchmark::DoNotOptimize(result);
    index = (index + 1) % inputCount;
  }
  state.SetItemsProcessed(state.iterations());
}
#if defined(QUELMARIS_GLIBC_BASELINE)
[[maybe_unused]] const auto* const registered = benchmark::RegisterBenchmark("BM_ObservationX87Glibc", observationBenchmark);
#else
[[maybe_unused]] [[maybe_unused]] const auto* const registered = benchmark::RegisterBenchmark("BM_Observation", observationBenchmark);
#endif

#if !defined(QUELMARIS_GLIBC_BASELINE)
// The baseline: the same steps in double, no storage rounding, no carry of
// months, the year's epoch from the table's linear rule.
double baselineAngle(const SexagesimalTriple& t) {
  double sign = t.first < 0 ? -1 : 1;
  return ((t.seconds / 60.0 + t.minutes) / 60.0 + std::fabs(t.first)) * sign;
}

double baselineArcsine(double x) {
  double rest = 1 - x * x;
  return rest <= 0 ? std::copysign(std::numbers::pi / 2, x) : std::atan(x / std::sqrt(rest));
}

HorizonResult observeInDouble(const ObservationInput& in) {
  constexpr double pi = std::numbers::pi;
  double LAT = baselineAngle(in.latitude) * pi / 180;
  double LON = baselineAngle(in.longitude);
  double RA = (in.rightAscension.seconds / 60.0 + in.rightAscension.minutes) / 60.0 +
              in.rightAscension.first;
  double DEC = baselineAngle(in.declination) * pi / 180;
  double UT = (in.time.second / 60.0 + in.time.minute) / 60.0 + in.time.hour + in.utOffset;
  int month = in.date.month < 1 ? 1 : (in.date.month > 12 ? 12 : in.date.month);
  bool leap = in.date.year % 4 == 0;
  double DN = in.date.day + (leap ? MonthStartTable.leap[month] : MonthStartTable.common[month]);
  if (9999 > in.previousUT && in.previousUT - in.utOffset > UT - in.utOffset) {
    DN += 1;
  }
  double DAYS = UT / 24 + DN + (in.date.year - 2000) * 365.25 - 1.5;
  double LST = std::fmod(DAYS * 0.985647 + 100.46 + LON + UT * 15, 360.0);
  double HA = (LST - RA * 15) * pi / 180;
  double sinALT = std::sin(LAT) * std::sin(DEC) + std::cos(LAT) * std::cos(DEC) * std::cos(HA);
  double ALT = baselineArcsine(sinALT);
  double cosAZ = (std::sin(DEC) - std::sin(LAT) * sinALT) / (std::cos(LAT) * std::cos(ALT));
  double AZM = (pi / 2 - baselineArcsine(cosAZ)) * 180 / pi;
  if (std::sin(HA) > 0) {
    AZM = 360 - AZM;
  }
  double ELEV = ALT * 180 / pi;
  double SECZ = 1 / std::cos((90 - ELEV) * pi / 180);
  double t = SECZ - 1;
  double X = SECZ - t * 0.0018167 - t * t * 0.002875 - t * t * t * 0.000808;
  double A = std::pow(10.0, -0.4 * in.k * (X - 1));
  return HorizonResult{static_cast<float>(ELEV), static_cast<float>(AZM), static_cast<float>(X),
                       static_cast<float>(A)};
}

void BM_ObservationDoubleBaseline(benchmark::State& state) {
  int index = 0;
  for (auto _ : state) {
    HorizonResult result = observeInDouble(inputs.entries[index]);
    benchmark::DoNotOptimize(result);
    index = (index + 1) % inputCount;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ObservationDoubleBaseline);
#endif

}  // namespace
}  // namespace quelmaris
