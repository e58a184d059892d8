// Calendar dates and instants in whole seconds, proleptic Gregorian, with no
// leap seconds: the time scale of the zone database and of UTC as the
// planner uses it.
#pragma once

#include <cstdint>

namespace quelmaris::night {

// Seconds of UTC since 1970-01-01T00:00:00Z (an instant), or seconds of a
// local clock counted the same way from its own 1970-01-01 00:00 (a local
// reading).
using Seconds = std::int64_t;
inline constexpr Seconds secondsPerDay = 86400;

struct CivilDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
};

// Days from 1970-01-01 to date (negative before it).
std::int64_t daysFromCivil(CivilDate date);
CivilDate civilFromDays(std::int64_t days);
// 0 = Sunday .. 6 = Saturday.
int weekdayFromDays(std::int64_t days);
int daysInMonth(int year, int month);
bool isLeapYear(int year);
// Floor division and its remainder in 0..divisor-1 (divisor > 0).
std::int64_t floorDivide(std::int64_t value, std::int64_t divisor);
std::int64_t floorModulo(std::int64_t value, std::int64_t divisor);

}  // namespace quelmaris::night
