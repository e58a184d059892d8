// Dates, clock readings and UT offsets as the planner writes them.
#pragma once

#include <string>

#include "night/zones/civil_time.h"
#include "night/zones/time_zone.h"

namespace quelmaris::night {

// "2020-07-14"
std::string dateText(CivilDate date);
// "+05:45", "-04:00" ("+00:44:30" where the offset has seconds).
std::string offsetText(int offsetSeconds);
// A local reading (or UTC) as "2020-07-14T20:49:18".
std::string readingText(Seconds reading);
// The instant in the zone's local time with its offset, ISO 8601:
// "2020-07-14T20:49:18-04:00".
std::string localText(const TimeZone& zone, Seconds utc);
// "2020-07-15T00:49:18Z"
std::string utcText(Seconds utc);
// The local clock of the instant: "20:49:18", or "20:49" without seconds.
std::string clockText(const TimeZone& zone, Seconds utc, bool withSeconds);
// The instant to the nearest second (halves up).
Seconds nearestSecond(double instant);

}  // namespace quelmaris::night
