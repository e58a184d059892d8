// POSIX TZ strings, as in the footer of a TZif file (RFC 8536 section 3.3,
// with the extensions of version 3: transition times from -167 to 167
// hours), and the local time they give at any instant.
//
//   std offset [dst [offset] [,start[/time],end[/time]]]
//
// A name is three or more letters, or <...> holding three or more letters,
// digits, '+' and '-'. An offset is [+-]hh[:mm[:ss]], hours 0..24, positive
// WEST of Greenwich (the opposite of ISO 8601); the daylight offset defaults
// to one hour east of standard time. A date is Jn (1..365, February 29 never
// counted), n (0..365, counting February 29) or Mm.w.d (day d, 0 = Sunday, of
// week w of month m, week 5 the last); a time is [+-]hhh[:mm[:ss]], hours
// -167..167, default 02:00, in the local time in effect before the change.
// A daylight name needs its rule.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "night/zones/civil_time.h"

namespace quelmaris::night {

struct PosixRuleDate {
  enum class Form { julianNoLeap, zeroBased, monthWeekDay };
  Form form = Form::monthWeekDay;
  int day = 0;      // Jn: 1..365; n: 0..365
  int month = 1;    // Mm.w.d: 1..12
  int week = 1;     // 1..5
  int weekday = 0;  // 0 = Sunday .. 6
  std::int32_t time = 7200;  // seconds after local midnight, -167 h .. 167 h
};

struct PosixZoneRule {
  std::string standardAbbreviation;
  std::int32_t standardOffset = 0;  // seconds EAST of UTC (sign turned from the text)
  bool hasDst = false;
  std::string dstAbbreviation;
  std::int32_t dstOffset = 0;  // seconds east of UTC
  PosixRuleDate dstStart, dstEnd;
};

struct PosixRuleResult {
  std::optional<PosixZoneRule> rule;
  std::string error;
};

PosixRuleResult parsePosixZoneRule(std::string_view text);

// The two changes of one calendar year (the year of their dates): the
// start of daylight time (from standard) and its end (from daylight), as
// UTC instants.
struct PosixYearChanges {
  Seconds dstStart = 0;
  Seconds dstEnd = 0;
};
PosixYearChanges posixChangesOfYear(const PosixZoneRule& rule, int year);

struct PosixLocalTime {
  std::int32_t utcOffset = 0;
  bool isDst = false;
};
// The local time the rule gives at instant (seconds since 1970 UTC).
PosixLocalTime posixLocalTimeAt(const PosixZoneRule& rule, Seconds instant);

// The years whose changes may fall near instant: the instant's year in UTC.
// Instants are clamped to about +-300000 years.
int posixYearOf(Seconds instant);

}  // namespace quelmaris::night
