#include "night/zones/posix_zone_rule.h"

#include <gtest/gtest.h>

#include <vector>

namespace quelmaris::night {
namespace {

Seconds utc(int year, int month, int day, int hour, int minute = 0) {
  return daysFromCivil({year, month, day}) * 86400 + hour * 3600 + minute * 60;
}

PosixZoneRule parsed(const char* text) {
  PosixRuleResult result = parsePosixZoneRule(text);
  EXPECT_TRUE(result.rule) << text << ": " << result.error;
  return result.rule.value_or(PosixZoneRule{});
}

// The changes of one year against the dates the rules name (weekdays from
// the calendar): each form of date, times before midnight and past a day,
// southern rules, a negative daylight saving (Dublin's footer: standard time
// is IST, winter's GMT its "daylight" time).
TEST(PosixZoneRule, ChangesOfAYear) {
  struct Case {
    const char* text;
    int year;
    Seconds start, end;
  };
  const std::vector<Case> cases = {
      // Second Sunday in March 02:00 EST, first Sunday in November 02:00 EDT.
      {"EST5EDT,M3.2.0,M11.1.0", 2050, utc(2050, 3, 13, 7), utc(2050, 11, 6, 6)},
      // Last Sunday (week 5) in March and October, 01:00 UTC.
      {"CET-1CEST,M3.5.0,M10.5.0/3", 2021, utc(2021, 3, 28, 1), utc(2021, 10, 31, 1)},
      // Starts in October, ends in April of the same calendar year.
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", 2021, utc(2021, 10, 2, 16), utc(2021, 4, 3, 16)},
      // -1 hour: 23:00 of the Saturday before; 0 hours: midnight.
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", 2040, utc(2040, 3, 25, 1), utc(2040, 10, 28, 1)},
      // J60 is March 1 even in a leap year; n = 59 is February 29 there.
      {"XXX3YYY,J60/0,J300/0", 2020, utc(2020, 3, 1, 3), utc(2020, 10, 27, 2)},
      {"XXX3YYY,59/0,299/0", 2020, utc(2020, 2, 29, 3), utc(2020, 10, 26, 2)},
      {"XXX3YYY,59/0,299/0", 2021, utc(2021, 3, 1, 3), utc(2021, 10, 27, 2)},
      // Daylight offset given, times with minutes and seconds, 167 hours.
      {"<+1030>-10:30<+11>-11,M10.1.0/2:30:15,M4.1.0/167", 2021,
       utc(2021, 10, 2, 16) - 1800 + 30 * 60 + 15, utc(2021, 4, 4, 0) + 167 * 3600 - 11 * 3600},
      // Dublin: "daylight" (GMT) from the last Sunday in October 02:00 IST
      // to the last Sunday in March 01:00 GMT.
      {"IST-1GMT0,M10.5.0,M3.5.0/1", 2021, utc(2021, 10, 31, 1), utc(2021, 3, 28, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PosixYearChanges changes = posixChangesOfYear(parsed(c.text), c.year);
    EXPECT_EQ(changes.dstStart, c.start);
    EXPECT_EQ(changes.dstEnd, c.end);
  }
}

TEST(PosixZoneRule, LocalTimeAtInstants) {
  struct Case {
    const char* text;
    Seconds instant;
    std::int32_t offset;
    bool isDst;
  };
  const std::vector<Case> cases = {
      {"EST5EDT,M3.2.0,M11.1.0", utc(2050, 3, 13, 7) - 1, -18000, false},
      {"EST5EDT,M3.2.0,M11.1.0", utc(2050, 3, 13, 7), -14400, true},
      {"EST5EDT,M3.2.0,M11.1.0", utc(2050, 11, 6, 6) - 1, -14400, true},
      {"EST5EDT,M3.2.0,M11.1.0", utc(2050, 11, 6, 6), -18000, false},
      {"EST5EDT,M3.2.0,M11.1.0", utc(2051, 1, 1, 0), -18000, false},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", utc(2050, 1, 1, 0), 39600, true},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", utc(2050, 12, 31, 23), 39600, true},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", utc(2050, 7, 1, 0), 36000, false},
      {"IST-1GMT0,M10.5.0,M3.5.0/1", utc(2050, 1, 15, 12), 0, true},
      {"IST-1GMT0,M10.5.0,M3.5.0/1", utc(2050, 7, 15, 12), 3600, false},
      {"<+0545>-5:45", utc(2050, 7, 1, 0), 20700, false},
      {"<-03>3", utc(1900, 1, 1, 0), -10800, false},
      // Daylight time all year: each year's end meets the next year's start.
      {"EST5EDT,0/0,J365/25", utc(2050, 1, 1, 5), -14400, true},
      {"EST5EDT,0/0,J365/25", utc(2050, 1, 1, 4), -14400, true},
      {"EST5EDT,0/0,J365/25", utc(2050, 7, 1, 0), -14400, true},
      // Long before 1970.
      {"EST5EDT,M3.2.0,M11.1.0", utc(1800, 7, 1, 0), -14400, true},
      {"EST5EDT,M3.2.0,M11.1.0", utc(-2000, 1, 1, 0), -18000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " at " << c.instant);
    const PosixLocalTime local = posixLocalTimeAt(parsed(c.text), c.instant);
    EXPECT_EQ(local.utcOffset, c.offset);
    EXPECT_EQ(local.isDst, c.isDst);
  }
  // The ends of the range are held to some 300000 years from 1970 (no
  // overflow, one of the rule's two times).
  for (Seconds instant : {INT64_MIN, INT64_MAX}) {
    const PosixLocalTime local = posixLocalTimeAt(parsed("EST5EDT,M3.2.0,M11.1.0"), instant);
    EXPECT_EQ(local.utcOffset, local.isDst ? -14400 : -18000);
  }
}

TEST(PosixZoneRule, ReadsNamesAndOffsets) {
  PosixZoneRule rule = parsed("<+0545>-5:45");
  EXPECT_EQ(rule.standardAbbreviation, "+0545");
  EXPECT_EQ(rule.standardOffset, 20700);
  EXPECT_FALSE(rule.hasDst);
  rule = parsed("NZST-12NZDT,M9.5.0,M4.1.0/3");
  EXPECT_EQ(rule.standardAbbreviation, "NZST");
  EXPECT_EQ(rule.dstAbbreviation, "NZDT");
  EXPECT_EQ(rule.standardOffset, 43200);
  EXPECT_EQ(rule.dstOffset, 46800);  // one hour east of standard when not given
  rule = parsed("<-03>+3<-02>+2:30:15,J1/-167,J365/167");
  EXPECT_EQ(rule.standardOffset, -10800);
  EXPECT_EQ(rule.dstOffset, -(2 * 3600 + 30 * 60 + 15));
  EXPECT_EQ(rule.dstStart.time, -167 * 3600);
  EXPECT_EQ(rule.dstEnd.time, 167 * 3600);
}

TEST(PosixZoneRule, RejectsMalformedStrings) {
  for (const char* text : {
           "", "E5", "EST", "EST+", "EST25", "EST5:60", "EST5:5:60", "EST123", "<AB>5", "<ABC5",
           "<A/B>5", "EST5 ", "EST5EDT", "EST5EDT4", "EST5EDT,", "EST5EDT,M3.2.0",
           "EST5EDT,M3.2.0,", "EST5EDT,M13.2.0,M11.1.0", "EST5EDT,M0.2.0,M11.1.0",
           "EST5EDT,M3.6.0,M11.1.0", "EST5EDT,M3.0.0,M11.1.0", "EST5EDT,M3.2.7,M11.1.0",
           "EST5EDT,M3.2,M11.1.0", "EST5EDT,J0,J365", "EST5EDT,J366,J1", "EST5EDT,366,0",
           "EST5EDT,M3.2.0/168,M11.1.0", "EST5EDT,M3.2.0/-168,M11.1.0", "EST5EDT,M3.2.0/2:60,M11.1.0",
           "EST5EDT,M3.2.0,M11.1.0x", "EST5EDT,M3.2.0,M11.1.0,", "EST5EDT;M3.2.0,M11.1.0",
       }) {
    PosixRuleResult result = parsePosixZoneRule(text);
    EXPECT_FALSE(result.rule) << '"' << text << '"';
    EXPECT_NE(result.error.find(text), std::string::npos) << result.error;
  }
}

}  // namespace
}  // namespace quelmaris::night
