#include "night/zones/posix_zone_rule.h"

#include <algorithm>

namespace quelmaris::night {
namespace {

// About 317000 years either side of 1970: far beyond any date the planner
// is given, near enough that no day count overflows.
constexpr Seconds instantLimit = 10'000'000'000'000;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct Reader {
  std::string_view text;
  std::size_t at = 0;
  std::string error;

  bool done() const { return at >= text.size(); }
  char peek() const { return done() ? '\0' : text[at]; }
  bool take(char c) {
    if (peek() != c) return false;
    ++at;
    return true;
  }
  bool fail(std::string message) {
    if (error.empty()) error = std::move(message) + " at character " + std::to_string(at + 1);
    return false;
  }

  // 1..maxDigits decimal digits, at most maxValue.
  bool number(int maxDigits, int maxValue, int& value, const char* what) {
    int digits = 0;
    value = 0;
    while (isDigit(peek()) && digits < maxDigits) {
      value = value * 10 + (text[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0) return fail(std::string("expected the digits of ") + what);
    if (isDigit(peek())) return fail(std::string("too many digits in ") + what);
    if (value > maxValue) return fail(std::string(what) + " out of range");
    return true;
  }

  bool name(std::string& out) {
    if (take('<')) {
      std::size_t start = at;
      while (!done() && (isLetter(peek()) || isDigit(peek()) || peek() == '+' || peek() == '-')) ++at;
      out.assign(text.substr(start, at - start));
      if (!take('>')) return fail("expected '>' closing a quoted zone abbreviation");
    } else {
      std::size_t start = at;
      while (isLetter(peek())) ++at;
      out.assign(text.substr(start, at - start));
    }
    if (out.size() < 3) return fail("a zone abbreviation needs at least three characters");
    return true;
  }

  // [+-]h[:mm[:ss]] with hours up to maxHours, in seconds (sign as written).
  bool clock(int maxHours, int hourDigits, std::int32_t& seconds, const char* what) {
    int sign = 1;
    if (take('-')) sign = -1;
    else take('+');
    int hours = 0, minutes = 0, secs = 0;
    if (!number(hourDigits, maxHours, hours, what)) return false;
    if (take(':')) {
      if (!number(2, 59, minutes, "minutes")) return false;
      if (take(':') && !number(2, 59, secs, "seconds")) return false;
    }
    seconds = sign * (hours * 3600 + minutes * 60 + secs);
    return true;
  }

  bool date(PosixRuleDate& out) {
    if (take('J')) {
      out.form = PosixRuleDate::Form::julianNoLeap;
      if (!number(3, 365, out.day, "a Julian day")) return false;
      if (out.day < 1) return fail("a Julian day Jn runs from 1 to 365");
    } else if (take('M')) {
      out.form = PosixRuleDate::Form::monthWeekDay;
      if (!number(2, 12, out.month, "a month")) return false;
      if (out.month < 1) return fail("a month runs from 1 to 12");
      if (!take('.')) return fail("expected '.' after the month");
      if (!number(1, 5, out.week, "a week")) return false;
      if (out.week < 1) return fail("a week runs from 1 to 5");
      if (!take('.')) return fail("expected '.' after the week");
      if (!number(1, 6, out.weekday, "a weekday")) return false;
    } else if (isDigit(peek())) {
      out.form = PosixRuleDate::Form::zeroBased;
      if (!number(3, 365, out.day, "a day of the year")) return false;
    } else {
      return fail("expected a date Jn, n or Mm.w.d");
    }
    out.time = 7200;
    if (take('/')) return clock(167, 3, out.time, "the hours of a transition time");
    return true;
  }
};

std::int64_t dayOfRule(const PosixRuleDate& date, int year) {
  const std::int64_t newYear = daysFromCivil({year, 1, 1});
  switch (date.form) {
    case PosixRuleDate::Form::julianNoLeap:
      return newYear + date.day - 1 + (isLeapYear(year) && date.day >= 60 ? 1 : 0);
    case PosixRuleDate::Form::zeroBased:
      return newYear + date.day;
    case PosixRuleDate::Form::monthWeekDay:
      break;
  }
  const std::int64_t first = daysFromCivil({year, date.month, 1});
  const int firstMatching = 1 + (date.weekday - weekdayFromDays(first) + 7) % 7;
  int day = firstMatching + 7 * (date.week - 1);
  while (day > daysInMonth(year, date.month)) day -= 7;
  return first + day - 1;
}

}  // namespace

PosixRuleResult parsePosixZoneRule(std::string_view text) {
  Reader in{text, 0, {}};
  PosixZoneRule rule;
  std::int32_t west = 0;
  bool ok = in.name(rule.standardAbbreviation) &&
            in.clock(24, 2, west, "the hours of the standard offset");
  if (ok) {
    rule.standardOffset = -west;
    if (!in.done()) {
      rule.hasDst = true;
      ok = in.name(rule.dstAbbreviation);
      rule.dstOffset = rule.standardOffset + 3600;
      if (ok && in.peek() != ',' && !in.done()) {
        ok = in.clock(24, 2, west, "the hours of the daylight offset");
        rule.dstOffset = -west;
      }
      if (ok && in.done()) ok = in.fail("daylight time needs its rule ',start,end'");
      ok = ok && (in.take(',') || in.fail("expected ','")) && in.date(rule.dstStart) &&
           (in.take(',') || in.fail("expected ',' between the start and end of daylight time")) &&
           in.date(rule.dstEnd);
    }
    if (ok && !in.done()) ok = in.fail("unexpected text");
  }
  PosixRuleResult result;
  if (ok) result.rule = std::move(rule);
  else result.error = "POSIX TZ \"" + std::string(text) + "\": " + in.error;
  return result;
}

PosixYearChanges posixChangesOfYear(const PosixZoneRule& rule, int year) {
  PosixYearChanges changes;
  changes.dstStart = dayOfRule(rule.dstStart, year) * secondsPerDay + rule.dstStart.time -
                     rule.standardOffset;
  changes.dstEnd = dayOfRule(rule.dstEnd, year) * secondsPerDay + rule.dstEnd.time - rule.dstOffset;
  return changes;
}

int posixYearOf(Seconds instant) {
  instant = std::clamp(instant, -instantLimit, instantLimit);
  return civilFromDays(floorDivide(instant, secondsPerDay)).year;
}

// The last change at or before the instant among those of four years
// around it: a change may move up to a week past the end of its year, so
// the year two before always has one earlier. Where an end and a start fall
// on the same instant (daylight time all year, "0/0,J365/25"), the start
// is taken as the later, and daylight time goes on.
PosixLocalTime posixLocalTimeAt(const PosixZoneRule& rule, Seconds instant) {
  PosixLocalTime standard{rule.standardOffset, false};
  if (!rule.hasDst) return standard;
  instant = std::clamp(instant, -instantLimit, instantLimit);
  const int year = posixYearOf(instant);
  bool found = false;
  Seconds bestTime = 0;
  bool bestIsStart = false;
  for (int y = year - 2; y <= year + 1; ++y) {
    const PosixYearChanges changes = posixChangesOfYear(rule, y);
    const Seconds times[2] = {changes.dstEnd, changes.dstStart};
    for (int isStart = 0; isStart < 2; ++isStart) {
      const Seconds t = times[isStart];
      if (t > instant) continue;
      if (!found || t > bestTime || (t == bestTime && isStart)) {
        found = true;
        bestTime = t;
        bestIsStart = isStart != 0;
      }
    }
  }
  if (found && bestIsStart) return {rule.dstOffset, true};
  return standard;
}

}  // namespace quelmaris::night
