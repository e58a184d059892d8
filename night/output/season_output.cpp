/*
 * Writes a season of nights as plain text, JSON or CSV. Each writer prints its heading, then
 * passes a per-night callback and a context struct to runSeason, which hands the callback one
 * SeasonNight at a time. The callbacks return false once the sink has failed, and the writer then
 * returns finishOutput at once. The text and JSON callbacks also fold each night into one
 * SeasonSummary per object through countSeasonNight, which the writer prints after the nights. The
 * text writer may run the season again, a group of objects at a time, for per-object tables too
 * wide to sit beside the nights.
 */
#include "night/output/season_output.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "night/output/csv_output.h"
#include "night/output/json_output.h"
#include "night/output/text_output.h"
#include "night/output/time_text.h"
#include "night/plan/object_names.h"

namespace quelmaris::night {
namespace {

// Indexed by weekdayFromDays, so that function's 0 must be Sunday.
constexpr const char* weekdayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// "Thu 2026-01-01"
std::string nightDate(CivilDate date) {
  return std::string(weekdayNames[weekdayFromDays(daysFromCivil(date))]) + " " + dateText(date);
}

// "2026-03"
std::string monthText(int month) {
  // month counts months from year 0, the year being month / 12 and the month month % 12 from zero;
  // e.g. 24314 gives 2026 and m = 3, "2026-03".
  const int m = month % 12 + 1;
  return std::to_string(month / 12) + (m < 10 ? "-0" : "-") + std::to_string(m);
}

// "2026-01 to 2026-03, 2026-10 to 2027-02": runs of months in a row.
std::string monthRuns(const std::vector<int>& months) {
  std::string text;
  // Expects the months ascending; e.g. {24312, 24313, 24314, 24321} gives "2026-01 to 2026-03,
  // 2026-10", a lone month written without "to".
  for (std::size_t i = 0; i < months.size();) {
    std::size_t j = i;
    while (j + 1 < months.size() && months[j + 1] == months[j] + 1) ++j;
    text += (text.empty() ? "" : ", ") + monthText(months[i]);
    if (j > i) text += " to " + monthText(months[j]);
    i = j + 1;
  }
  return text;
}

std::string hoursText(double hours) { return fixedDecimal(hours, 2); }

std::string duration(double hours) {
  // Rounds to whole minutes before splitting, so 1.999 h is 119.94 min, rounded to 120, "2 h 0
  // min" rather than "1 h 60 min".
  long minutes = static_cast<long>(std::floor(hours * 60 + 0.5));
  return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

// "18:02", to the nearest minute (as the listing of what is up tonight
// writes its times), or "--".
std::string clockAt(const NightPlan& plan, std::optional<Instant> t) {
  // The half minute added before the clock drops its seconds gives the nearest minute, e.g.
  // 18:01:40 written as 18:02.
  return t ? clockText(localTime(plan, *t + 30), false) : "--";
}

std::string percent(double fraction) {
  // Rounds half up, e.g. 0.995 gives 99.5 + 0.5, floored to 100, "100%".
  return std::to_string(static_cast<int>(std::floor(fraction * 100 + 0.5))) + "%";
}

void line(OutputWriter& w, std::string_view text) {
  writeText(w, text);
  writeText(w, "\n");
}

// BestNight::window and any unlisted value fall through to the longest window.
const char* bestNightText(BestNight best) {
  switch (best) {
    case BestNight::airmass: return "the lowest air mass";
    case BestNight::moonDown: return "the longest window with the Moon down";
    case BestNight::window: break;
  }
  return "the longest window";
}

// --- Text ---------------------------------------------------------------------

// The table of nights takes a column of window hours per object while they
// fit in the text's width; beyond that each object has a table of its own,
// written after the nights' from its lines kept as text. They are kept for
// as many objects at a time as fit in keptBytes: the objects beyond are
// planned again, a group at a time, so that the memory stays bounded
// however long the season and however many its objects.
constexpr std::size_t nightColumns = 50, objectColumn = 7;
// With 365 nights a group is 33554432 / (64 * 365) = 1436 objects; lineBytes is only the reserve
// per night of a kept line.
constexpr std::size_t keptBytes = std::size_t{32} << 20, lineBytes = 64;

// Passed to runSeason as the void* context of writeTextNight.
struct TextSeason {
  OutputWriter* w = nullptr;
  bool sideBySide = true;
  // False in the later passes, which only fill objectLines, so no row is written or counted twice.
  bool nightsTable = true;  // the first pass: the table of nights, the summary
  std::vector<SeasonSummary> summary;
  // One string per object of the group, index j matching night.objects and sky.objects in the
  // callback.
  std::vector<std::string> objectLines;  // the group's objects, when not side by side
};

// First appends the night to each kept object's lines, in every pass; only in the first pass does
// it count the night and write its row. Returns false once the sink failed, which makes
// writeSeasonText stop.
bool writeTextNight(void* context, const SeasonNight& night) {
  auto& season = *static_cast<TextSeason*>(context);
  OutputWriter& w = *season.w;
  const NightPlan& plan = night.plan;
  const NightSky& sky = plan.sky;
  for (std::size_t j = 0; j < season.objectLines.size(); ++j) {
    std::string& lines = season.objectLines[j];
    lines += padRight(nightDate(plan.resolved->date), 15) + padLeft(hoursText(night.objects[j].windowHours), 7) + "   ";
    const ObjectNight& object = sky.objects[j];
    if (const Window* window = longestWindow(object)) {
      // k is the longest window's index, used for its entry in moonDistance, which runs parallel
      // to windows.
      const std::size_t k = static_cast<std::size_t>(window - object.windows.data());
      lines += clockAt(plan, window->start) + " to " + clockAt(plan, window->end) + "  " +
               clockAt(plan, window->best) + "  " + padLeft(fixedDecimal(window->bestAirmass, 3), 8) +
               padLeft(fixedDecimal(night.objects[j].moonDistance[k], 0), 6);
    } else {
      lines += "--";
    }
    lines += '\n';
  }
  if (!season.nightsTable) return true;
  countSeasonNight(season.summary, night);
  std::string text = padRight(nightDate(plan.resolved->date), 17) + padRight(clockAt(plan, darknessDusk(plan)), 7) +
                     padRight(clockAt(plan, darknessDawn(plan)), 6) + padLeft(hoursText(sky.darknessHours), 6) +
                     padLeft(percent(sky.moon.illumination), 6) + padLeft(hoursText(night.moonDarkHours), 8);
  // Side by side, one column of window hours per object, each objectColumn wide.
  for (std::size_t j = 0; season.sideBySide && j < night.objects.size(); ++j)
    text += padLeft(hoursText(night.objects[j].windowHours), objectColumn);
  line(w, text);
  return !w.failed;
}

}  // namespace

// The dusk of the twilight the request counts as darkness; astronomical and any unlisted value
// fall through to astronomical.
std::optional<Instant> darknessDusk(const NightPlan& plan) {
  const SunEvents& sun = plan.sky.sun;
  switch (plan.resolved->request.constraints.darkness) {
    case Darkness::civil: return sun.civilDusk;
    case Darkness::nautical: return sun.nauticalDusk;
    case Darkness::astronomical: break;
  }
  return sun.astronomicalDusk;
}

std::optional<Instant> darknessDawn(const NightPlan& plan) {
  const SunEvents& sun = plan.sky.sun;
  switch (plan.resolved->request.constraints.darkness) {
    case Darkness::civil: return sun.civilDawn;
    case Darkness::nautical: return sun.nauticalDawn;
    case Darkness::astronomical: break;
  }
  return sun.astronomicalDawn;
}

// The comparison is strict, so of windows equally long the first is kept; nullptr when the object
// has none.
const Window* longestWindow(const ObjectNight& object) {
  const Window* longest = nullptr;
  for (const Window& window : object.windows)
    if (longest == nullptr || window.end - window.start > longest->end - longest->start) longest = &window;
  return longest;
}

bool writeSeasonText(ResolvedNight& night, OutputWriter& w) {
  const NightRequest& request = night.request;
  const SeasonSpan span = seasonSpan(night);
  const std::vector<TypedObject>& objects = request.objects;
  line(w, "quelmaris-night " + night.programVersion + ", a season of " + std::to_string(span.last - span.first + 1) +
              " nights, " + nightDate(civilFromDays(span.first)) + " to " + nightDate(civilFromDays(span.last)));
  const double latitude = request.latitude.value, longitude = request.longitude.value;
  // signbit puts a negative zero in the south or west; fabs leaves the magnitude for the digits.
  line(w, "Site  " + fixedDecimal(std::fabs(latitude), 4) + (std::signbit(latitude) ? " S, " : " N, ") +
              fixedDecimal(std::fabs(longitude), 4) + (std::signbit(longitude) ? " W" : " E") +
              (request.height != 0 ? ", " + fixedDecimal(request.height, 0) + " m" : ""));
  line(w, "Zone  " + night.zoneName);
  const std::string darkness = twilightOf(request.constraints.darkness).name;
  const std::string counted = "a window of at least " + duration(request.listing.minWindowHours);
  line(w, "");

  TextSeason season;
  season.w = &w;
  // Side by side while 50 columns plus 7 per object fit, e.g. four objects need 78.
  season.sideBySide = nightColumns + objectColumn * objects.size() <= static_cast<std::size_t>(textColumns);
  const std::size_t nights = static_cast<std::size_t>(span.last - span.first + 1);
  // max keeps at least one object per group even when one object's lines over a long season exceed
  // keptBytes.
  const std::size_t group = std::max<std::size_t>(1, keptBytes / (lineBytes * nights));
  auto keepLines = [&](std::size_t count) {
    season.objectLines.assign(count, std::string());
    for (std::string& lines : season.objectLines) lines.reserve(nights * lineBytes);
  };
  // The first pass plans every object, but only the first group's lines are kept.
  if (!season.sideBySide) keepLines(std::min(group, objects.size()));
  if (season.sideBySide && !objects.empty()) {
    std::string names;
    for (const TypedObject& object : objects) names += (names.empty() ? "" : "; ") + object.name;
    line(w, shortName("Objects  " + names, textColumns));
  }
  std::string top = padRight("", 17) + padRight(darkness + " darkness", 22) + padRight("Moon", 13);
  std::string header = "Night            dusk   dawn   hours   lit up dark";
  // The window-hours heading and per-object columns appear only side by side with at least one
  // object.
  if (season.sideBySide && !objects.empty()) {
    top += "window hours";
    for (const TypedObject& object : objects) header += padLeft(shortName(object.name, objectColumn - 1), objectColumn);
  }
  // Drops the padding left at the end of the top heading.
  line(w, top.substr(0, top.find_last_not_of(' ') + 1));
  line(w, header);
  // In this first pass the callback writes the table of nights and fills the first group's lines.
  if (!runSeason(night, &season, writeTextNight)) return finishOutput(w);

  // Each object's table; the objects beyond the first group planned again.
  auto writeTables = [&](std::size_t first) {
    for (std::size_t j = 0; j < season.objectLines.size(); ++j) {
      line(w, "");
      line(w, shortName(objects[first + j].name, textColumns) + ": window hours, the longest window");
      line(w, "Night            hours   longest window  best   air mass  Moon");
      writeText(w, season.objectLines[j]);
    }
  };
  // Side by side objectLines is empty and nothing is written here.
  writeTables(0);
  if (!season.sideBySide && group < objects.size()) {
    // A copy whose objects are replaced by each group, so the callback's index j is object first +
    // j, the offset writeTables adds back for names.
    ResolvedNight part = night;
    // Later passes must not count the summary again nor repeat the table of nights.
    season.nightsTable = false;
    // Stops at the first group after the sink failed.
    for (std::size_t first = group; first < objects.size() && !w.failed; first += group) {
      const std::size_t count = std::min(group, objects.size() - first);
      part.request.objects.assign(objects.begin() + static_cast<std::ptrdiff_t>(first),
                                  objects.begin() + static_cast<std::ptrdiff_t>(first + count));
      keepLines(count);
      if (!runSeason(part, &season, writeTextNight)) return finishOutput(w);
      writeTables(first);
    }
  }
  // Frees the kept lines before the summary.
  season.objectLines.clear();

  line(w, "");
  line(w, "Summary: the nights with " + counted + " in " + darkness + " darkness;");
  line(w, std::string("best: ") + bestNightText(request.season->best));
  // One entry per object before indexing, whatever countSeasonNight left.
  season.summary.resize(objects.size());
  for (std::size_t j = 0; j < objects.size(); ++j) {
    const SeasonSummary& s = season.summary[j];
    line(w, shortName(objects[j].name, textColumns));
    // With no counted night the optional first, last and best are not read.
    if (s.nights == 0) {
      line(w, "  no night with " + counted);
      continue;
    }
    line(w, "  " + std::to_string(s.nights) + (s.nights == 1 ? " night, " : " nights, ") + nightDate(*s.first) +
                " to " + nightDate(*s.last));
    line(w, shortName("  months " + monthRuns(s.months), textColumns));
    line(w, "  best " + nightDate(*s.best) + ": window " + duration(s.bestHours) + ", air mass " +
                fixedDecimal(*s.bestAirmass, 3) + ", Moon down " + duration(s.bestMoonDownHours));
  }
  return finishOutput(w);
}

// --- JSON ---------------------------------------------------------------------

namespace {

// Context of writeJsonNight through runSeason.
struct JsonSeason {
  OutputWriter* w = nullptr;
  std::vector<std::string> names;  // the objects' names as JSON strings, made once
  std::vector<SeasonSummary> summary;
  // True until a night is written; it chooses the comma before each night and how the nights'
  // array closes.
  bool first = true;
};

bool writeJsonNight(void* context, const SeasonNight& night) {
  auto& season = *static_cast<JsonSeason*>(context);
  OutputWriter& w = *season.w;
  const NightPlan& plan = night.plan;
  const NightSky& sky = plan.sky;
  const NightRequest& request = plan.resolved->request;
  countSeasonNight(season.summary, night);
  // Nights after the first are preceded by a comma.
  writeText(w, season.first ? "\n    {" : ",\n    {");
  season.first = false;
  Members m{w};
  m.string("date", dateText(plan.resolved->date));
  m.key("night");
  writeText(w, "{");
  {
    Members n{w};
    n.number("darkness_hours", sky.darknessHours, fractionDecimals);
    n.key("clock_change");
    writeClockChange(w, plan);
  }
  writeText(w, "}");
  m.key("sun");
  writeText(w, "{");
  {
    Members s{w};
    // Key names follow the darkness twilight, e.g. its name followed by "_dusk".
    const std::string name = twilightOf(request.constraints.darkness).name;
    s.string("state", visibilityText(sky.sun.state));
    s.raw(name + "_dusk", instantJson(plan, darknessDusk(plan)));
    s.raw(name + "_dawn", instantJson(plan, darknessDawn(plan)));
  }
  writeText(w, "}");
  m.key("moon");
  writeText(w, "{");
  {
    Members s{w};
    s.raw("rise", instantJson(plan, sky.moon.rise));
    s.raw("set", instantJson(plan, sky.moon.set));
    s.number("illumination", sky.moon.illumination, fractionDecimals);
    s.number("hours_up_in_darkness", night.moonDarkHours, fractionDecimals);
  }
  writeText(w, "}");
  m.key("objects");
  writeText(w, "[");
  for (std::size_t j = 0; j < sky.objects.size(); ++j) {
    writeText(w, j > 0 ? ", {" : "{");
    Members o{w};
    o.raw("name", season.names[j]);
    o.number("window_hours", night.objects[j].windowHours, fractionDecimals);
    o.key("windows");
    writeText(w, "[");
    const std::vector<Window>& windows = sky.objects[j].windows;
    for (std::size_t k = 0; k < windows.size(); ++k) {
      writeText(w, k > 0 ? ", {" : "{");
      Members v{w};
      writeWindowMembers(v, plan, windows[k]);
      // moonDistance[k] belongs to windows[k], the two running in parallel.
      v.number("best_moon_distance", night.objects[j].moonDistance[k], angleDecimals);
      writeText(w, "}");
    }
    writeText(w, "]}");
  }
  // Closes the objects' array and the night's object.
  writeText(w, "]}");
  return !w.failed;
}

}  // namespace

// Writes the site, the season's settings and the objects' names and kinds, then the nights through
// writeJsonNight, then a summary per object.
bool writeSeasonJson(ResolvedNight& night, OutputWriter& w) {
  const NightRequest& request = night.request;
  const SeasonSpan span = seasonSpan(night);
  writeJsonSite(w, night);
  writeText(w, ",\n  \"model\": \"modern\",\n  \"season\": {");
  {
    Members m{w};
    m.string("from", dateText(civilFromDays(span.first)));
    m.string("to", dateText(civilFromDays(span.last)));
    m.string("darkness", twilightOf(request.constraints.darkness).name);
    m.number("min_window_hours", request.listing.minWindowHours, hourDecimals);
    m.string("best", bestNightName(request.season->best));
  }
  writeText(w, "},\n  \"objects\": [");
  for (std::size_t j = 0; j < request.objects.size(); ++j) {
    const TypedObject& object = request.objects[j];
    writeText(w, j > 0 ? ",\n    {" : "\n    {");
    Members o{w};
    o.string("name", object.name);
    o.string("kind", objectKindName(object.kind));
    writeText(w, "}");
  }
  // With no objects the array closes on the same line as it opened.
  writeText(w, request.objects.empty() ? "],\n  \"nights\": [" : "\n  ],\n  \"nights\": [");
  JsonSeason season;
  season.w = &w;
  // Each name is made a JSON string once, not once per night.
  for (const TypedObject& object : request.objects) season.names.push_back(jsonString(object.name));
  if (!runSeason(night, &season, writeJsonNight)) return finishOutput(w);
  // season.first still true means no night was written, and the array closes directly.
  writeText(w, season.first ? "],\n  \"summary\": [" : "\n  ],\n  \"summary\": [");
  season.summary.resize(request.objects.size());
  for (std::size_t j = 0; j < request.objects.size(); ++j) {
    const SeasonSummary& s = season.summary[j];
    writeText(w, j > 0 ? ",\n    {" : "\n    {");
    Members o{w};
    o.string("name", request.objects[j].name);
    // null when the object was never counted.
    o.raw("first_night", s.first ? jsonString(dateText(*s.first)) : "null");
    o.raw("last_night", s.last ? jsonString(dateText(*s.last)) : "null");
    o.raw("nights", std::to_string(s.nights));
    std::string months = "[";
    for (std::size_t i = 0; i < s.months.size(); ++i) months += (i > 0 ? ", " : "") + jsonString(monthText(s.months[i]));
    o.raw("months", months + "]");
    o.key("best_night");
    if (!s.best) {
      writeText(w, "null");
    } else {
      writeText(w, "{");
      Members b{w};
      b.string("date", dateText(*s.best));
      b.number("longest_window_hours", s.bestHours, fractionDecimals);
      b.number("best_airmass", s.bestAirmass, airmassDecimals);
      b.number("moon_down_hours", s.bestMoonDownHours, fractionDecimals);
      writeText(w, "}");
    }
    writeText(w, "}");
  }
  writeText(w, request.objects.empty() ? "]\n}\n" : "\n  ]\n}\n");
  return finishOutput(w);
}

// --- CSV ----------------------------------------------------------------------

namespace {

// One row per object per night, the night's six fields repeated on each; the context here is the
// writer itself.
bool writeCsvNight(void* context, const SeasonNight& night) {
  OutputWriter& w = *static_cast<OutputWriter*>(context);
  const NightPlan& plan = night.plan;
  const NightSky& sky = plan.sky;
  // An absent instant or number is an empty field.
  auto instant = [&](std::optional<Instant> t) { return t ? localText(localTime(plan, *t)) : std::string(); };
  auto number = [](std::optional<double> v, int decimals) { return v ? numberText(v, decimals) : std::string(); };
  const std::string nightFields = dateText(plan.resolved->date) + "," + instant(darknessDusk(plan)) + "," +
                                  instant(darknessDawn(plan)) + "," + number(sky.darknessHours, fractionDecimals) +
                                  "," + number(sky.moon.illumination, fractionDecimals) + "," +
                                  number(night.moonDarkHours, fractionDecimals) + ",";
  const std::vector<TypedObject>& objects = plan.resolved->request.objects;
  // With no objects the night still gets a row, its eight object fields empty.
  if (objects.empty()) writeText(w, nightFields + ",,,,,,,\r\n");
  for (std::size_t j = 0; j < objects.size(); ++j) {
    const ObjectNight& object = sky.objects[j];
    std::string text = nightFields + csvField(objects[j].name) + "," +
                       number(night.objects[j].windowHours, fractionDecimals) + "," +
                       std::to_string(object.windows.size()) + ",";
    if (const Window* window = longestWindow(object)) {
      const std::size_t k = static_cast<std::size_t>(window - object.windows.data());
      text += instant(window->start) + "," + instant(window->end) + "," + instant(window->best) + "," +
              number(window->bestAirmass, airmassDecimals) + "," +
              number(night.objects[j].moonDistance[k], angleDecimals);
    } else {
      // The longest-window fields (start, end, best, air mass, Moon distance) are left empty when
      // there is none.
      text += ",,,,";
    }
    writeText(w, text + "\r\n");
  }
  return !w.failed;
}

}  // namespace

bool writeSeasonCsv(ResolvedNight& night, OutputWriter& w) {
  writeText(w, "date,dusk,dawn,darkness_hours,moon_illumination,moon_hours_up_in_darkness,object,window_hours,"
               "windows,start,end,best,best_airmass,best_moon_distance\r\n");
  // finishOutput gives the result whether runSeason ran to its end or stopped when writeCsvNight
  // saw the sink fail.
  runSeason(night, &w, writeCsvNight);
  return finishOutput(w);
}

}  // namespace quelmaris::night
