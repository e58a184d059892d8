// The day count from J2000.0 (2000 January 1, 12 h UT) of an observation.
#pragma once

#include <cassert>
#include <cstdint>

namespace quelmaris {

// Month, day and year as typed.
struct CalendarDate {
  std::int16_t month = 0;
  std::int16_t day = 0;
  std::int16_t year = 0;
};

// previousUT when no observation time preceded the current one on its date.
inline constexpr float noPreviousUT = 9999.0f;

// A constant table read by its natural keys First..Last; a key outside them
// is never looked up (callers test holds first).
template <typename Entry, int First, int Last>
struct KeyedTable {
  Entry entries[Last - First + 1];

  static constexpr bool holds(int key) { return First <= key && key <= Last; }
  constexpr Entry operator[](int key) const {
    assert(holds(key));
    return entries[key - First];
  }
};

// Days in the months before each month 1..12.
struct MonthStarts {
  KeyedTable<std::int16_t, 1, 12> common;
  KeyedTable<std::int16_t, 1, 12> leap;
};

inline constexpr MonthStarts MonthStartTable{
    {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334}},
    {{0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335}},
};

// Days from J2000.0 to 0 h UT of day 0 (December 31 of the year before) of
// each year 1998..2021; every entry is exact in a 32-bit float.
inline constexpr KeyedTable<float, 1998, 2021> YearEpochTable{{
    -731.5f, -366.5f, -1.5f,   364.5f,  729.5f,  1094.5f, 1459.5f, 1825.5f,
    2190.5f, 2555.5f, 2920.5f, 3286.5f, 3651.5f, 4016.5f, 4381.5f, 4747.5f,
    5112.5f, 5477.5f, 5842.5f, 6208.5f, 6573.5f, 6938.5f, 7303.5f, 7669.5f,
}};

// The month (1..12) and year that a typed date counts in: a month outside
// 1..12 is carried into the year, so month 13 of 2020 is January 2021 and
// month 0 of 2020 is December 2019. Every lookup of the day count goes
// through this one carry. The year can leave the 16-bit range.
struct CountedMonth {
  int month = 1;
  int year = 0;
};
CountedMonth carryMonth(CalendarDate date);

// Divisible by 4 within 1998..2021 (where that is the calendar's own rule);
// the Gregorian rule outside. Years are astronomical: 0 is 1 BC.
bool isLeapYear(int year);
// Days from J2000.0 to 0 h UT of day 0 of the year, from the proleptic
// Gregorian calendar, rounded to a 32-bit float (exact within about 23000
// years of 2000).
float gregorianYearEpoch(int year);
// YearEpochTable within 1998..2021, gregorianYearEpoch outside.
float yearEpoch(int year);

// dayNumber: the day of the year of an observation time.
//
// Given:
//   date        month, day and year as typed; the month is carried into the
//               year (carryMonth), the day is not held to the month's length
//   UT          hours, Universal Time of this time, not brought into 0..24
//   previousUT  hours, UT of the time reported just before this one on the
//               same date, or noPreviousUT for the first time of a date
//   utOffset    hours added to a local clock time to obtain UT
//
// Returned:
//   DN          day + the days before the counted month in the counted year
//               (1 January is 1; leap years by isLeapYear), plus 1 by the
//               next-day rule: when previousUT is below noPreviousUT and the
//               local time UT - utOffset is earlier than previousUT -
//               utOffset (each difference stored as a 32-bit float), this
//               time is on the next day. Only the time just before counts,
//               and DN is not carried past the end of the year.
float dayNumber(CalendarDate date, float UT, float previousUT, float utOffset);

// daysFromJ2000: days from J2000.0 (2000 January 1, 12 h UT) to the moment
// of observation.
//
// Given:
//   UT    hours, any value: outside 0..24 it moves the moment into another
//         day through UT / 24
//   DN    day of the year, from dayNumber
//   date  only its counted year is read, for yearEpoch
//
// Returned:
//   DAYS  (UT / 24 + DN) + yearEpoch(year), summed in the extended type and
//         stored once as a 32-bit float
float daysFromJ2000(float UT, float DN, CalendarDate date);

}  // namespace quelmaris
