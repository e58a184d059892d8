#include "night/plan/night_plan.h"

#include "night/plan/object_names.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "night/catalogues/named_stars.h"
#include "night/numbers/decimal_text.h"
#include "night/sky/delta_t.h"

namespace quelmaris::night {
namespace {


// The changes in [from, to) of the offset from UTC (a change of name alone
// is no change of the clock).
std::vector<ZoneTransition> offsetChanges(const TimeZone& zone, Seconds from, Seconds to) {
  std::vector<ZoneTransition> changes;
  for (const ZoneTransition& change : transitionsBetween(zone, from, to))
    if (change.before.utcOffset != change.after.utcOffset) changes.push_back(change);
  return changes;
}

Seconds localInstant(const TimeZone& zone, CivilDate date, int hour) {
  return instantOfLocal(zone, daysFromCivil(date) * secondsPerDay + hour * 3600);
}

RowValue value(std::optional<double> number, int decimals) {
  RowValue v;
  v.number = number;
  v.json = numberText(number, decimals);
  return v;
}

// The calculator's printed field: its JSON number and its text as printed.
RowValue printed(PrintedField field) {
  RowValue v;
  v.json = std::move(field.json);
  v.printed = std::move(field.printed);
  return v;
}

}  // namespace

Seconds meanSolarOffset(double longitude) { return static_cast<Seconds>(std::floor(longitude * 240 + 0.5)); }

CivilDate tonight(double longitude, Seconds now) {
  Seconds reading = now + meanSolarOffset(longitude);
  Seconds day = floorDivide(reading, secondsPerDay);
  if (floorModulo(reading, secondsPerDay) < 12 * 3600) --day;
  return civilFromDays(day);
}

std::optional<SolarBody> uncoveredBody(const ResolvedNight& resolved) {
  const Seconds start = daysFromCivil(resolved.date) * secondsPerDay + 12 * 3600 -
                        meanSolarOffset(resolved.request.longitude.value);
  const Seconds end = start + secondsPerDay;
  for (const TypedObject& object : resolved.request.objects) {
    if (!object.body) continue;
    if (!bodyCovers(*object.body, centuriesTtFromJ2000(static_cast<double>(start))) ||
        !bodyCovers(*object.body, centuriesTtFromJ2000(static_cast<double>(end))))
      return object.body;
  }
  return std::nullopt;
}

NightPlan planNight(const ResolvedNight& resolved) {
  const NightRequest& request = resolved.request;
  const TimeZone& zone = resolved.zone;
  NightPlan plan;
  plan.resolved = &resolved;
  plan.modern = request.model == Model::modern;
  CivilDate nextDate = civilFromDays(daysFromCivil(resolved.date) + 1);
  // The site's night, whatever clock shows it: from noon to noon of the
  // site's mean solar time.
  const Seconds siteOffset = meanSolarOffset(request.longitude.value);
  plan.searchStart = daysFromCivil(resolved.date) * secondsPerDay + 12 * 3600 - siteOffset;
  plan.searchEnd = plan.searchStart + secondsPerDay;
  const Seconds siteMidnight = plan.searchStart + secondsPerDay / 2;
  // The Moon's phase and the stars' proper motion are taken at 00:00 of the
  // shown clock on the night's second date, the instant the night's
  // almanac is dated; where the clock is so far from the site's time that
  // this falls outside the night, at the site's midnight.
  Seconds midnight = localInstant(zone, nextDate, 0);
  if (midnight < plan.searchStart || midnight >= plan.searchEnd) midnight = siteMidnight;

  plan.almanacInstant = midnight;
  Site site{request.latitude.value, request.longitude.value, request.height};
  std::vector<Star> stars;
  stars.reserve(request.objects.size());
  for (const TypedObject& object : request.objects) stars.push_back(nightStar(plan, object));
  plan.sky = computeNight(site, stars, request.constraints, static_cast<Instant>(plan.searchStart),
                          static_cast<Instant>(plan.searchEnd), static_cast<Instant>(siteMidnight),
                          static_cast<Instant>(midnight));

  std::vector<ZoneTransition> changes = offsetChanges(zone, plan.searchStart, plan.searchEnd);
  if (!changes.empty()) {
    const ZoneTransition& change = changes.front();
    plan.clockChange = ClockChange{change.instant, change.before.utcOffset, change.after.utcOffset,
                                   change.before.abbreviation, change.after.abbreviation};
  }

  plan.clock = clockOf(zone, plan.searchStart - secondsPerDay, plan.searchEnd + secondsPerDay);
  Seconds first = plan.searchStart, last = plan.searchEnd;
  if (plan.sky.sun.set && plan.sky.sun.rise) {
    first = static_cast<Seconds>(std::ceil(*plan.sky.sun.set));
    last = static_cast<Seconds>(std::floor(*plan.sky.sun.rise));
  }
  plan.rows = wholeMultiples(plan.clock, first, last, request.stepSeconds);
  plan.moonPercent = static_cast<int>(std::floor(plan.sky.moon.illumination * 100 + 0.5));
  if (!plan.modern) plan.calculator = calculatorAnswers(request);
  return plan;
}

Star nightStar(const NightPlan& plan, const TypedObject& object) {
  Star star{object.name, object.ra.value, object.dec.value, object.body, std::nullopt};
  if (object.elements) star.smallBody = smallBodyOf(*object.elements);
  // A named star moved by its proper motion from epoch J2000.0 to the
  // night's midnight (Julian years of UTC; J2000.0 is 2000-01-01T12:00).
  if (!moves(object)) {
    const double years = (static_cast<double>(plan.almanacInstant) - j2000Instant) / (365.25 * 86400.0);
    moveByProperMotion(star.ra, star.dec, object.pmRa, object.pmDec, years);
  }
  return star;
}

LocalTime localTime(const NightPlan& plan, Instant t) {
  return localTimeOf(plan.clock, static_cast<Seconds>(std::floor(t + 0.5)));
}

bool onTheEvening(const NightPlan& plan, const LocalTime& time) {
  const Seconds noon = daysFromCivil(plan.resolved->date) * secondsPerDay + 12 * 3600;
  const Seconds reading = time.reading();
  return reading >= noon && reading < noon + 12 * 3600;
}

const std::string& abbreviationOf(const NightPlan& plan, const LocalTime& time) {
  return plan.clock[time.period].abbreviation;
}

Row planRow(const NightPlan& plan, const LocalTime& time, std::size_t firstObject, std::size_t objectCount) {
  Row row;
  planRowInto(plan, time, row, firstObject, objectCount);
  return row;
}

void planRowInto(const NightPlan& plan, const LocalTime& time, Row& row, std::size_t firstObject,
                 std::size_t objectCount) {
  const ResolvedNight& resolved = *plan.resolved;
  const Seconds utc = time.utc;
  row.time = time;
  row.objects.clear();
  if (plan.modern) {
    std::size_t end = resolved.request.objects.size();
    if (firstObject > end) firstObject = end;
    if (objectCount < end - firstObject) end = firstObject + objectCount;
    // The objects sampled a few hundred at a time, so that the samples stay
    // small beside the row.
    constexpr std::size_t piece = 256;
    std::size_t from = firstObject;
    do {
      const std::size_t count = std::min(piece, end - from);
      const SkySample sample = sampleSky(plan.sky, static_cast<Instant>(utc), from, count);
      if (from == firstObject) {
        row.lst = value(sample.lst, hourDecimals);
        row.sunAltitude = value(sample.sunAltitude, angleDecimals);
        row.moonAltitude = value(sample.moonAltitude, angleDecimals);
      }
      for (const ObjectSample& o : sample.objects) {
        RowObject& object = row.objects.emplace_back();
        object.hourAngle = value(o.hourAngle, hourDecimals);
        object.altitude = value(o.altitude, angleDecimals);
        object.azimuth = value(o.azimuth, angleDecimals);
        object.airmass = value(o.airmass, airmassDecimals);
        for (const std::optional<double>& a : o.transmissivity)
          object.transmissivity.push_back(value(a, transmissivityDecimals));
        object.moonDistance = value(o.moonDistance, angleDecimals);
        if (o.raOfDate) object.raOfDate = value(o.raOfDate, raDecimals);
        if (o.decOfDate) object.decOfDate = value(o.decOfDate, placeDecimals);
      }
      from += count;
    } while (from < end);
    return;
  }
  int offset = time.offset;
  Seconds reading = time.reading();
  CivilDate date = civilFromDays(floorDivide(reading, secondsPerDay));
  Seconds ofDay = floorModulo(reading, secondsPerDay);
  const std::vector<TypedObject>& objects = resolved.request.objects;
  std::size_t end = objects.size();
  if (firstObject > end) firstObject = end;
  if (objectCount < end - firstObject) end = firstObject + objectCount;
  for (std::size_t i = firstObject; i < end; ++i) {
    TypedObject typed = objects[i];
    std::optional<double> raOfDate, decOfDate;
    if (moves(typed)) {
      // A moving body: its apparent place of date at this instant, typed as
      // an almanac gives it.
      ObjectSample place = sampleSky(plan.sky, static_cast<Instant>(utc), i, 1).objects[0];
      typed = almanacPlace(typed, *place.raOfDate, *place.decOfDate);
      raOfDate = typed.ra.value;
      decOfDate = typed.dec.value;
    }
    CalculatorFields fields = calculatorObservation(
        plan.calculator, typed, date, static_cast<int>(ofDay / 3600),
        static_cast<int>(ofDay / 60 % 60), static_cast<int>(ofDay % 60), -offset);
    RowObject object;
    object.altitude = printed(fields.altitude);
    object.azimuth = printed(fields.azimuth);
    object.airmass = printed(fields.airmass);
    for (PrintedField& a : fields.transmissivity) object.transmissivity.push_back(printed(std::move(a)));
    if (raOfDate) object.raOfDate = value(raOfDate, raDecimals);
    if (decOfDate) object.decOfDate = value(decOfDate, placeDecimals);
    row.objects.push_back(std::move(object));
  }
}

double objectRa(const NightPlan& plan, std::size_t object) {
  const std::optional<double>& ra = plan.sky.objects[object].ra;
  return ra ? *ra : plan.resolved->request.objects[object].ra.value;
}

double objectDec(const NightPlan& plan, std::size_t object) {
  const std::optional<double>& dec = plan.sky.objects[object].dec;
  return dec ? *dec : plan.resolved->request.objects[object].dec.value;
}

const char* visibilityText(Visibility state) {
  switch (state) {
    case Visibility::alwaysUp: return "always up";
    case Visibility::neverUp: return "never up";
    case Visibility::risesAndSets: break;
  }
  return "rises and sets";
}

}  // namespace quelmaris::night
