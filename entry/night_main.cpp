// quelmaris-night's entry: the arguments, the zone, the date and the files
// read, then the JSON written to standard output. A rejection is one line
// on standard error and exit status 2, with nothing written to standard
// output; a failed write ends with status 1.
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "night/command_line.h"
#include "night/csv_output.h"
#include "night/json_output.h"
#include "night/named_stars.h"
#include "night/night_plan.h"
#include "night/output_writer.h"
#include "night/text_output.h"
#include "night/time_zone.h"

namespace {

using namespace quelmaris::night;

constexpr int badInput = 2;
constexpr int writeFailed = 1;

int rejectWith(const std::string& message) {
  std::string line = "quelmaris-night: " + printableLine(message) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  return badInput;
}

// An objects file whole, up to a size no list of 100000 objects needs.
bool readWholeFile(const std::string& path, std::string& text) {
  constexpr std::size_t largest = 256u << 20;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char buffer[1 << 16];
  bool ok = true;
  while (true) {
    std::size_t count = std::fread(buffer, 1, sizeof buffer, file);
    text.append(buffer, count);
    if (text.size() > largest) ok = false;
    if (count < sizeof buffer || !ok) break;
  }
  if (std::ferror(file)) ok = false;
  std::fclose(file);
  return ok;
}

bool writeToStandardOutput(void*, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + (argc > 0 ? 1 : argc), argv + argc);
  CommandLineResult parsed = parseCommandLine(args, readWholeFile);
  if (!parsed.ok) return rejectWith(parsed.error);

  const NightRequest& request = parsed.request;
  if (request.help || request.version) {
    std::string text;
    if (request.help) text = std::string(helpText());
    else {
      std::optional<std::string> zoneData = zoneDatabaseVersion();
      text = "quelmaris-night " QUELMARIS_VERSION ", zone data " + (zoneData ? *zoneData : "unknown") + "\n";
    }
    bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return std::fflush(stdout) == 0 && written ? 0 : writeFailed;
  }
  if (request.listStars) {
    std::string list;
    writeStarList(list);
    bool listed = writeToStandardOutput(nullptr, list);
    return std::fflush(stdout) == 0 && listed ? 0 : writeFailed;
  }

  ResolvedNight night;
  night.request = std::move(parsed.request);
  night.programVersion = QUELMARIS_VERSION;
  TimeZoneResult zone = night.request.zone ? loadTimeZone(*night.request.zone) : systemTimeZone();
  if (!zone.zone) return rejectWith("--zone: " + zone.error);
  night.zoneName = zone.zone->name;
  night.zone = std::move(*zone.zone);
  night.tzdataVersion = zoneDatabaseVersion();
  night.date = night.request.date ? *night.request.date
                                  : tonight(night.zone, static_cast<Seconds>(std::time(nullptr)));

  NightPlan plan = planNight(night);
  OutputWriter writer;
  writer.sink = writeToStandardOutput;
  bool written = false;
  switch (night.request.format) {
    case Format::text: written = writeNightText(plan, writer); break;
    case Format::json: written = writeNightJson(plan, writer); break;
    case Format::csv: written = writeNightCsv(plan, writer); break;
  }
  if (std::fflush(stdout) != 0 || !written) return writeFailed;
  return 0;
}
