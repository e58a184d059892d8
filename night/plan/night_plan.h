// One night's plan: the request resolved to a zone and a date, the night's
// events and windows from the modern model, the instants of its rows, and
// each row's values in the chosen model, ready for any output format.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "night/plan/calculator_model.h"
#include "night/plan/local_time.h"
#include "night/plan/night_sky.h"
#include "night/plan/request.h"
#include "night/zones/civil_time.h"
#include "night/zones/time_zone.h"

namespace quelmaris::night {

struct ResolvedNight {
  NightRequest request;
  std::string zoneName;
  TimeZone zone;
  CivilDate date;  // the evening's date
  std::optional<std::string> tzdataVersion;
  std::string programVersion;
};

// The evening date of the night that holds `now` at a site: today from the
// site's mean solar noon on, yesterday before it.
CivilDate tonight(double longitude, Seconds now);

// The first change of the clock's offset from UTC in the night's span.
struct ClockChange {
  Seconds at = 0;
  int from = 0, to = 0;  // offsets, seconds east of UTC
  std::string fromAbbreviation, toAbbreviation;
};

struct NightPlan {
  const ResolvedNight* resolved = nullptr;
  bool modern = true;
  NightSky sky;
  Seconds searchStart = 0, searchEnd = 0;
  std::optional<ClockChange> clockChange;
  // The zone's clock from a day before the search to a day after it.
  std::vector<ClockPeriod> clock;
  // Every local clock reading that is a whole multiple of the step within
  // its day, from the first at or after sunset to the last at or before
  // sunrise (12:00 to 12:00 when either does not exist), in the order of
  // time; a reading repeated when the clocks go back appears once for
  // each offset.
  std::vector<LocalTime> rows;
  CalculatorAnswers calculator;
  // The instant of the Moon's illuminated fraction and of the named stars'
  // proper motion: 00:00 of the shown clock on the night's second date (the
  // site's midnight where that falls outside the night).
  Seconds almanacInstant = 0;
  // The Moon's illuminated fraction in whole percent, halves up: one
  // rounding for every output.
  int moonPercent = 0;
};

NightPlan planNight(const ResolvedNight& resolved);

// The first object whose body's series does not cover the whole night
// (Pluto's beyond its range), or none.
std::optional<SolarBody> uncoveredBody(const ResolvedNight& resolved);

// An object as the night computes it: a named star moved by its proper
// motion from J2000.0 to the night's almanac instant.
Star nightStar(const NightPlan& plan, const TypedObject& object);

// An instant of the night to the nearest second (halves up), with its
// local reading.
LocalTime localTime(const NightPlan& plan, Instant t);
// Whether the clock reads the time between noon and midnight of the
// evening's date: the times of a night that need no day named.
bool onTheEvening(const NightPlan& plan, const LocalTime& time);
// The abbreviation of the zone's name at that time ("EDT").
const std::string& abbreviationOf(const NightPlan& plan, const LocalTime& time);

// Decimals of each kind of number: below the model's accuracy, and never
// more than a double carries.
inline constexpr int angleDecimals = 4;
inline constexpr int distanceDecimals = 6;  // AU
inline constexpr int ageDecimals = 1;       // days
inline constexpr int hourDecimals = 6;
inline constexpr int airmassDecimals = 5;
inline constexpr int transmissivityDecimals = 6;
inline constexpr int fractionDecimals = 4;
inline constexpr int raDecimals = 7;
inline constexpr int placeDecimals = 6;

// One value of a row: its number where the model gives one, and its JSON
// text ("null", the number to its decimals, or the calculator's printed
// field).
struct RowValue {
  std::optional<double> number;
  std::string json = "null";
  std::string printed;  // the calculator model: the field as it prints it
};

struct RowObject {
  RowValue hourAngle, altitude, azimuth, airmass;
  std::vector<RowValue> transmissivity;  // one per k
  RowValue moonDistance;
  // A moving object's apparent place of date at the row's instant (hours,
  // degrees): the modern model's, or the calculator's as typed; none for a
  // fixed object.
  std::optional<RowValue> raOfDate, decOfDate;
};

struct Row {
  LocalTime time;
  RowValue lst, sunAltitude, moonAltitude;
  std::vector<RowObject> objects;
};

// The row at time, with the objects firstObject.. (at most objectCount of
// them) in row.objects.
Row planRow(const NightPlan& plan, const LocalTime& time, std::size_t firstObject = 0,
            std::size_t objectCount = static_cast<std::size_t>(-1));
// The same into row, whose room is kept from one row to the next: a night
// of many objects then takes the memory for its objects' row once, not
// from the system again at every row.
void planRowInto(const NightPlan& plan, const LocalTime& time, Row& row, std::size_t firstObject = 0,
                 std::size_t objectCount = static_cast<std::size_t>(-1));

// An object's J2000 place in hours and degrees: as typed (a star's as the
// catalogue gives it), or a moving body's astrometric place at the middle
// of the night.
double objectRa(const NightPlan& plan, std::size_t object);
double objectDec(const NightPlan& plan, std::size_t object);

// "rises and sets", "always up", "never up".
const char* visibilityText(Visibility state);

}  // namespace quelmaris::night
