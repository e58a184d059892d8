#include "night/plan/local_time.h"

namespace quelmaris::night {

std::vector<ClockPeriod> clockOf(const TimeZone& zone, Seconds from, Seconds to) {
  ZoneOffset first = offsetAt(zone, from);
  std::vector<ClockPeriod> clock = {ClockPeriod{from, first.utcOffset, first.abbreviation}};
  for (const ZoneTransition& change : transitionsBetween(zone, from + 1, to + 1))
    clock.push_back(ClockPeriod{change.instant, change.after.utcOffset, change.after.abbreviation});
  return clock;
}

LocalTime localTimeOf(const std::vector<ClockPeriod>& clock, Seconds utc) {
  std::size_t period = 0;
  while (period + 1 < clock.size() && clock[period + 1].from <= utc) ++period;
  return LocalTime{utc, clock.empty() ? 0 : clock[period].offset, period};
}

bool isRepeatedReading(const std::vector<ClockPeriod>& clock, const LocalTime& time) {
  const Seconds reading = time.reading();
  for (std::size_t i = 1; i < clock.size(); ++i) {
    const int before = clock[i - 1].offset, after = clock[i].offset;
    if (after < before && reading >= clock[i].from + after && reading < clock[i].from + before) return true;
  }
  return false;
}

bool clockShowsDay(const std::vector<ClockPeriod>& clock, std::int64_t day) {
  const Seconds dayStart = day * secondsPerDay, dayEnd = dayStart + secondsPerDay;
  for (std::size_t i = 0; i < clock.size(); ++i) {
    // The readings of period i: [from + offset, next from + offset); the
    // first and last periods reach as far as the clock was asked for.
    const Seconds first = i == 0 ? dayStart - secondsPerDay : clock[i].from + clock[i].offset;
    const Seconds last = i + 1 < clock.size() ? clock[i + 1].from + clock[i].offset : dayEnd + secondsPerDay;
    if (first < dayEnd && last > dayStart) return true;
  }
  return false;
}

bool zoneShowsDay(const TimeZone& zone, std::int64_t day) {
  return clockShowsDay(clockOf(zone, (day - 2) * secondsPerDay, (day + 3) * secondsPerDay), day);
}

std::int64_t localDay(const LocalTime& time) { return floorDivide(time.reading(), secondsPerDay); }

int weekdayOf(const LocalTime& time) { return weekdayFromDays(localDay(time)); }

std::vector<LocalTime> wholeMultiples(const std::vector<ClockPeriod>& clock, Seconds first,
                                      Seconds last, Seconds step) {
  std::vector<LocalTime> times;
  if (clock.empty() || step <= 0 || last < first) return times;
  // Spans of one offset: [from, to) in UTC.
  Seconds from = first;
  LocalTime start = localTimeOf(clock, first);
  for (std::size_t period = start.period; from <= last; ++period) {
    const int offset = clock[period].offset;
    std::size_t next = period + 1;
    while (next < clock.size() && clock[next].offset == offset) ++next;  // a change of name alone
    Seconds to = next < clock.size() && clock[next].from <= last ? clock[next].from : last + 1;
    Seconds localFrom = from + offset, localTo = to + offset;
    Seconds day = floorDivide(localFrom, secondsPerDay);
    Seconds index = (floorModulo(localFrom, secondsPerDay) + step - 1) / step;
    while (true) {
      if (index * step >= secondsPerDay) {
        ++day;
        index = 0;
        continue;
      }
      Seconds reading = day * secondsPerDay + index * step;
      if (reading >= localTo) break;
      times.push_back(localTimeOf(clock, reading - offset));
      ++index;
    }
    from = to;
    period = next - 1;
  }
  return times;
}

}  // namespace quelmaris::night
