/*
 * Builds the JSON plan of one night at a site. writeNightJson moves the requested stars by proper
 * motion to the night's local midnight, and computeNight works out the sun, moon and objects over
 * the local noon-to-noon window. Then it writes the header, the objects and the rows, in that
 * order; the writer keeps no structure, so each step ends on the separator the next one expects.
 * Rows are local clock readings on a fixed step, filled from sampleSky under the modern model or
 * from calculatorObservation text under the calculator model, which leaves null whatever it does
 * not produce.
 */
#include "night/night_plan.h"

#include <cmath>
#include <utility>
#include <vector>

#include "night/calculator_model.h"
#include "night/decimal_text.h"
#include "night/named_stars.h"
#include "night/night_sky.h"

namespace quelmaris::night {
namespace {

constexpr Seconds secondsPerDay = 86400;

// --- The zone, as the plan asks it -----------------------------------------

int offsetSecondsAt(const TimeZone& zone, Seconds utc) { return offsetAt(zone, utc).utcOffset; }

// The instants in [from, to) at which the offset from UTC changes (a change
// of name alone is no change of the clock).
std::vector<Seconds> offsetChanges(const TimeZone& zone, Seconds from, Seconds to) {
  std::vector<Seconds> changes;
  for (const ZoneTransition& change : transitionsBetween(zone, from, to))
    if (change.before.utcOffset != change.after.utcOffset) changes.push_back(change.instant);
  return changes;
}

// --- Text of times ----------------------------------------------------------

void appendDigits(std::string& text, std::int64_t value, int width) {
  std::string digits = std::to_string(value);
  // Pads with zeros on the left only; a value wider than width is written in full, so year 12345
  // keeps five digits.
  if (static_cast<int>(digits.size()) < width) text.append(width - digits.size(), '0');
  text += digits;
}

// Hours and minutes always, seconds only when the offset has some: -12600 gives "-03:30", 3723
// gives "+01:02:03" and 0 gives "+00:00".
std::string offsetText(int offset) {
  std::string text = offset < 0 ? "-" : "+";
  int magnitude = offset < 0 ? -offset : offset;
  appendDigits(text, magnitude / 3600, 2);
  text += ':';
  appendDigits(text, magnitude / 60 % 60, 2);
  if (magnitude % 60 != 0) {
    text += ':';
    appendDigits(text, magnitude % 60, 2);
  }
  return text;
}

// Reads a seconds count as a clock reading with no offset. Floor division keeps the time of day
// non-negative: -1 is day -1 at 86399 seconds, 23:59:59.
std::string readingText(Seconds reading) {
  CivilDate date = civilFromDays(floorDivide(reading, secondsPerDay));
  Seconds ofDay = floorModulo(reading, secondsPerDay);
  std::string text;
  appendDigits(text, date.year, 4);
  text += '-';
  appendDigits(text, date.month, 2);
  text += '-';
  appendDigits(text, date.day, 2);
  text += 'T';
  appendDigits(text, ofDay / 3600, 2);
  text += ':';
  appendDigits(text, ofDay / 60 % 60, 2);
  text += ':';
  appendDigits(text, ofDay % 60, 2);
  return text;
}

// The offset in force at the instant gives the wall reading and is appended to it, so the two
// passes through a repeated hour differ in their suffix.
std::string localText(const TimeZone& zone, Seconds utc) {
  int offset = offsetSecondsAt(zone, utc);
  return readingText(utc + offset) + offsetText(offset);
}

std::string utcText(Seconds utc) { return readingText(utc) + "Z"; }

// Rounds halves upward: 10.5 becomes 11 and -10.5 becomes -10.
Seconds nearestSecond(Instant t) { return static_cast<Seconds>(std::floor(t + 0.5)); }

std::string dateText(CivilDate date) {
  std::string text;
  appendDigits(text, date.year, 4);
  text += '-';
  appendDigits(text, date.month, 2);
  text += '-';
  appendDigits(text, date.day, 2);
  return text;
}

// --- Writing ---------------------------------------------------------------

// Decimals of each kind of number: below the model's accuracy, and never
// more than the double carries.
constexpr int angleDecimals = 4;
constexpr int hourDecimals = 6;
constexpr int airmassDecimals = 5;
constexpr int transmissivityDecimals = 6;
constexpr int fractionDecimals = 4;
constexpr int raDecimals = 7;
constexpr int placeDecimals = 6;

// Writes only the quoted name and ": "; every caller writes the separators between members itself.
void key(JsonWriter& w, std::string_view name) {
  writeString(w, name);
  writeRaw(w, ": ");
}

// An absent instant is written as null; a present one is rounded to the nearest second and written
// as local time with its offset.
void writeInstant(JsonWriter& w, const TimeZone& zone, std::optional<Instant> t) {
  if (!t) {
    writeRaw(w, "null");
    return;
  }
  writeString(w, localText(zone, nearestSecond(*t)));
}

const char* visibilityText(Visibility state) {
  switch (state) {
    case Visibility::alwaysUp: return "always up";
    case Visibility::neverUp: return "never up";
    // risesAndSets falls through to the shared return below.
    case Visibility::risesAndSets: break;
  }
  return "rises and sets";
}

// Whole UTC seconds with last included, so rowInstants works on [first, last + 1).
struct Span {
  Seconds first = 0, last = 0;  // both included
};

// Row instants: every local clock reading that is a whole multiple of the
// step within its day, from span.first to span.last, in the order of time;
// a reading repeated when the clocks go back appears once for each offset.
std::vector<Seconds> rowInstants(const TimeZone& zone, Span span, int step) {
  std::vector<Seconds> instants;
  // The bounds cut the span at each offset change, so every piece [from, to) is read with a single
  // offset; last + 1 makes span.last itself eligible as a row.
  std::vector<Seconds> bounds = {span.first};
  for (Seconds change : offsetChanges(zone, span.first + 1, span.last + 1)) bounds.push_back(change);
  bounds.push_back(span.last + 1);
  for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
    Seconds from = bounds[i], to = bounds[i + 1];  // [from, to), one offset
    // An empty piece is skipped; a span whose last lies before first gives no rows at all.
    if (from >= to) continue;
    int offset = offsetSecondsAt(zone, from);
    Seconds localFrom = from + offset, localTo = to + offset;
    Seconds day = floorDivide(localFrom, secondsPerDay);
    Seconds ofDay = floorModulo(localFrom, secondsPerDay);
    // Rounds the local time of day up to a multiple of step, which must be positive. With step 900
    // and 01:07:30 (4050 s), index is 5, so the first row is 01:15:00.
    Seconds index = (ofDay + step - 1) / step;
    while (true) {
      Seconds reading = day * secondsPerDay + index * step;
      // Multiples restart at each local midnight, so a step that does not divide a day still
      // begins every day at 00:00: a 7-hour step gives 00, 07, 14, 21, then 00 of the next day.
      if (index * step >= secondsPerDay) {
        ++day;
        index = 0;
        continue;
      }
      if (reading >= localTo) break;
      // Subtracting the piece's offset turns the reading back into UTC. Readings rise within a
      // piece and pieces follow in time, so the instants come out in order.
      instants.push_back(reading - offset);
      ++index;
    }
  }
  return instants;
}

// Opens the document and writes the version, site, zone, date, model, night, sun and moon members.
// It ends on ",\n  " so writeObjects can continue. Under the calculator model the darkness,
// states, events and illumination are null.
void writeHeader(JsonWriter& w, const ResolvedNight& resolved, const NightSky& sky, bool modern) {
  const NightRequest& request = resolved.request;
  const TimeZone& zone = resolved.zone;
  writeRaw(w, "{\n  ");
  key(w, "version");
  writeRaw(w, "{");
  key(w, "program");
  writeString(w, resolved.programVersion);
  writeRaw(w, ", ");
  key(w, "schema");
  writeRaw(w, "1, ");
  key(w, "tzdata");
  if (resolved.tzdataVersion) writeString(w, *resolved.tzdataVersion);
  else writeRaw(w, "null");
  writeRaw(w, "},\n  ");
  key(w, "site");
  writeRaw(w, "{");
  key(w, "latitude");
  writeNumber(w, request.latitude.value, placeDecimals);
  writeRaw(w, ", ");
  key(w, "longitude");
  writeNumber(w, request.longitude.value, placeDecimals);
  writeRaw(w, ", ");
  key(w, "height");
  writeNumber(w, request.height, 3);
  writeRaw(w, "},\n  ");
  key(w, "zone");
  writeString(w, resolved.zoneName);
  writeRaw(w, ",\n  ");
  key(w, "date");
  writeString(w, dateText(resolved.date));
  writeRaw(w, ",\n  ");
  key(w, "model");
  writeString(w, modern ? "modern" : "calculator");
  writeRaw(w, ",\n  ");

  key(w, "night");
  writeRaw(w, "{");
  key(w, "darkness_hours");
  writeNumber(w, modern ? std::optional<double>(sky.darknessHours) : std::nullopt, fractionDecimals);
  writeRaw(w, ", ");
  key(w, "clock_change");
  // Only the first offset change in the search window is reported, even under the calculator
  // model. Its "at" is the change instant read in the old offset: a change from +01:00 to +02:00
  // at 01:00 UTC shows as 02:00:00+01:00.
  Seconds start = static_cast<Seconds>(sky.searchStart), end = static_cast<Seconds>(sky.searchEnd);
  std::vector<Seconds> changes = offsetChanges(zone, start, end);
  if (changes.empty()) {
    writeRaw(w, "null");
  } else {
    // The old offset is read one second before the change instant and the new one at it.
    int before = offsetSecondsAt(zone, changes[0] - 1), after = offsetSecondsAt(zone, changes[0]);
    writeRaw(w, "{");
    key(w, "at");
    writeString(w, readingText(changes[0] + before) + offsetText(before));
    writeRaw(w, ", ");
    key(w, "from");
    writeString(w, offsetText(before));
    writeRaw(w, ", ");
    key(w, "to");
    writeString(w, offsetText(after));
    writeRaw(w, "}");
  }
  writeRaw(w, "},\n  ");

  const SunEvents& sun = sky.sun;
  // Each event is null under the calculator model; last leaves off the separator so the closing
  // brace can follow.
  auto event = [&](std::string_view name, std::optional<Instant> t, bool last = false) {
    key(w, name);
    writeInstant(w, zone, modern ? t : std::nullopt);
    if (!last) writeRaw(w, ", ");
  };
  key(w, "sun");
  writeRaw(w, "{");
  key(w, "state");
  if (modern) writeString(w, visibilityText(sun.state));
  else writeRaw(w, "null");
  writeRaw(w, ", ");
  event("set", sun.set);
  event("civil_dusk", sun.civilDusk);
  event("nautical_dusk", sun.nauticalDusk);
  event("astronomical_dusk", sun.astronomicalDusk);
  event("astronomical_dawn", sun.astronomicalDawn);
  event("nautical_dawn", sun.nauticalDawn);
  event("civil_dawn", sun.civilDawn);
  event("rise", sun.rise, true);
  writeRaw(w, "},\n  ");
  key(w, "moon");
  writeRaw(w, "{");
  event("rise", sky.moon.rise);
  event("set", sky.moon.set);
  key(w, "illumination");
  writeNumber(w, modern ? std::optional<double>(sky.moon.illumination) : std::nullopt, fractionDecimals);
  writeRaw(w, "},\n  ");
}

// sky.objects is indexed by the position of each requested object, so it must hold one entry per
// request object in the same order.
void writeObjects(JsonWriter& w, const ResolvedNight& resolved, const NightSky& sky, bool modern) {
  const std::vector<TypedObject>& objects = resolved.request.objects;
  key(w, "objects");
  // An empty list still ends on the same separator as a full one, so the rows follow correctly.
  if (objects.empty()) {
    writeRaw(w, "[],\n  ");
    return;
  }
  writeRaw(w, "[\n");
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const ObjectNight& o = sky.objects[i];
    writeRaw(w, "    {");
    key(w, "name");
    writeString(w, objects[i].name);
    writeRaw(w, ", ");
    key(w, "ra");
    writeNumber(w, objects[i].ra.value, raDecimals);
    writeRaw(w, ", ");
    key(w, "dec");
    writeNumber(w, objects[i].dec.value, placeDecimals);
    writeRaw(w, ", ");
    key(w, "state");
    if (modern) writeString(w, visibilityText(o.state));
    else writeRaw(w, "null");
    // Each lambda writes the separator before its member, because "state" is always written first.
    auto number = [&](std::string_view name, std::optional<double> value, int decimals) {
      writeRaw(w, ", ");
      key(w, name);
      writeNumber(w, modern ? value : std::nullopt, decimals);
    };
    auto instant = [&](std::string_view name, std::optional<Instant> t) {
      writeRaw(w, ", ");
      key(w, name);
      writeInstant(w, resolved.zone, modern ? t : std::nullopt);
    };
    instant("rise", o.rise);
    number("rise_azimuth", o.riseAzimuth, angleDecimals);
    instant("transit", o.transit);
    number("transit_altitude", o.transitAltitude, angleDecimals);
    instant("set", o.set);
    number("set_azimuth", o.setAzimuth, angleDecimals);
    writeRaw(w, ", ");
    key(w, "windows");
    writeRaw(w, "[");
    // The calculator model writes an empty windows array.
    if (modern) {
      for (std::size_t j = 0; j < o.windows.size(); ++j) {
        const Window& window = o.windows[j];
        if (j > 0) writeRaw(w, ", ");
        writeRaw(w, "{");
        key(w, "start");
        writeInstant(w, resolved.zone, window.start);
        writeRaw(w, ", ");
        key(w, "end");
        writeInstant(w, resolved.zone, window.end);
        writeRaw(w, ", ");
        key(w, "best");
        writeInstant(w, resolved.zone, window.best);
        writeRaw(w, ", ");
        key(w, "best_airmass");
        writeNumber(w, window.bestAirmass, airmassDecimals);
        writeRaw(w, ", ");
        key(w, "best_extinction");
        writeRaw(w, "[");
        for (std::size_t m = 0; m < window.bestExtinction.size(); ++m) {
          if (m > 0) writeRaw(w, ", ");
          writeNumber(w, window.bestExtinction[m], transmissivityDecimals);
        }
        writeRaw(w, "]}");
      }
    }
    writeRaw(w, "]}");
    // Every object but the last gets a trailing comma.
    writeRaw(w, i + 1 < objects.size() ? ",\n" : "\n");
  }
  writeRaw(w, "  ],\n  ");
}

