#include "night/output/tonight_output.h"

#include <cmath>
#include <string>

#include "night/numbers/decimal_text.h"
#include "night/output/csv_output.h"
#include "night/output/text_output.h"
#include "night/output/time_text.h"
#include "night/plan/object_names.h"

namespace quelmaris::night {
namespace {

const char* const weekdayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// A time of the night to the minute, the clock alone between the evening's
// noon and midnight and with its weekday otherwise ("Sat 04:38"), as the
// night's other times are marked, so that no time reads on the wrong day.
// The line keeps to the minute; --object NAME gives the second.
std::string listedClock(const NightPlan& plan, Instant t) {
  // The nearest minute: 30 s on (minutes of the zone's offset whole; an
  // offset with seconds, of a date long past, still counts its minute).
  const LocalTime time = localTime(plan, t + 30);
  const Seconds noon = daysFromCivil(plan.resolved->date) * secondsPerDay + 12 * 3600;
  const Seconds reading = time.reading();
  std::string text = clockText(time, false);
  if (isRepeatedReading(plan.clock, time)) text += " " + abbreviationOf(plan, time);
  if (reading < noon || reading >= noon + secondsPerDay / 2) text = std::string(weekdayNames[weekdayOf(time)]) + " " + text;
  return text;
}

// "22:48-Wed 04:04", "Wed 00:12-04:04": the end's weekday left out where
// the start has just said it.
std::string windowText(const NightPlan& plan, const Window& window) {
  const std::string start = listedClock(plan, window.start), end = listedClock(plan, window.end);
  const bool sameDay = start.size() > 4 && end.size() > 4 && start[3] == ' ' && start.compare(0, 4, end, 0, 4) == 0;
  return start + "-" + (sameDay ? end.substr(4) : end);
}

// Words laid into lines of at most 80 columns, the lines after the first
// indented by `indent` spaces.
void writeWrapped(OutputWriter& w, const std::string& text, std::size_t indent) {
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && textWidth(line) + 1 + textWidth(word) > static_cast<std::size_t>(textColumns)) {
      writeText(w, line + "\n");
      line = std::string(indent, ' ');
    } else if (!line.empty() && line.find_first_not_of(' ') != std::string::npos) {
      line += ' ';
    }
    line += word;
  }
  if (!line.empty()) writeText(w, line + "\n");
}

std::string duration(double hours) {
  const long minutes = static_cast<long>(std::floor(hours * 60 + 0.5));
  return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

// "What is up tonight: 42 of 117 objects of messier and planets have a
// window of at least 1 h 0 min; the first 8, longest first."
std::string listingSummary(const TonightList& list) {
  const ListingRequest& listing = list.resolved.request.listing;
  std::string catalogues;
  for (std::size_t i = 0; i < listing.catalogues.size(); ++i)
    catalogues += (i > 0 ? (i + 1 == listing.catalogues.size() ? " and " : ", ") : "") +
                  std::string(catalogueName(listing.catalogues[i]));
  std::string text = "What is up tonight: " + std::to_string(list.withWindow) + " of " +
                     std::to_string(list.candidates) + " objects of " + catalogues;
  if (!listing.types.empty()) {
    text += " (";
    for (std::size_t i = 0; i < listing.types.size(); ++i) text += (i > 0 ? ", " : "") + listing.types[i];
    text += ")";
  }
  if (listing.brighterThan) text += " of magnitude " + numberText(listing.brighterThan, 2) + " or brighter";
  text += (list.withWindow == 1 ? " has" : " have");
  text += " a window of at least " + duration(listing.minWindowHours) + "; ";
  if (list.listed.size() < list.withWindow) text += "the first " + std::to_string(list.listed.size()) + ", ";
  text += listing.order == ListingOrder::transit ? "in the order of transit" : "longest first";
  return text + ".";
}

// The columns: name, type, magnitude, window, best, air mass, hours.
constexpr std::size_t nameWidth = 14, typeWidth = 17, magnitudeWidth = 5, windowWidth = 15, bestWidth = 9,
                      airmassWidth = 6, hoursWidth = 5;

}  // namespace

bool writeTonightText(const TonightList& list, OutputWriter& w) {
  const NightPlan& plan = list.plan;
  writeTextHeader(plan, w);
  writeWrapped(w, listingSummary(list), 0);
  writeText(w, "\n");
  if (list.listed.empty()) {
    writeText(w, "No object has such a window tonight.\n");
    return finishOutput(w);
  }
  writeText(w, padRight("Name", nameWidth) + " " + padRight("Type", typeWidth) + " " + padLeft("Mag", magnitudeWidth) +
                   "  " + padRight("Window", windowWidth) + "  " + padRight("Best", bestWidth) + " " +
                   padLeft("X", airmassWidth) + " " + padLeft("Hours", hoursWidth) + "\n");
  const std::vector<TypedObject>& objects = list.resolved.request.objects;
  for (std::size_t i = 0; i < list.listed.size(); ++i) {
    const ListedObject& entry = list.listed[i];
    const Window& window = plan.sky.objects[i].windows[entry.window];
    const std::string magnitude = entry.magnitude ? fixedDecimal(*entry.magnitude, 1) : "--";
    writeText(w, padRight(shortName(objects[i].name, nameWidth), nameWidth) + " " +
                     padRight(std::string(listingType(objects[i])), typeWidth) + " " +
                     padLeft(magnitude, magnitudeWidth) + "  " +
                     padRight(windowText(plan, window), windowWidth) +
                     "  " + padRight(listedClock(plan, window.best), bestWidth) + " " +
                     padLeft(fixedDecimal(window.bestAirmass, 3), airmassWidth) + " " +
                     padLeft(fixedDecimal(entry.hours, 2), hoursWidth) + "\n");
  }
  return finishOutput(w);
}

bool writeTonightCsv(const TonightList& list, OutputWriter& w) {
  const NightPlan& plan = list.plan;
  writeText(w, "name,kind,type,magnitude,ra,dec,rise,transit,set,window_start,window_end,best,best_airmass,hours\r\n");
  auto instant = [&](std::optional<Instant> t) { return t ? localText(localTime(plan, *t)) : std::string(); };
  auto number = [](std::optional<double> value, int decimals) {
    return value ? numberText(value, decimals) : std::string();
  };
  const std::vector<TypedObject>& objects = list.resolved.request.objects;
  for (std::size_t i = 0; i < list.listed.size(); ++i) {
    const ListedObject& entry = list.listed[i];
    const ObjectNight& o = plan.sky.objects[i];
    const Window& window = o.windows[entry.window];
    // A body's magnitude to its JSON's places, a catalogue's to its own.
    const int magnitudeDecimals = moves(objects[i]) ? 3 : 2;
    writeText(w, csvField(objects[i].name) + "," + std::string(objectKindName(objects[i].kind)) + "," +
                     csvField(listingType(objects[i])) + "," + number(entry.magnitude, magnitudeDecimals) + "," +
                     numberText(objectRa(plan, i), raDecimals) + "," + numberText(objectDec(plan, i), placeDecimals) +
                     "," + instant(o.rise) + "," + instant(o.transit) + "," + instant(o.set) + "," +
                     instant(window.start) + "," + instant(window.end) + "," + instant(window.best) + "," +
                     numberText(window.bestAirmass, airmassDecimals) + "," + numberText(entry.hours, hourDecimals) +
                     "\r\n");
  }
  return finishOutput(w);
}

}  // namespace quelmaris::night
