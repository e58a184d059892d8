#include "night/program/night_program.h"

#include "night/catalogues/named_stars.h"
#include "night/output/csv_output.h"
#include "night/output/json_output.h"
#include "night/output/output_writer.h"
#include "night/output/season_chart.h"
#include "night/output/season_output.h"
#include "night/output/svg_output.h"
#include "night/output/text_output.h"
#include "night/output/tonight_output.h"
#include "night/output/time_text.h"
#include "night/plan/elements_files.h"
#include "night/plan/night_plan.h"
#include "night/plan/tonight_list.h"

#ifndef QUELMARIS_VERSION
#error "QUELMARIS_VERSION names the program's version"
#endif

namespace quelmaris::night {
namespace {

int rejectWith(const NightPlatform& platform, const std::string& message) {
  platform.writeError("quelmaris-night: " + printableLine(message) + "\n");
  return nightBadInput;
}

bool writeThrough(void* context, std::string_view text) {
  return static_cast<const NightPlatform*>(context)->writeOutput(text);
}

int writeWhole(const NightPlatform& platform, std::string_view text) {
  return platform.writeOutput(text) ? nightWritten : nightOutputFailed;
}

// The elements files read for what the request needs (elements_files.h);
// false with the rejection.
struct ElementsFileRead {
  ElementsReading* reading;
  const std::string* file;
  std::size_t lineNumber = 0;
  std::string error;
};

bool takeLine(void* context, std::string_view line) {
  auto& read = *static_cast<ElementsFileRead*>(context);
  ++read.lineNumber;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > longestObjectsLine) {
    read.error = *read.file + ":" + std::to_string(read.lineNumber) + ": a line of more than 1000 characters";
    return false;
  }
  return takeElementsLine(*read.reading, *read.file, read.lineNumber, line, read.error);
}

bool readElementsFiles(ResolvedNight& night, const NightPlatform& platform, std::string& error) {
  NightRequest& request = night.request;
  // The listing's bodies are screened at the night's midnight, local mean
  // time: close enough, with the screening's margin, to its middle.
  const double midnight = static_cast<double>(daysFromCivil(night.date) + 1) * 86400 -
                          request.longitude.value / 15 * 3600;
  ElementsReading reading = startElementsReading(request, midnight);
  // A second reading, for the nearest names, only when a name is unknown.
  for (int pass = 0; pass < 2; ++pass) {
    for (const std::string& file : request.elementsFiles) {
      startElementsFile(reading);
      ElementsFileRead read{&reading, &file, 0, {}};
      const bool opened = platform.readLines != nullptr && platform.readLines(file, &read, takeLine);
      if (!read.error.empty()) {
        error = read.error;
        return false;
      }
      if (!opened) {
        error = "--elements: " + file + " cannot be read";
        return false;
      }
    }
    if (!elementsNamesUnmatched(reading)) break;
    reading.nearestPass = true;
  }
  return finishElementsReading(reading, request, error);
}

}  // namespace

bool readOpenedLines(std::FILE* file, void* context, bool (*line)(void* context, std::string_view text)) {
  if (file == nullptr) return false;
  char buffer[1 << 16];
  std::string pending;  // a line that runs on past the buffer
  bool ok = true, going = true;
  while (going) {
    std::size_t count = std::fread(buffer, 1, sizeof buffer, file);
    std::string_view chunk(buffer, count);
    std::size_t start = 0;
    while (going) {
      std::size_t end = chunk.find('\n', start);
      if (end == std::string_view::npos) break;
      std::string_view text = chunk.substr(start, end - start);
      if (!pending.empty()) {
        pending.append(text);
        going = line(context, pending);
        pending.clear();
      } else {
        going = line(context, text);
      }
      start = end + 1;
    }
    // What is left of the buffer waits for the rest of its line; a line
    // longer than any the caller takes is kept to a little beyond that.
    if (going && start < count && pending.size() < (1u << 16)) pending.append(chunk.substr(start));
    if (count < sizeof buffer) break;
  }
  if (going && !pending.empty()) going = line(context, pending);
  if (std::ferror(file)) ok = false;
  std::fclose(file);
  return ok;
}

