/*
 * Checks the conversions between civil dates and day counts from 1970-01-01: known dates must map
 * to their counts, back to the same date, and to their weekday. A walk over about 90000
 * consecutive days then requires each day to follow the one before.
 */
#include "night/zones/civil_time.h"

#include <gtest/gtest.h>

#include <vector>

namespace quelmaris::night {
namespace {

// Day counts from published calendars: the Unix epoch, the Gregorian
// reform's leap rules at century years, J2000's date, dates before 1970.
TEST(CivilTime, DayCountsOfKnownDates) {
  // Weekdays count from Sunday as 0, so 1970-01-01, a Thursday, is 4.
  struct Case { CivilDate date; std::int64_t days; int weekday; };
  const std::vector<Case> cases = {
      {{1970, 1, 1}, 0, 4},        {{2000, 1, 1}, 10957, 6},   {{2000, 2, 29}, 11016, 2},
      {{1900, 3, 1}, -25508, 4},   {{1969, 12, 31}, -1, 3},    {{2100, 12, 31}, 47846, 5},
      {{2038, 1, 19}, 24855, 2},   {{1600, 2, 29}, -135081, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.date.year << "-" << c.date.month << "-" << c.date.day);
    EXPECT_EQ(daysFromCivil(c.date), c.days);
    CivilDate back = civilFromDays(c.days);
    EXPECT_EQ(back.year, c.date.year);
    EXPECT_EQ(back.month, c.date.month);
    EXPECT_EQ(back.day, c.date.day);
    EXPECT_EQ(weekdayFromDays(c.days), c.weekday);
  }
}

TEST(CivilTime, EveryDayFollowsTheDayBefore) {
  CivilDate previous = civilFromDays(-30000);
  // Days -30000 to 59999 run from about 1887 to 2134, covering the century years 1900, 2000 and
  // 2100.
  for (std::int64_t days = -29999; days < 60000; ++days) {
    CivilDate date = civilFromDays(days);
    bool nextDay = date.year == previous.year && date.month == previous.month &&
                   date.day == previous.day + 1;
    // A month may only turn over after the last day daysInMonth gives, so a skipped or repeated
    // date fails.
    bool nextMonth = date.day == 1 && previous.day == daysInMonth(previous.year, previous.month) &&
                     ((date.month == previous.month + 1 && date.year == previous.year) ||
                      (date.month == 1 && previous.month == 12 && date.year == previous.year + 1));
    ASSERT_TRUE(nextDay || nextMonth) << days;
    ASSERT_EQ(daysFromCivil(date), days);
    previous = date;
  }
}

}  // namespace
}  // namespace quelmaris::night
