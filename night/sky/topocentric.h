// The site on the WGS84 ellipsoid (a = 6378137 m, f = 1 / 298.257223563),
// its geocentric place in the true equator of date, and horizontal
// coordinates (true altitude, azimuth from north through east) of
// topocentric directions, with the geodetic latitude as the astronomical
// one.
#pragma once

#include "night/numbers/rotations.h"

namespace quelmaris::night {

struct SiteFrame {
  double sinLatitude = 0, cosLatitude = 1;
  double longitude = 0;       // radians, east positive
  double equatorialKm = 0;    // distance from the axis, km
  double polarKm = 0;         // distance from the equator's plane, km
};

SiteFrame siteFrame(double latitudeDegrees, double longitudeDegrees, double heightMetres);

// The site's geocentric position, km, true equator of date, at local
// apparent sidereal time lst (radians).
Vec3 sitePosition(const SiteFrame& site, double lst);

struct Horizontal {
  double altitude = 0;  // radians
  double azimuth = 0;   // radians, 0..2 pi
};

// A topocentric vector (any length) of the true equator of date.
Horizontal horizontal(const SiteFrame& site, double lst, Vec3 v);
// A geocentric place (km, true equator of date) seen from the site at lst:
// the topocentric vector and its altitude, as sitePosition and horizontal
// give them, with the sidereal time's cosine and sine computed once and no
// azimuth.
struct SeenAltitude {
  Vec3 place;
  double altitude = 0;  // radians
};
SeenAltitude seenAltitude(const SiteFrame& site, double lst, Vec3 geocentric);
// A direction given by its hour angle (west positive) and declination.
Horizontal horizontalFromHourAngle(const SiteFrame& site, double hourAngle, double declination);

inline constexpr double astronomicalUnitKm = 149597870.7;

}  // namespace quelmaris::night
