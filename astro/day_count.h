// The day count from J2000.0 (2000 January 1, 12 h UT) of an observation.
#pragma once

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

bool isLeapYear(int year);
// Day of the year, with the next-day rule against the previous time.
float dayNumber(CalendarDate date, float UT, float previousUT, float utOffset);
// Days from J2000.0 to the moment of observation.
float daysFromJ2000(float UT, float DN, CalendarDate date);

}  // namespace quelmaris
