#include "night/plan/local_time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace quelmaris::night {
namespace {

// Readings as "HH:MM" with the offset in hours, e.g. "01:30-4".
std::vector<std::string> readings(const std::vector<LocalTime>& times) {
  std::vector<std::string> texts;
  for (const LocalTime& t : times) {
    Seconds ofDay = ((t.reading() % 86400) + 86400) % 86400;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld%+d", static_cast<long long>(ofDay / 3600),
                  static_cast<long long>(ofDay / 60 % 60), t.offset / 3600);
    texts.push_back(text);
  }
  return texts;
}

// New York's clock going back on 2024-11-03 at 06:00 UTC (02:00 EDT) and
// going forward on 2024-03-10 at 07:00 UTC (02:00 EST).
const Seconds fallBack = 1730613600;
const Seconds springForward = 1710054000;

TEST(WholeMultiples, ARepeatedHourComesTwiceWithEachOffset) {
  std::vector<ClockPeriod> clock = {{fallBack - 86400, -4 * 3600, "EDT"}, {fallBack, -5 * 3600, "EST"}};
  // 00:30 EDT (04:30 UTC) to 02:00 EST (07:00 UTC), every half hour.
  std::vector<LocalTime> times = wholeMultiples(clock, fallBack - 5400, fallBack + 3600, 1800);
  EXPECT_EQ(readings(times), (std::vector<std::string>{"00:30-4", "01:00-4", "01:30-4", "01:00-5", "01:30-5",
                                                       "02:00-5"}));
  EXPECT_EQ(times[2].period, 0u);
  EXPECT_EQ(times[3].period, 1u);
  EXPECT_EQ(times[3].utc, fallBack);
}

TEST(WholeMultiples, ASkippedHourIsAbsent) {
  std::vector<ClockPeriod> clock = {{springForward - 86400, -5 * 3600, "EST"},
                                    {springForward, -4 * 3600, "EDT"}};
  std::vector<LocalTime> times = wholeMultiples(clock, springForward - 3600, springForward + 3600, 3600);
  EXPECT_EQ(readings(times), (std::vector<std::string>{"01:00-5", "03:00-4", "04:00-4"}));
}

TEST(WholeMultiples, AChangeOfNameAloneSplitsNothingAndBothEndsCount) {
  // Same offset, new abbreviation at 00:20 local: the readings go on every
  // 20 minutes, and the one at `last` is included.
  std::vector<ClockPeriod> clock = {{0, 3600, "A"}, {-3600 + 1200, 3600, "B"}};
  std::vector<LocalTime> times = wholeMultiples(clock, -3600 - 1200, -3600 + 2400, 1200);
  EXPECT_EQ(readings(times), (std::vector<std::string>{"23:40+1", "00:00+1", "00:20+1", "00:40+1"}));
  EXPECT_EQ(times[1].period, 0u);
  EXPECT_EQ(times[2].period, 1u);
}

TEST(WholeMultiples, AStepThatDoesNotDivideTheDayStartsAgainAtMidnight) {
  std::vector<ClockPeriod> clock = {{0, 0, "UTC"}};
  // Every 7 hours within each day: 21:00, then 00:00 and 07:00 of the next.
  std::vector<LocalTime> times = wholeMultiples(clock, 20 * 3600, 31 * 3600, 7 * 3600);
  EXPECT_EQ(readings(times), (std::vector<std::string>{"21:00+0", "00:00+0", "07:00+0"}));
}

TEST(LocalTimeOf, TakesThePeriodInForceAtTheInstant) {
  std::vector<ClockPeriod> clock = {{fallBack - 86400, -4 * 3600, "EDT"}, {fallBack, -5 * 3600, "EST"}};
  EXPECT_EQ(localTimeOf(clock, fallBack - 1).offset, -4 * 3600);
  EXPECT_EQ(localTimeOf(clock, fallBack).offset, -5 * 3600);
  EXPECT_EQ(localTimeOf(clock, fallBack).reading(), fallBack - 5 * 3600);
}

}  // namespace
}  // namespace quelmaris::night
