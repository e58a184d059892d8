// The records the observation dialogue holds from one question to the next.
#pragma once

#include "astro/day_count.h"
#include "astro/horizon.h"
#include "astro/sexagesimal.h"

namespace quelmaris {

struct ObservingSite {
  float latitude = 0;   // degrees, north positive
  float longitude = 0;  // degrees, east positive
  float utOffset = 0;   // hours added to a local clock time to obtain UT
};

struct SkyObject {
  float RA = 0;   // hours
  float DEC = 0;  // degrees
};

}  // namespace quelmaris