// Samples the sky at the row's instant and continues the row object that the caller opened after
// "local" and "utc"; the leading ", " is needed for that.
void writeModernRow(JsonWriter& w, const NightSky& sky, Instant t) {
  SkySample sample = sampleSky(sky, t);
  writeRaw(w, ", ");
  key(w, "lst");
  writeNumber(w, sample.lst, hourDecimals);
  writeRaw(w, ", ");
  key(w, "sun_altitude");
  writeNumber(w, sample.sunAltitude, angleDecimals);
  writeRaw(w, ", ");
  key(w, "moon_altitude");
  writeNumber(w, sample.moonAltitude, angleDecimals);
  writeRaw(w, ", ");
  key(w, "objects");
  writeRaw(w, "[");
  for (std::size_t i = 0; i < sample.objects.size(); ++i) {
    const ObjectSample& o = sample.objects[i];
    if (i > 0) writeRaw(w, ", ");
    writeRaw(w, "{");
    key(w, "hour_angle");
    writeNumber(w, o.hourAngle, hourDecimals);
    writeRaw(w, ", ");
    key(w, "altitude");
    writeNumber(w, o.altitude, angleDecimals);
    writeRaw(w, ", ");
    key(w, "azimuth");
    writeNumber(w, o.azimuth, angleDecimals);
    writeRaw(w, ", ");
    key(w, "airmass");
    writeNumber(w, o.airmass, airmassDecimals);
    writeRaw(w, ", ");
    key(w, "transmissivity");
    writeRaw(w, "[");
    for (std::size_t m = 0; m < o.transmissivity.size(); ++m) {
      if (m > 0) writeRaw(w, ", ");
      writeNumber(w, o.transmissivity[m], transmissivityDecimals);
    }
    writeRaw(w, "], ");
    key(w, "moon_distance");
    writeNumber(w, o.moonDistance, angleDecimals);
    writeRaw(w, "}");
  }
  writeRaw(w, "]");
}

