// Dates, clock readings and UT offsets as the planner writes them.
#pragma once

#include <string>

#include "night/plan/local_time.h"
#include "night/zones/civil_time.h"

namespace quelmaris::night {

// "2020-07-14"
std::string dateText(CivilDate date);
// "+05:45", "-04:00" ("+00:44:30" where the offset has seconds).
std::string offsetText(int offsetSeconds);
// A local reading (or UTC) as "2020-07-14T20:49:18".
std::string readingText(Seconds reading);
// The local reading with its offset, ISO 8601: "2020-07-14T20:49:18-04:00".
std::string localText(const LocalTime& time);
// "2020-07-15T00:49:18Z"
std::string utcText(Seconds utc);
// A Julian date as its reading on the same scale, to the second:
// 2459815.5 is "2022-08-24T00:00:00".
std::string julianDateText(double jd);
// The local clock: "20:49:18", or "20:49" without seconds.
std::string clockText(const LocalTime& time, bool withSeconds);

}  // namespace quelmaris::night
