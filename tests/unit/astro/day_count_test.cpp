// Day of the year, the next-day rule, days from J2000.0, and the carry of
// months and years outside the tables.
#include "astro/day_count.h"

#include <gtest/gtest.h>

#include <cmath>

#include "case_name.h"

namespace quelmaris {
namespace {

using testing_support::ByDescription;

// ---------------------------------------------------------------------------
// Day of the year (first pass on a date: no next-day rule).

struct DayNumberCase {
  const char* description;
  CalendarDate date;
  float expectedDN;
};

class DayNumberOfDate : public ::testing::TestWithParam<DayNumberCase> {};

TEST_P(DayNumberOfDate, CountsDaysFromTheYearsStart) {
  const DayNumberCase& c = GetParam();
  EXPECT_EQ(dayNumber(c.date, 12, noPreviousUT, 0), c.expectedDN);
}

const DayNumberCase dayNumberCases[] = {
    {"1 March 2000 leap", {3, 1, 2000}, 61},
    {"1 March 2001 common", {3, 1, 2001}, 60},
    {"31 December 2004", {12, 31, 2004}, 366},
    {"31 December 1998", {12, 31, 1998}, 365},
    {"1 January 1998 first of the table", {1, 1, 1998}, 1},
    {"31 December 2021 last of the table", {12, 31, 2021}, 365},
    {"Day 32 of January is 1 February", {1, 32, 2001}, 32},
    {"Day 0 of March 2000 is 29 February", {3, 0, 2000}, 60},
    {"Negative day counts back", {1, -5, 2001}, -5},
    // Outside the table: the Gregorian leap rule.
    {"1 March 1900 no leap day", {3, 1, 1900}, 60},
    {"1 March 2100 no leap day", {3, 1, 2100}, 60},
    {"1 March 2400 leap", {3, 1, 2400}, 61},
    {"1 March 1600 leap", {3, 1, 1600}, 61},
    {"1 March 2024 leap", {3, 1, 2024}, 61},
    {"1 March of year 0 leap", {3, 1, 0}, 61},
    {"1 March of year minus 100 no leap day", {3, 1, -100}, 60},
    // Months outside 1..12 carried into the year; the leap rule is that of
    // the carried year.
    {"Month 13 of 2020 is January 2021", {13, 1, 2020}, 1},
    {"Month 0 of 2020 is December 2019", {0, 31, 2020}, 365},
    {"Month 15 of 2020 is March 2021 common", {15, 1, 2020}, 60},
    {"Month 15 of 2019 is March 2020 leap", {15, 1, 2019}, 61},
    {"Month minus 9 of 2021 is March 2020 leap", {-9, 1, 2021}, 61},
    {"Month 14 of 2023 is February 2024", {14, 29, 2023}, 60},
    {"Month 26 of 2098 is February 2100", {26, 29, 2098}, 60},
};
INSTANTIATE_TEST_SUITE_P(Table, DayNumberOfDate, ::testing::ValuesIn(dayNumberCases),
                         ByDescription{});

// ---------------------------------------------------------------------------
// The carry of the month into the year.

struct CarryCase {
  const char* description;
  CalendarDate date;
  int expectedMonth;
  int expectedYear;
};

class MonthCarry : public ::testing::TestWithParam<CarryCase> {};

TEST_P(MonthCarry, KeepsTheMonthInOneToTwelve) {
  const CarryCase& c = GetParam();
  CountedMonth counted = carryMonth(c.date);
  EXPECT_EQ(counted.month, c.expectedMonth);
  EXPECT_EQ(counted.year, c.expectedYear);
}

const CarryCase carryCases[] = {
    {"January stays", {1, 1, 2020}, 1, 2020},
    {"December stays", {12, 1, 2020}, 12, 2020},
    {"Month 13", {13, 1, 2020}, 1, 2021},
    {"Month 0", {0, 1, 2020}, 12, 2019},
    {"Month 24", {24, 1, 2020}, 12, 2021},
    {"Month 25", {25, 1, 2020}, 1, 2022},
    {"Month minus 11", {-11, 1, 2020}, 1, 2019},
    {"Month minus 12", {-12, 1, 2020}, 12, 2018},
    {"Largest month", {32767, 1, 2020}, 7, 4750},
    {"Largest month of the largest year", {32767, 1, 32767}, 7, 35497},
    {"Smallest month of the smallest year", {-32768, 1, -32768}, 4, -35499},
};
INSTANTIATE_TEST_SUITE_P(Table, MonthCarry, ::testing::ValuesIn(carryCases), ByDescription{});

// Every month from -40 to 40 of 2019 counts as the month reached by stepping
// one month at a time from January 2019, in both the day of the year and the
// days from J2000.0: the two agree on the carried year.
TEST(MonthCarry, DayCountAgreesWithStepwiseCalendar) {
  for (int direction : {1, -1}) {
    int month = 1;
    int year = 2019;
    for (int typed = 1; typed >= -40 && typed <= 40; typed += direction) {
      CalendarDate carried{static_cast<std::int16_t>(typed), 10, 2019};
      CalendarDate plain{static_cast<std::int16_t>(month), 10, static_cast<std::int16_t>(year)};
      float carriedDN = dayNumber(carried, 6, noPreviousUT, 0);
      float plainDN = dayNumber(plain, 6, noPreviousUT, 0);
      EXPECT_EQ(carriedDN, plainDN) << "month " << typed;
      EXPECT_EQ(daysFromJ2000(6, carriedDN, carried), daysFromJ2000(6, plainDN, plain))
          << "month " << typed;
      month += direction;
      if (month == 13) {
        month = 1;
        ++year;
      } else if (month == 0) {
        month = 12;
        --year;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Leap years.

struct LeapCase {
  const char* description;
  int year;
  bool leap;
};

class LeapYear : public ::testing::TestWithParam<LeapCase> {};

TEST_P(LeapYear, FollowsTheCalendar) {
  EXPECT_EQ(isLeapYear(GetParam().year), GetParam().leap);
}

const LeapCase leapCases[] = {
    {"1998", 1998, false}, {"2000", 2000, true},  {"2004", 2004, true},
    {"2020", 2020, true},  {"2021", 2021, false}, {"1996", 1996, true},
    {"2022", 2022, false}, {"2024", 2024, true},  {"1900", 1900, false},
    {"2100", 2100, false}, {"2400", 2400, true},  {"1600", 1600, true},
    {"Year 0", 0, true},   {"Minus 1", -1, false}, {"Minus 4", -4, true},
    {"Minus 100", -100, false}, {"Minus 400", -400, true},
};
INSTANTIATE_TEST_SUITE_P(Table, LeapYear, ::testing::ValuesIn(leapCases), ByDescription{});

// ---------------------------------------------------------------------------
// Year epochs.

TEST(YearEpoch, GregorianCountMatchesTheTable) {
  for (int year = 1998; year <= 2021; ++year) {
    EXPECT_EQ(gregorianYearEpoch(year), YearEpochTable[year]) << year;
    EXPECT_EQ(yearEpoch(year), YearEpochTable[year]) << year;
  }
}

// Consecutive epochs differ by the length of the year between them, across
// both ends of the table and far from it, so the table and the Gregorian
// count join without a gap.
TEST(YearEpoch, ConsecutiveYearsDifferByTheYearsLength) {
  for (int year = -2000; year <= 4000; ++year) {
    double length = isLeapYear(year) ? 366 : 365;
    EXPECT_EQ(static_cast<double>(yearEpoch(year + 1)) - yearEpoch(year), length) << year;
  }
}

struct EpochCase {
  const char* description;
  int year;
  float expected;
};

class YearEpochOutsideTable : public ::testing::TestWithParam<EpochCase> {};

TEST_P(YearEpochOutsideTable, IsCountedFromTheGregorianCalendar) {
  EXPECT_EQ(yearEpoch(GetParam().year), GetParam().expected);
}

// Golden values from tests/unit/astro/golden_values.py, which sums Gregorian
// year lengths one year at a time in exact arithmetic and rounds to a 32-bit
// float. The exact day counts are in the comments; beyond about 23000 years
// from 2000 the float rounds them to a whole day.
const EpochCase epochCases[] = {
#include "golden/year_epochs.inc"
};
INSTANTIATE_TEST_SUITE_P(Golden, YearEpochOutsideTable, ::testing::ValuesIn(epochCases),
                         ByDescription{});

// ---------------------------------------------------------------------------
// Days from J2000.0.

struct DaysCase {
  const char* description;
  CalendarDate date;
  float UT;
  float expectedDAYS;
};

class DaysFromJ2000 : public ::testing::TestWithParam<DaysCase> {};

TEST_P(DaysFromJ2000, AddsUTDayNumberAndEpoch) {
  const DaysCase& c = GetParam();
  float DN = dayNumber(c.date, c.UT, noPreviousUT, 0);
  EXPECT_EQ(daysFromJ2000(c.UT, DN, c.date), c.expectedDAYS);
}

const DaysCase daysCases[] = {
    {"J2000.0 is day 0", {1, 1, 2000}, 12, 0.0f},
    {"Noon of 31 December 1999", {12, 31, 1999}, 12, -1.0f},
    {"Midnight starting 2 January 2000", {1, 2, 2000}, 0, 0.5f},
    {"UT past 24 runs into the next day", {1, 1, 2000}, 27, 0.625f},
    {"Negative UT runs into the previous day", {1, 1, 2000}, -6, -0.75f},
    {"Start of 2021", {1, 1, 2021}, 0, 7670.5f},
    {"Month 13 of 2020 counts in 2021", {13, 1, 2020}, 0, 7670.5f},
    {"Month 0 of 2020 counts in 2019", {0, 31, 2020}, 0, 7303.5f},
    {"Start of 2022 just past the table", {1, 1, 2022}, 0, 8035.5f},
    {"1 March 2100", {3, 1, 2100}, 0, 36583.5f},
};
INSTANTIATE_TEST_SUITE_P(Table, DaysFromJ2000, ::testing::ValuesIn(daysCases), ByDescription{});

// 24 h UT of 31 December is 0 h UT of 1 January of the next year, for every
// year of the table and a stretch on each side of it.
TEST(DaysFromJ2000, ConsecutiveYearsJoinWithoutAGap) {
  for (int year = 1990; year <= 2030; ++year) {
    CalendarDate lastDay{12, 31, static_cast<std::int16_t>(year)};
    CalendarDate firstDay{1, 1, static_cast<std::int16_t>(year + 1)};
    float before = daysFromJ2000(24, dayNumber(lastDay, 24, noPreviousUT, 0), lastDay);
    float after = daysFromJ2000(0, dayNumber(firstDay, 0, noPreviousUT, 0), firstDay);
    EXPECT_EQ(before, after) << year;
  }
}

// A local 22:00 with a UT offset of 5 is 27 h UT: DAYS exceeds the day
// number plus the year's epoch by more than a day.
TEST(DaysFromJ2000, EveningWestOfGreenwichAddsMoreThanADay) {
  CalendarDate date{6, 15, 2010};
  float DN = dayNumber(date, 27, noPreviousUT, 5);
  float DAYS = daysFromJ2000(27, DN, date);
  EXPECT_EQ(DAYS - (DN + YearEpochTable[2010]), 1.125f);
}

// The largest carried years still give finite day counts.
TEST(DaysFromJ2000, ExtremeDatesStayFinite) {
  for (CalendarDate date : {CalendarDate{32767, 32767, 32767}, CalendarDate{-32768, -32768, -32768}}) {
    float DN = dayNumber(date, 0, noPreviousUT, 0);
    float DAYS = daysFromJ2000(0, DN, date);
    EXPECT_TRUE(std::isfinite(DAYS));
  }
}

// ---------------------------------------------------------------------------
// The next-day rule: the dialogue sets previousUT to 9999 for a new date and
// to the last pass's UT for another time on the same date.

struct NextDayCase {
  const char* description;
  float utOffset;
  float localHours[4];
  int passes;
  float expectedDN[4];
};

class NextDayRule : public ::testing::TestWithParam<NextDayCase> {};

TEST_P(NextDayRule, ComparesWithThePassJustBefore) {
  const NextDayCase& c = GetParam();
  const CalendarDate date{3, 1, 2000};  // DN 61
  float previousUT = noPreviousUT;
  for (int pass = 0; pass < c.passes; ++pass) {
    // UT of the pass: local hours plus the offset (exact for these values).
    float UT = c.localHours[pass] + c.utOffset;
    EXPECT_EQ(dayNumber(date, UT, previousUT, c.utOffset), c.expectedDN[pass])
        << "pass " << pass + 1;
    previousUT = UT;
  }
}

const NextDayCase nextDayCases[] = {
    {"23 then 1 then 2 west of Greenwich", 5, {23, 1, 2}, 3, {61, 62, 61}},
    {"23 then 1 then 2 east of Greenwich", -9, {23, 1, 2}, 3, {61, 62, 61}},
    {"23 then 1 then 2 at Greenwich", 0, {23, 1, 2}, 3, {61, 62, 61}},
    {"First pass never shifted even at 1", 5, {1}, 1, {61}},
    {"Same time twice", 5, {20, 20}, 2, {61, 61}},
    {"Later each time", -3, {18, 20.5f, 23.75f}, 3, {61, 61, 61}},
    {"Each earlier than the one before", 2, {23, 22, 21, 20}, 4, {61, 62, 62, 62}},
};
INSTANTIATE_TEST_SUITE_P(Table, NextDayRule, ::testing::ValuesIn(nextDayCases), ByDescription{});

// Only the sentinel 9999 means no previous pass; any smaller value is a
// previous UT and is compared.
TEST(NextDayRule, OnlyTheSentinelMeansNoPreviousPass) {
  const CalendarDate date{3, 1, 2000};
  EXPECT_EQ(dayNumber(date, 1, 9999.0f, 0), 61);
  EXPECT_EQ(dayNumber(date, 1, 9998.0f, 0), 62);
  EXPECT_EQ(dayNumber(date, 1, 10000.0f, 0), 61);
}

}  // namespace
}  // namespace quelmaris
