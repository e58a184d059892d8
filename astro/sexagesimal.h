// Degrees or hours, minutes and seconds made into one decimal number.
#pragma once

#include <cstdint>

namespace quelmaris {

// The three numbers of one answer line as typed: degrees (or hours),
// minutes, seconds. No range test is made on any of them.
struct SexagesimalTriple {
  float first = 0;
  float minutes = 0;
  float seconds = 0;
};

// A local clock time: the hour rounded to an integer, minute and second with
// their fractions.
struct ClockTime {
  std::int16_t hour = 0;
  float minute = 0;
  float second = 0;
};

// Signed decimal degrees; the sign comes from the degrees field alone.
float angleFromDms(SexagesimalTriple dms);
// Decimal hours; a negative hour is simply added.
float hoursFromHms(SexagesimalTriple hms);
// Universal Time in hours: the clock time plus the site's UT offset, not
// brought into 0..24.
float universalTime(ClockTime time, float utOffset);

}  // namespace quelmaris
