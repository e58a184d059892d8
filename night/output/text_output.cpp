#include "night/output/text_output.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "night/numbers/decimal_text.h"
#include "night/output/time_text.h"

namespace quelmaris::night {
namespace {

// --- Pieces of text ---------------------------------------------------------

// The first `width` characters of UTF-8 text, never cutting a character.
std::string cut(std::string_view text, std::size_t width) {
  std::size_t count = 0, i = 0;
  for (; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xc0) == 0x80) continue;
    if (count == width) break;
    ++count;
  }
  return std::string(text.substr(0, i));
}

std::string fixed(double value, int decimals) { return fixedDecimal(value, decimals); }

const char* const weekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                                "Saturday"};

// A local clock reading with the zone's abbreviation when the clock shows
// it twice ("01:42:26 EST" in the repeated hour).
std::string clockReading(const NightPlan& plan, const LocalTime& time, bool withSeconds) {
  std::string text = clockText(time, withSeconds);
  if (isRepeatedReading(plan.clock, time)) text += " " + abbreviationOf(plan, time);
  return text;
}

// An event's local time to the second, with its weekday's first three
// letters when the clock does not read it between noon and midnight of the
// evening's date ("20:49:18", "Wed 06:02:50"), or "--".
std::string eventClock(const NightPlan& plan, std::optional<Instant> t) {
  if (!t) return "--";
  LocalTime time = localTime(plan, *t);
  std::string text = clockReading(plan, time, true);
  if (!onTheEvening(plan, time)) text = std::string(weekdays[weekdayOf(time)], 3) + " " + text;
  return text;
}

struct Event {
  std::string_view name;
  std::optional<Instant> t;
};

// "sets 20:49:18, rises Wed 06:02:50": the events in the order they happen
// (as given when one of them does not happen).
std::string eventList(const NightPlan& plan, std::vector<Event> events) {
  bool all = std::all_of(events.begin(), events.end(), [](const Event& e) { return e.t.has_value(); });
  if (all) std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return *a.t < *b.t; });
  std::string text;
  for (const Event& e : events) text += (text.empty() ? "" : ", ") + std::string(e.name) + " " + eventClock(plan, e.t);
  return text;
}