bool readOpenedFile(std::FILE* file, std::string& text) {
  constexpr std::size_t largest = 256u << 20;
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

int runNightProgram(const std::vector<std::string_view>& args, const NightPlatform& platform) {
  CommandLineResult parsed = parseCommandLine(args, platform.readFile);
  if (!parsed.ok) return rejectWith(platform, parsed.error);
  const NightRequest& request = parsed.request;
  if (request.help) return writeWhole(platform, helpText());
  if (request.version) {
    std::optional<std::string> zoneData = platform.zoneDataVersion();
    return writeWhole(platform, "quelmaris-night " QUELMARIS_VERSION ", zone data " +
                                    (zoneData ? *zoneData : std::string("unknown")) + "\n");
  }
  if (request.listStars) {
    std::string list;
    writeStarList(list);
    return writeWhole(platform, list);
  }

  ResolvedNight night;
  night.request = std::move(parsed.request);
  night.programVersion = QUELMARIS_VERSION;
  TimeZoneResult zone = night.request.zone ? platform.loadZone(*night.request.zone) : platform.systemZone();
  // A zone asked for by --zone is refused as that option; the system's zone
  // (TZ, or its zone file) says where it came from itself.
  if (!zone.zone) return rejectWith(platform, night.request.zone ? "--zone: " + zone.error : zone.error);
  night.zoneName = zone.zone->name;
  night.zone = std::move(*zone.zone);
  night.tzdataVersion = platform.zoneDataVersion();
  night.date = night.request.date ? *night.request.date : tonight(night.request.longitude.value, platform.now());
  const std::optional<SeasonRequest>& season = night.request.season;
  if (season && season->from) night.date = *season->from;
  // A date the zone's calendar does not have (Samoa skipped 2011-12-30);
  // a season leaves it out.
  const Seconds day = daysFromCivil(night.date);
  if (!season && !zoneShowsDay(night.zone, day))
    return rejectWith(platform, std::string(night.request.date ? "--date: " : "tonight: ") +
                                    dateText(night.date) + " does not exist in " + night.zoneName +
                                    ": its clocks went from the day before to the day after");

  // The comets and minor planets of the elements files that the request
  // names or lists.
  if (!night.request.elementsFiles.empty()) {
    std::string error;
    if (!readElementsFiles(night, platform, error)) return rejectWith(platform, error);
  }

  // A body whose series ends before the night does (Pluto's); in a
  // season, before any of its nights does.
  const SeasonSpan span = season ? seasonSpan(night) : SeasonSpan{day, day};
  if (civilFromDays(span.last).year > lastYear)
    return rejectWith(platform, "--nights: the season would end on " + dateText(civilFromDays(span.last)) +
                                    "; the model holds for the years 1900 to 2100");
  // The series cover a span of years: the first and the last night tell.
  for (std::int64_t d : {span.last, span.first}) {
    night.date = civilFromDays(d);
    if (std::optional<SolarBody> body = uncoveredBody(night))
      return rejectWith(platform, std::string("--object ") + bodyName(*body) + ": the night of " +
                                      dateText(night.date) + " is outside the range of " + bodyName(*body) +
                                      "'s series, " + bodyRangeText(*body));
  }

  OutputWriter writer;
  writer.sink = writeThrough;
  writer.context = const_cast<NightPlatform*>(&platform);
  const ChartPalette palette = night.request.nightPalette ? ChartPalette::night : ChartPalette::day;
  bool written = false;
  if (season) {
    switch (night.request.format) {
      case Format::text: written = writeSeasonText(night, writer); break;
      case Format::json: written = writeSeasonJson(night, writer); break;
      case Format::csv: written = writeSeasonCsv(night, writer); break;
      case Format::svg: written = writeSeasonSvg(night, palette, writer); break;
    }
    return written ? nightWritten : nightOutputFailed;
  }
  if (!night.request.listing.catalogues.empty()) {
    // What is up tonight; the chart draws its first ten objects, or the
    // first --top.
    std::unique_ptr<TonightList> list = listTonight(night);
    switch (night.request.format) {
      case Format::text: written = writeTonightText(*list, writer); break;
      case Format::json: written = writeNightJson(list->plan, writer, list.get()); break;
      case Format::csv: written = writeTonightCsv(*list, writer); break;
      case Format::svg: {
        std::unique_ptr<TonightList> charted = firstListed(*list, night.request.listing.top.value_or(10));
        written = writeNightSvg(charted->plan, palette, writer);
        break;
      }
    }
    return written ? nightWritten : nightOutputFailed;
  }
  NightPlan plan = planNight(night);
  switch (night.request.format) {
    case Format::text: written = writeNightText(plan, writer); break;
    case Format::json: written = writeNightJson(plan, writer); break;
    case Format::csv: written = writeNightCsv(plan, writer); break;
    case Format::svg:
      written = writeNightSvg(plan, palette, writer);
      break;
  }
  return written ? nightWritten : nightOutputFailed;
}

}  // namespace quelmaris::night
