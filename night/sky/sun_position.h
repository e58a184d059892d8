// The Earth around the Sun from VSOP87 (Bretagnon & Francou 1988), version
// B (ecliptic and equinox of J2000), truncated (the terms kept
// are in vsop87_earth_table.h, written by generate_series_tables.py from
// KStars' data files), turned to the FK5 equator of J2000 by the rotation
// of Meeus (Astronomical Algorithms, 1998, chapter 26) that includes the
// FK5 correction.
#pragma once

#include "night/numbers/rotations.h"
#include "night/sky/vsop87_term.h"

namespace quelmaris::night {

struct EarthState {
  Vec3 position;  // heliocentric, AU, FK5 equator and equinox of J2000
  Vec3 velocity;  // AU per day, the same frame
};

// T: Julian centuries of TT from J2000.
EarthState earthHeliocentric(double T);

// A body of VSOP87 version B at T, heliocentric, FK5 J2000 (the Earth's
// evaluation: earthHeliocentric is this on the Earth's tables); the velocity
// only when asked (zero otherwise).
EarthState vsop87Heliocentric(const Vsop87Body& body, double T, bool withVelocity);

}  // namespace quelmaris::night
