// Day of the year and days from J2000.0.
//
// Sums run in the extended type and are rounded to a 32-bit float where they
// are stored (DN, the local times of the next-day rule, DAYS).
#include "astro/day_count.h"

#include "extended/extended.h"

namespace quelmaris {

namespace {

constexpr int monthsPerYear = 12;

// Integer division rounding toward minus infinity.
constexpr int floorDiv(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Days from 1 January of year 1 to 1 January of the year, proleptic
// Gregorian; negative for years 0 and before.
constexpr int daysBeforeYear(int year) {
  int past = year - 1;
  return 365 * past + floorDiv(past, 4) - floorDiv(past, 100) + floorDiv(past, 400);
}

// J2000.0 is noon of 1 January 2000, a day and a half after 0 h of day 0.
constexpr Extended dayZeroOf2000 = -extendedExact(3, -1);

}  // namespace

CountedMonth carryMonth(CalendarDate date) {
  // Months counted from January of the typed year, 0-based; int16 months
  // and years cannot overflow an int here.
  int fromJanuary = static_cast<int>(date.month) - 1;
  int yearShift = floorDiv(fromJanuary, monthsPerYear);
  return CountedMonth{fromJanuary - yearShift * monthsPerYear + 1,
                      static_cast<int>(date.year) + yearShift};
}

bool isLeapYear(int year) {
  if (YearEpochTable.holds(year)) {
    // year - (year / 4) * 4 with truncating division.
    return year - (year / 4) * 4 == 0;
  }
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

float gregorianYearEpoch(int year) {
  int days = daysBeforeYear(year) - daysBeforeYear(2000);
  return static_cast<float>(static_cast<Extended>(days) + dayZeroOf2000);
}

float yearEpoch(int year) {
  if (YearEpochTable.holds(year)) {
    return YearEpochTable[year];
  }
  return gregorianYearEpoch(year);
}

// DN = day + days before the month; the day is not held to the month's
// length (day 32 of January is 1 February). An observation time earlier on
// the local clock than the one just before it on this date falls on the
// next day; the extra day is not carried to later passes.
float dayNumber(CalendarDate date, float UT, float previousUT, float utOffset) {
  CountedMonth counted = carryMonth(date);
  const KeyedTable<std::int16_t, 1, 12>& starts =
      isLeapYear(counted.year) ? MonthStartTable.leap : MonthStartTable.common;
  float DN = static_cast<float>(static_cast<Extended>(date.day) +
                                static_cast<Extended>(starts[counted.month]));
  if (extended(noPreviousUT) > extended(previousUT)) {
    float local = static_cast<float>(extended(UT) - extended(utOffset));
    float previousLocal =
        static_cast<float>(extended(previousUT) - extended(utOffset));
    if (extended(previousLocal) > extended(local)) {
      DN = static_cast<float>(extended(DN) + 1);
    }
  }
  return DN;
}

// DAYS = (UT / 24 + DN) + epoch of the year; a UT outside 0..24 moves the
// moment into the next or previous day through UT / 24.
float daysFromJ2000(float UT, float DN, CalendarDate date) {
  Extended sum = extended(UT) / 24;
  sum = sum + extended(DN);
  sum = sum + extended(yearEpoch(carryMonth(date).year));
  return static_cast<float>(sum);
}

}  // namespace quelmaris
