// The zone database compiled into the builds that have no zone directory of
// their own (Windows, the web page): every zone and link of the tzdata.zi
// the build was made from, compiled by zic -b slim (the library
// quelmaris_night_zones, from night/zones/generate_embedded_zones.py; see
// cmake/zone_data.cmake).
#pragma once

#include "night/zones/time_zone.h"

namespace quelmaris::night {

const ZoneTable& embeddedZoneTable();

}  // namespace quelmaris::night