void writeCalculatorRow(JsonWriter& w, const ResolvedNight& resolved,
                        const CalculatorAnswers& answers, Seconds utc) {
  // The calculator works from the row's local date and its hour, minute and second, with the zone
  // offset passed with its sign flipped.
  int offset = offsetSecondsAt(resolved.zone, utc);
  Seconds reading = utc + offset;
  CivilDate date = civilFromDays(floorDivide(reading, secondsPerDay));
  Seconds ofDay = floorModulo(reading, secondsPerDay);
  writeRaw(w, ", \"lst\": null, \"sun_altitude\": null, \"moon_altitude\": null, ");
  key(w, "objects");
  writeRaw(w, "[");
  const std::vector<TypedObject>& objects = resolved.request.objects;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Each object is worked out from the same answers; the returned fields are already text and
    // are written raw. The fields this model lacks stay null.
    CalculatorFields fields =
        calculatorObservation(answers, objects[i], date, static_cast<int>(ofDay / 3600),
                              static_cast<int>(ofDay / 60 % 60), static_cast<int>(ofDay % 60), -offset);
    if (i > 0) writeRaw(w, ", ");
    writeRaw(w, "{\"hour_angle\": null, ");
    key(w, "altitude");
    writeRaw(w, fields.altitude);
    writeRaw(w, ", ");
    key(w, "azimuth");
    writeRaw(w, fields.azimuth);
    writeRaw(w, ", ");
    key(w, "airmass");
    writeRaw(w, fields.airmass);
    writeRaw(w, ", ");
    key(w, "transmissivity");
    writeRaw(w, "[");
    for (std::size_t m = 0; m < fields.transmissivity.size(); ++m) {
      if (m > 0) writeRaw(w, ", ");
      writeRaw(w, fields.transmissivity[m]);
    }
    writeRaw(w, "], \"moon_distance\": null}");
  }
  writeRaw(w, "]");
}