std::string duration(double hours) {
  long minutes = static_cast<long>(std::floor(hours * 60 + 0.5));
  return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

std::string zoneState(const NightPlan& plan, Seconds at) {
  LocalTime time = localTimeOf(plan.clock, at);
  return abbreviationOf(plan, time) + " (UTC" + offsetText(time.offset) + ")";
}

void line(OutputWriter& w, std::string_view text) {
  writeText(w, text);
  writeText(w, "\n");
}

// --- The header, the Sun and the Moon ---------------------------------------

void writeHeader(OutputWriter& w, const NightPlan& plan) {
  const ResolvedNight& resolved = *plan.resolved;
  const NightRequest& request = resolved.request;
  line(w, "quelmaris-night " + resolved.programVersion + ", the night of " +
              weekdays[weekdayFromDays(daysFromCivil(resolved.date))] + " " + dateText(resolved.date) +
              (plan.modern ? "" : " (the calculator's model)"));
  double latitude = request.latitude.value, longitude = request.longitude.value;
  line(w, "Site  " + fixed(std::fabs(latitude), 4) + (std::signbit(latitude) ? " S, " : " N, ") +
              fixed(std::fabs(longitude), 4) + (std::signbit(longitude) ? " W" : " E") +
              (request.height != 0 ? ", " + fixed(request.height, 0) + " m" : ""));
  std::string zoneLine = "Zone  " + resolved.zoneName + ": " + zoneState(plan, plan.searchStart);
  if (plan.clockChange) {
    // The moment of the change as the clock reads it just before, on its
    // own line when the zone's line would be too long.
    const ClockChange& change = *plan.clockChange;
    LocalTime before{change.at, change.from, 0};
    std::string when = readingText(before.reading()).substr(11, 5);
    if (!onTheEvening(plan, before)) when = std::string(weekdays[weekdayOf(before)], 3) + " " + when;
    std::string until = "until " + when + ", then " + zoneState(plan, change.at);
    if (textWidth(zoneLine) + 1 + textWidth(until) <= static_cast<std::size_t>(textColumns)) {
      zoneLine += " " + until;
    } else {
      line(w, zoneLine);
      zoneLine = "      " + until;
    }
  }
  line(w, zoneLine);
  line(w, "");
}

void writeSunAndMoon(OutputWriter& w, const NightPlan& plan) {
  const NightSky& sky = plan.sky;
  const SunEvents& sun = sky.sun;
  if (!plan.modern) return;
  switch (sun.state) {
    case Visibility::alwaysUp: line(w, "Sun   polar day: the Sun does not set tonight"); break;
    case Visibility::neverUp: line(w, "Sun   polar night: the Sun does not rise today"); break;
    case Visibility::risesAndSets:
      line(w, "Sun   " + eventList(plan, {{"sets", sun.set}, {"rises", sun.rise}}));
      break;
  }
  line(w, "      dusk: civil " + eventClock(plan, sun.civilDusk) + ", nautical " +
              eventClock(plan, sun.nauticalDusk) + ", astronomical " +
              eventClock(plan, sun.astronomicalDusk));
  line(w, "      dawn: astronomical " + eventClock(plan, sun.astronomicalDawn) + ", nautical " +
              eventClock(plan, sun.nauticalDawn) + ", civil " + eventClock(plan, sun.civilDawn));
  std::string name = twilightOf(plan.resolved->request.constraints.darkness).name;
  if (sky.darknessHours > 0)
    line(w, "      " + name + " darkness " + duration(sky.darknessHours));
  else
    line(w, "      no " + name + " darkness tonight");
  line(w, "Moon  " + eventList(plan, {{"rises", sky.moon.rise}, {"sets", sky.moon.set}}) + ", " +
              std::to_string(plan.moonPercent) + "% illuminated");
  line(w, "");
}

// --- The objects -------------------------------------------------------------

// "  galaxy, magnitude 4.36, 177.83 x 69.66 arcmin; NGC 224, Andromeda
// Galaxy": a deep-sky object's type, magnitude and size where the catalogue
// has them (to its places), then its NGC or IC designation when the name
// shown is its Messier number, and its common names. A line too long for
// the text's width is broken after the size, the names going on a line of
// their own, so that a name is cut only when it alone is too long.
void writeDeepSky(OutputWriter& w, const DeepSkyObject& o) {
  std::string text = "  " + std::string(o.type);
  if (o.magnitude) text += ", magnitude " + numberText(o.magnitude, 2);
  if (o.majorArcmin) {
    text += ", " + numberText(o.majorArcmin, 2);
    if (o.minorArcmin) text += " x " + numberText(o.minorArcmin, 2);
    text += " arcmin";
  }
  std::string names = o.messier != 0 && o.designation.substr(0, 2) != "M " ? std::string(o.designation) : "";
  for (std::string_view name : o.commonNames) names += (names.empty() ? "" : ", ") + std::string(name);
  if (names.empty()) {
    line(w, shortName(text, textColumns));
  } else if (textWidth(text) + 2 + textWidth(names) <= textColumns) {
    line(w, text + "; " + names);
  } else {
    line(w, shortName(text + ";", textColumns));
    line(w, shortName("  " + names, textColumns));
  }
}

// A comet's or minor planet's kind and elements: their epoch and how far
// it is from the night, for two-body motion is only as good as that; a
// warning where a minor planet's elements are more than 60 days away.
void writeElements(OutputWriter& w, const SmallBodyElements& elements, const ObjectNight& o) {
  const bool comet = elements.kind == SmallBodyKind::comet;
  std::string epoch = julianDateText(elements.epoch);
  if (epoch.substr(10) == "T00:00:00") epoch.resize(10);
  else epoch[10] = ' ';
  std::string text = std::string("  ") + (comet ? "comet" : "minor planet") + ", elements of " + epoch + " TT";
  if (o.elementsAgeDays) {
    const double age = *o.elementsAgeDays;
    text += ", " + fixed(age < 0 ? -age : age, 1) + (age < 0 ? " days after" : " days before") + " the night";
  }
  line(w, text);
  if (!comet && o.elementsAgeDays && (*o.elementsAgeDays > 60 || *o.elementsAgeDays < -60))
    line(w, "  warning: elements more than 60 days from the night; the planets' pulls since are not modelled");
}

void writeObject(OutputWriter& w, const NightPlan& plan, std::size_t i) {
  const ResolvedNight& resolved = *plan.resolved;
  const TypedObject& typed = resolved.request.objects[i];
  line(w, shortName(typed.name, textColumns));
  if (typed.deepSky != nullptr) writeDeepSky(w, *typed.deepSky);
  const ObjectNight& o = plan.sky.objects[i];
  // A moving body's place is its astrometric one at the middle of the night.
  std::string place = "  RA " + sexagesimalText(objectRa(plan, i), 2, false, 24) + ", Dec " +
                      sexagesimalText(objectDec(plan, i), 1, true) +
                      (o.ra ? " (J2000, at " + eventClock(plan, plan.sky.middle) + ")" : " (J2000)");
  if (!plan.modern) {
    line(w, place);
    line(w, "");
    return;
  }
  if (typed.elements) writeElements(w, *typed.elements, o);
  line(w, place + ", " + visibilityText(o.state));
  if (o.physics) {
    const BodyPhysics& p = *o.physics;
    const std::string magnitude = "  magnitude " + (p.magnitude ? fixed(*p.magnitude, 2) : std::string("--")) + ", ";
    if (typed.elements) {
      line(w, magnitude + fixed(p.sunDistanceAu, 3) + " AU from the Sun, " + fixed(p.distanceAu, 3) +
                  " AU from the Earth, elongation " + fixed(p.elongationDegrees, 1) + " deg");
    } else {
      line(w, magnitude + fixed(p.illuminatedFraction * 100, 1) + "% illuminated, diameter " +
                  fixed(p.diameterArcsec.value_or(0), 1) + "\", elongation " + fixed(p.elongationDegrees, 1) + " deg");
    }
  }
  // Rising, transit and setting in the order they happen.
  struct ObjectEvent {
    Instant t;
    std::string text;
  };
  std::vector<ObjectEvent> events;
  if (o.rise)
    events.push_back({*o.rise, "  rises    " + eventClock(plan, o.rise) + "  azimuth  " + padLeft(fixed(*o.riseAzimuth, 1), 5)});
  if (o.transit)
    events.push_back({*o.transit, "  transit  " + eventClock(plan, o.transit) + "  altitude " +
                                      padLeft(fixed(*o.transitAltitude, 1), 5)});
  if (o.set)
    events.push_back({*o.set, "  sets     " + eventClock(plan, o.set) + "  azimuth  " + padLeft(fixed(*o.setAzimuth, 1), 5)});
  std::stable_sort(events.begin(), events.end(), [](const ObjectEvent& a, const ObjectEvent& b) { return a.t < b.t; });
  for (const ObjectEvent& e : events) line(w, e.text);
  if (o.windows.empty()) line(w, "  no window tonight");
  const std::vector<std::string>& kFields = resolved.request.kFields;
  for (const Window& window : o.windows) {
    line(w, "  window   " + eventClock(plan, window.start) + " to " + eventClock(plan, window.end) +
                ", best " + eventClock(plan, window.best) + ", air mass " + fixed(window.bestAirmass, 3));
    for (std::size_t k = 0; k < window.bestExtinction.size(); ++k) {
      double extinction = window.bestExtinction[k];
      line(w, "           k " + kFields[k] + ": A " + fixed(window.bestTransmissivity[k], 4) + ", " +
                  fixed(extinction, 3) + " mag beyond the zenith");
    }
  }
  line(w, "");
}

// --- The table ---------------------------------------------------------------

enum class Field { hourAngle, altitude, azimuth, airmass, transmissivity, moonDistance };

struct Column {
  std::size_t object = 0;
  Field field = Field::altitude;
  std::size_t k = 0;
  std::string header;
  std::size_t width = 0;
};

std::string clockOfHours(double hours, bool sign) {
  long minutes = static_cast<long>(std::floor(std::fabs(hours) * 60 + 0.5));
  if (!sign) minutes %= 24 * 60;
  std::string m = std::to_string(minutes % 60);
  std::string h = std::to_string(minutes / 60);
  std::string text = sign ? (hours < 0 && minutes > 0 ? "-" : "+") : (h.size() < 2 ? "0" : "");
  return text + h + ":" + (m.size() < 2 ? "0" : "") + m;
}

std::string cell(const RowValue& v, Field field, bool modern) {
  // The calculator's numbers in their JSON form ("0.9859728"), its infinity
  // as it prints it.
  if (!modern) return v.json != "null" ? v.json : v.printed.empty() ? "--" : v.printed;
  if (!v.number) return "--";
  switch (field) {
    case Field::hourAngle: return clockOfHours(*v.number, true);
    case Field::airmass: return fixed(*v.number, 2);
    case Field::transmissivity: return fixed(*v.number, 3);
    default: return fixed(*v.number, 1);
  }
}

std::string objectCell(const RowObject& o, const Column& c, bool modern) {
  switch (c.field) {
    case Field::hourAngle: return cell(o.hourAngle, c.field, modern);
    case Field::altitude: return cell(o.altitude, c.field, modern);
    case Field::azimuth: return cell(o.azimuth, c.field, modern);
    case Field::airmass: return cell(o.airmass, c.field, modern);
    case Field::transmissivity: return cell(o.transmissivity[c.k], c.field, modern);
    case Field::moonDistance: return cell(o.moonDistance, c.field, modern);
  }
  return "--";
}

// The table's times to the second where the step is not a whole number of
// minutes, so that no two rows read the same.
bool tableSeconds(const NightPlan& plan) { return plan.resolved->request.stepSeconds % 60 != 0; }

// The local time column: "21:00", wider on a night whose rows pass through
// a repeated hour, whose readings carry the zone's abbreviation there.
std::size_t localColumnWidth(const NightPlan& plan) {
  std::size_t width = 5;
  for (const LocalTime& time : plan.rows)
    width = std::max(width, textWidth(clockReading(plan, time, tableSeconds(plan))));
  return width;
}

std::vector<Column> objectColumns(const NightPlan& plan, std::size_t object) {
  const std::vector<std::string>& kFields = plan.resolved->request.kFields;
  // The calculator's fields are printed as it prints them: up to twelve
  // characters ("-1.234568E-2").
  std::size_t wide = plan.modern ? 6 : 13;
  std::vector<Column> columns;
  if (plan.modern) columns.push_back({object, Field::hourAngle, 0, "HA", 7});
  // The calculator's own names for its columns.
  columns.push_back({object, Field::altitude, 0, plan.modern ? "Alt" : "ELEV", wide});
  columns.push_back({object, Field::azimuth, 0, plan.modern ? "Az" : "AZM", wide + (plan.modern ? 1 : 0)});
  columns.push_back({object, Field::airmass, 0, plan.modern ? "X" : "Airmass", wide});
  for (std::size_t k = 0; k < kFields.size(); ++k)
    // The calculator's infinite transmissivity is thirteen characters
    // ("9.999999E+998").
    columns.push_back({object, Field::transmissivity, k, "A" + cut(kFields[k], wide - 2), wide + (plan.modern ? 0 : 1)});
  if (plan.modern) columns.push_back({object, Field::moonDistance, 0, "MoonD", 7});
  return columns;
}

void writeTable(OutputWriter& w, const NightPlan& plan, const std::vector<Column>& columns) {
  const std::vector<TypedObject>& objects = plan.resolved->request.objects;
  bool modern = plan.modern;
  std::size_t first = columns.empty() ? 0 : columns.front().object;
  std::size_t count = columns.empty() ? 0 : columns.back().object - first + 1;

  const std::size_t localWidth = localColumnWidth(plan);
  const std::size_t utWidth = tableSeconds(plan) ? 8 : 5;
  std::string fixedHeader = padRight("Local", localWidth + 2) + padRight("UT", utWidth + 2) +
                            (modern ? padRight("LST", 5) + padLeft("Sun", 7) + padLeft("Moon", 7) : "");
  std::string names(fixedHeader.size(), ' '), headers = fixedHeader;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const Column& c = columns[i];
    if (i == 0 || columns[i - 1].object != c.object) {
      std::size_t span = 0;
      for (std::size_t j = i; j < columns.size() && columns[j].object == c.object; ++j) span += columns[j].width;
      std::string label = shortName(objects[c.object].name, span - 2);
      names = padRight(names, textWidth(headers)) + "  " + label;
    }
    headers += padLeft(c.header, c.width);
  }
  line(w, names);
  line(w, headers);
  Row row;  // one row's room for every row
  for (const LocalTime& time : plan.rows) {
    planRowInto(plan, time, row, first, count);
    std::string text = padRight(clockReading(plan, time, tableSeconds(plan)), localWidth) + "  " +
                       utcText(time.utc).substr(11, utWidth);
    if (modern) {
      text += "  " + clockOfHours(*row.lst.number, false) + padLeft(cell(row.sunAltitude, Field::altitude, true), 7) +
              padLeft(cell(row.moonAltitude, Field::altitude, true), 7);
    }
    for (const Column& c : columns) text += padLeft(objectCell(row.objects[c.object - first], c, modern), c.width);
    line(w, text);
  }
  line(w, "");
}

