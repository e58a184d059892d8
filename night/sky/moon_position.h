// The Moon's geocentric place from the ELP-2000/82 series truncated as in
// Meeus (Astronomical Algorithms, 1998, chapter 47): 60 periodic terms in
// longitude and distance and 60 in latitude (moon_series_table.h, written
// by generate_series_tables.py from KStars' data files), the additive
// terms A1, A2, A3 and the factor E of the Earth's orbital eccentricity;
// about 10" in longitude and 4" in latitude.
#pragma once

#include "night/sky/apparent_place.h"

namespace quelmaris::night {

struct MoonEcliptic {
  double longitude = 0;  // radians, mean ecliptic and equinox of date
  double latitude = 0;   // radians
  double distance = 0;   // km, between the centres of the Earth and Moon
};

// T: Julian centuries of TT from J2000.
MoonEcliptic moonGeocentric(double T);
// The apparent geocentric place (the longitude plus delta psi, turned by
// the true obliquity), true equator and equinox of date, km.
Vec3 apparentMoon(const DateFrame& frame);

inline constexpr double moonRadiusKm = 1737.4;  // IAU mean radius

}  // namespace quelmaris::night
