// The Earth around the Sun from VSOP87 (Bretagnon & Francou 1988), version
// B (ecliptic and equinox of J2000), truncated to about 1" (the terms kept
// are in vsop87_earth_table.h, written by generate_series_tables.py from
// KStars' data files), turned to the FK5 equator of J2000 by the rotation
// of Meeus (Astronomical Algorithms, 1998, chapter 26) that includes the
// FK5 correction.
#pragma once

#include "night/numbers/rotations.h"

namespace quelmaris::night {

struct EarthState {
  Vec3 position;  // heliocentric, AU, FK5 equator and equinox of J2000
  Vec3 velocity;  // AU per day, the same frame
};

// T: Julian centuries of TT from J2000.
EarthState earthHeliocentric(double T);

}  // namespace quelmaris::night
