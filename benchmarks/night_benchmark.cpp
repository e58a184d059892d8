// One object's night in the planner: events, windows and the rows at 15
// minutes, written as JSON into memory (no process, no output device), to
// set beside the calculator's one observation (BM_Observation); one
// planet's night beside the star's. Ten
// objects' night as JSON and as the SVG chart, side by side.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "night/program/command_line.h"
#include "night/output/json_output.h"
#include "night/plan/night_plan.h"
#include "night/output/svg_output.h"
#include "night/zones/time_zone.h"

namespace {

using namespace quelmaris::night;

bool appendToString(void* context, std::string_view text) {
  static_cast<std::string*>(context)->append(text);
  return true;
}

bool writeJson(const NightPlan& plan, OutputWriter& writer) { return writeNightJson(plan, writer); }
bool writeSvg(const NightPlan& plan, OutputWriter& writer) {
  return writeNightSvg(plan, ChartPalette::day, writer);
}

void nightOutput(benchmark::State& state, std::vector<std::string_view> args,
                 bool (*write)(const NightPlan&, OutputWriter&)) {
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
    benchmark::DoNotOptimize(write(plan, writer));
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}

void nightJson(benchmark::State& state, std::vector<std::string_view> args) {
  nightOutput(state, std::move(args), writeJson);
}

void BM_NightOneObject(benchmark::State& state) {
  nightJson(state, {"--site", "40.7128,-74.006", "--zone", "America/New_York", "--date", "2020-07-14",
                    "--object", "Vega=18:36:56.34,+38:47:01.3", "--k", "0.2", "--max-airmass", "2",
                    "--moon-distance", "20"});
}
BENCHMARK(BM_NightOneObject)->Unit(benchmark::kMicrosecond);

// The same night with a planet: its place computed on the night's grid and
// its events and windows root-found on its motion, beside the star's closed
// forms.
void BM_NightOnePlanet(benchmark::State& state) {
  nightJson(state, {"--site", "40.7128,-74.006", "--zone", "America/New_York", "--date", "2020-07-14",
                    "--object", "Jupiter", "--k", "0.2", "--max-airmass", "2", "--moon-distance", "20"});
}
BENCHMARK(BM_NightOnePlanet)->Unit(benchmark::kMicrosecond);

void BM_NightOneObjectCalculatorModel(benchmark::State& state) {
  nightJson(state, {"--site", "40.7128,-74.006", "--zone", "America/New_York", "--date", "2020-07-14",
                    "--object", "Vega=18:36:56.34,+38:47:01.3", "--k", "0.2", "--model", "calculator"});
}
BENCHMARK(BM_NightOneObjectCalculatorModel)->Unit(benchmark::kMicrosecond);

// The README's night with ten named stars.
const std::vector<std::string_view> tenObjects = {
    "--site", "40.4461,-79.9822,300", "--zone", "America/New_York", "--date", "2020-07-14",
    "--object", "Vega", "--object", "Altair", "--object", "Deneb", "--object", "Arcturus",
    "--object", "Antares", "--object", "Spica", "--object", "Polaris", "--object", "Capella",
    "--object", "Fomalhaut", "--object", "Rasalhague", "--k", "0.2", "--max-airmass", "2"};

void BM_NightTenObjectsJson(benchmark::State& state) { nightOutput(state, tenObjects, writeJson); }
BENCHMARK(BM_NightTenObjectsJson)->Unit(benchmark::kMicrosecond);

void BM_NightTenObjectsSvg(benchmark::State& state) { nightOutput(state, tenObjects, writeSvg); }
BENCHMARK(BM_NightTenObjectsSvg)->Unit(benchmark::kMicrosecond);

}  // namespace
