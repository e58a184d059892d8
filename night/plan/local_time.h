// The night's clock: the zone's offsets from UTC over the night, found once
// from the zone database, so that every instant the plan holds (events,
// window edges, rows, chart ticks) carries its local reading and offset and
// the outputs only write them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "night/zones/civil_time.h"
#include "night/zones/time_zone.h"

namespace quelmaris::night {

// One offset in force from an instant until the next period's.
struct ClockPeriod {
  Seconds from = 0;  // UTC; the first period also covers what comes before
  int offset = 0;    // seconds east of UTC
  std::string abbreviation;
};

// The periods of the zone's clock that meet [from, to], in order; a change
// of name alone starts a period too.
std::vector<ClockPeriod> clockOf(const TimeZone& zone, Seconds from, Seconds to);

// An instant to the second with the clock's reading of it.
struct LocalTime {
  Seconds utc = 0;
  int offset = 0;          // seconds east of UTC
  std::size_t period = 0;  // index of its ClockPeriod
  Seconds reading() const { return utc + offset; }
};

LocalTime localTimeOf(const std::vector<ClockPeriod>& clock, Seconds utc);

// Whether the clock shows the reading twice (in the hour repeated when it
// goes back), so that it needs its abbreviation to be told apart.
bool isRepeatedReading(const std::vector<ClockPeriod>& clock, const LocalTime& time);

// Whether the clock reads any time of the local day (days since
// 1970-01-01) at all: a zone that moved across the date line skipped one.
bool clockShowsDay(const std::vector<ClockPeriod>& clock, std::int64_t day);
// The same for the zone itself (its clock around that day).
bool zoneShowsDay(const TimeZone& zone, std::int64_t day);

// The local date of the reading, as days since 1970-01-01, and its weekday
// (0 Sunday to 6 Saturday).
std::int64_t localDay(const LocalTime& time);
int weekdayOf(const LocalTime& time);

// Every local reading in [first, last] (UTC instants, both included) that
// is a whole multiple of step (seconds, at most a day) within its local
// day, in the order of time: a reading repeated when the clock goes back
// appears once for each offset, one skipped when it goes forward not at
// all.
std::vector<LocalTime> wholeMultiples(const std::vector<ClockPeriod>& clock, Seconds first,
                                      Seconds last, Seconds step);

}  // namespace quelmaris::night
