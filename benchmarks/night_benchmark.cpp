// One object's night in the planner: events, windows and the rows at 15
// minutes, written as JSON into memory (no process, no output device), to
// set beside the calculator's one observation (BM_Observation).
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "night/command_line.h"
#include "night/json_output.h"
#include "night/night_plan.h"
#include "night/time_zone.h"

namespace {

using namespace quelmaris::night;

bool appendToString(void* context, std::string_view text) {
  static_cast<std::string*>(context)->append(text);
  return true;
}

void nightJson(benchmark::State& state, std::vector<std::string_view> args) {
  CommandLineResult parsed = parseCommandLine(args, nullptr);
  TimeZoneResult zone = loadTimeZone("America/New_York");
  if (!parsed.ok || !zone.zone) {
    state.SkipWithError("the night's request or zone could not be read");
    return;
  }
  ResolvedNight night;
  night.request = parsed.request;
  night.zoneName = zone.zone->name;
  night.zone = *zone.zone;
  night.date = *parsed.request.date;
  night.programVersion = "bench";
  std::string text;
  for (auto _ : state) {
    text.clear();
    OutputWriter writer;
    writer.sink = appendToString;
    writer.context = &text;
    NightPlan plan = planNight(night);
    benchmark::DoNotOptimize(writeNightJson(plan, writer));
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_NightOneObject(benchmark::State& state) {
  nightJson(state, {"--site", "40.7128,-74.006", "--zone", "America/New_York", "--date", "2020-07-14",
                    "--object", "Vega=18:36:56.34,+38:47:01.3", "--k", "0.2", "--max-airmass", "2",
                    "--moon-distance", "20"});
}
BENCHMARK(BM_NightOneObject)->Unit(benchmark::kMicrosecond);

void BM_NightOneObjectCalculatorModel(benchmark::State& state) {
  nightJson(state, {"--site", "40.7128,-74.006", "--zone", "America/New_York", "--date", "2020-07-14",
                    "--object", "Vega=18:36:56.34,+38:47:01.3", "--k", "0.2", "--model", "calculator"});
}
BENCHMARK(BM_NightOneObjectCalculatorModel)->Unit(benchmark::kMicrosecond);

}  // namespace