// The instant whose local reading is the given hour of date, as instantOfLocal resolves it; hour
// 12 bounds the search window and hour 0 of the next date is the night's midnight.
Seconds localNoonOrMidnight(const TimeZone& zone, CivilDate date, int hour) {
  return instantOfLocal(zone, daysFromCivil(date) * secondsPerDay + hour * 3600);
}

}  // namespace

// A reading before local noon belongs to the previous evening's night: 03:00 on the 5th gives the
// 4th, while 12:00 on the 5th gives the 5th.
CivilDate tonight(const TimeZone& zone, Seconds now) {
  Seconds reading = now + offsetSecondsAt(zone, now);
  Seconds day = floorDivide(reading, secondsPerDay);
  if (floorModulo(reading, secondsPerDay) < 12 * 3600) --day;
  return civilFromDays(day);
}

bool writeNightJson(const ResolvedNight& resolved, JsonWriter& w) {
  const NightRequest& request = resolved.request;
  const TimeZone& zone = resolved.zone;
  bool modern = request.model == Model::modern;
  // The search runs from local noon of the date to local noon of the next date, and midnight is
  // the start of that next date.
  CivilDate nextDate = civilFromDays(daysFromCivil(resolved.date) + 1);
  Seconds searchStart = localNoonOrMidnight(zone, resolved.date, 12);
  Seconds searchEnd = localNoonOrMidnight(zone, nextDate, 12);
  Seconds midnight = localNoonOrMidnight(zone, nextDate, 0);

  Site site{request.latitude.value, request.longitude.value, request.height};
  std::vector<Star> stars;
  stars.reserve(request.objects.size());
  // A named star moved by its proper motion from epoch J2000.0 to the
  // night's midnight (Julian years of UTC; J2000.0 is 2000-01-01T12:00).
  double years = (static_cast<double>(midnight) - 946728000.0) / (365.25 * 86400.0);
  for (const TypedObject& object : request.objects) {
    Star star{object.name, object.ra.value, object.dec.value};
    moveByProperMotion(star.ra, star.dec, object.pmRa, object.pmDec, years);
    stars.push_back(std::move(star));
  }
  NightSky sky = computeNight(site, stars, request.constraints, static_cast<Instant>(searchStart),
                              static_cast<Instant>(searchEnd), static_cast<Instant>(midnight),
                              static_cast<Instant>(midnight));

  writeHeader(w, resolved, sky, modern);
  writeObjects(w, resolved, sky, modern);

  // Rows cover sunset to sunrise, rounded inward to whole seconds, only when both exist; without a
  // set or a rise, as on a polar day or night, they cover the whole noon-to-noon window.
  Span span{searchStart, searchEnd};
  if (sky.sun.set && sky.sun.rise)
    span = Span{static_cast<Seconds>(std::ceil(*sky.sun.set)),
                static_cast<Seconds>(std::floor(*sky.sun.rise))};
  std::vector<Seconds> rows = rowInstants(zone, span, request.stepSeconds);
  CalculatorAnswers answers;
  // The calculator answers are worked out once per request, and only for the calculator model.
  if (!modern) answers = calculatorAnswers(request);
  key(w, "rows");
  // With no rows the array stays "[]" and the document closes right after it; otherwise each row
  // is on its own line and the array closes with "  ]".
  writeRaw(w, rows.empty() ? "[]" : "[\n");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    writeRaw(w, "    {");
    key(w, "local");
    writeString(w, localText(zone, rows[i]));
    writeRaw(w, ", ");
    key(w, "utc");
    writeString(w, utcText(rows[i]));
    if (modern) writeModernRow(w, sky, static_cast<Instant>(rows[i]));
    else writeCalculatorRow(w, resolved, answers, rows[i]);
    writeRaw(w, i + 1 < rows.size() ? "},\n" : "}\n");
  }
  writeRaw(w, rows.empty() ? "\n}\n" : "  ]\n}\n");
  return finishJson(w);
}

}  // namespace quelmaris::night