void writeTables(OutputWriter& w, const NightPlan& plan) {
  if (plan.rows.empty()) return;
  std::size_t fixedWidth = (plan.modern ? 33 : 12) + localColumnWidth(plan) - 5 + (tableSeconds(plan) ? 3 : 0);
  if (plan.modern) {
    line(w, "Local time, UT, sidereal time, the Sun's and Moon's altitudes; for each");
    line(w, "object its hour angle, altitude, azimuth, air mass X, A for each k and");
    line(w, "distance from the Moon (MoonD).");
  } else {
    line(w, "Local time, UT; for each object ELEV, AZM, Airmass and A for each k, as the");
    line(w, "calculator prints them for that date, local time and UT offset.");
  }
  line(w, "");
  std::size_t objectCount = plan.resolved->request.objects.size();
  std::vector<Column> table;
  std::size_t width = fixedWidth;
  bool wroteOne = false;
  std::size_t room = static_cast<std::size_t>(textColumns) - fixedWidth;
  auto flush = [&] {
    writeTable(w, plan, table);
    wroteOne = true;
    table.clear();
    width = fixedWidth;
  };
  for (std::size_t i = 0; i < objectCount; ++i) {
    std::vector<Column> group = objectColumns(plan, i);
    std::size_t groupWidth = 0;
    for (const Column& c : group) groupWidth += c.width;
    // An object's columns stay together in one table, unless they are too
    // many for any table.
    if (!table.empty() && width + groupWidth > fixedWidth + room && groupWidth <= room) flush();
    for (const Column& c : group) {
      if (!table.empty() && width + c.width > fixedWidth + room) flush();
      table.push_back(c);
      width += c.width;
    }
  }
  if (!table.empty() || !wroteOne) writeTable(w, plan, table);
}

}  // namespace

std::string padLeft(std::string text, std::size_t width) {
  std::size_t used = textWidth(text);
  return used >= width ? text : std::string(width - used, ' ') + text;
}

std::string padRight(std::string text, std::size_t width) {
  std::size_t used = textWidth(text);
  return used >= width ? text : text + std::string(width - used, ' ');
}

std::string shortName(std::string_view name, std::size_t width) {
  if (textWidth(name) <= width) return std::string(name);
  return width <= 3 ? cut(name, width) : cut(name, width - 3) + "...";
}

std::size_t textWidth(std::string_view text) {
  std::size_t count = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) ++count;
  return count;
}

void writeTextHeader(const NightPlan& plan, OutputWriter& w) {
  writeHeader(w, plan);
  writeSunAndMoon(w, plan);
}

bool writeNightText(const NightPlan& plan, OutputWriter& w) {
  writeTextHeader(plan, w);
  for (std::size_t i = 0; i < plan.resolved->request.objects.size(); ++i) writeObject(w, plan, i);
  writeTables(w, plan);
  return finishOutput(w);
}

}  // namespace quelmaris::night
