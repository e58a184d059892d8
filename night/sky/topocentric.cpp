#include "night/sky/topocentric.h"

#include <cmath>

namespace quelmaris::night {

SiteFrame siteFrame(double latitudeDegrees, double longitudeDegrees, double heightMetres) {
  constexpr double a = 6378.137;
  constexpr double oneMinusF = 1 - 1 / 298.257223563;
  SiteFrame s;
  double phi = latitudeDegrees * degree;
  s.sinLatitude = sine(phi);
  s.cosLatitude = cosine(phi);
  s.longitude = longitudeDegrees * degree;
  double c = 1 / std::sqrt(s.cosLatitude * s.cosLatitude +
                           oneMinusF * oneMinusF * s.sinLatitude * s.sinLatitude);
  double h = heightMetres / 1000;
  s.equatorialKm = (a * c + h) * s.cosLatitude;
  s.polarKm = (a * oneMinusF * oneMinusF * c + h) * s.sinLatitude;
  return s;
}

namespace {

Vec3 sitePositionAt(const SiteFrame& site, double c, double s) {
  return {site.equatorialKm * c, site.equatorialKm * s, site.polarKm};
}

// The local east, north and up of v, as vectors of the equator of date, at
// a sidereal time of cosine c and sine s.
struct LocalAxes {
  double east, north, up;
};
LocalAxes localAxes(const SiteFrame& site, double c, double s, Vec3 v) {
  return {-s * v.x + c * v.y, -site.sinLatitude * (c * v.x + s * v.y) + site.cosLatitude * v.z,
          site.cosLatitude * (c * v.x + s * v.y) + site.sinLatitude * v.z};
}

double altitudeOf(const LocalAxes& a) { return arcTangent2(a.up, std::sqrt(a.east * a.east + a.north * a.north)); }

}  // namespace

Vec3 sitePosition(const SiteFrame& site, double lst) {
  double s = 0, c = 0;
  sineAndCosine(lst, s, c);
  return sitePositionAt(site, c, s);
}

Horizontal horizontal(const SiteFrame& site, double lst, Vec3 v) {
  double s = 0, c = 0;
  sineAndCosine(lst, s, c);
  const LocalAxes a = localAxes(site, c, s, v);
  Horizontal h;
  h.altitude = altitudeOf(a);
  h.azimuth = wrapTwoPi(arcTangent2(a.east, a.north));
  return h;
}

SeenAltitude seenAltitude(const SiteFrame& site, double lst, Vec3 geocentric) {
  double s = 0, c = 0;
  sineAndCosine(lst, s, c);
  SeenAltitude seen;
  seen.place = geocentric - sitePositionAt(site, c, s);
  seen.altitude = altitudeOf(localAxes(site, c, s, seen.place));
  return seen;
}

Horizontal horizontalFromHourAngle(const SiteFrame& site, double hourAngle, double declination) {
  // The direction at lst = 0 with right ascension -hourAngle.
  return horizontal(site, 0, fromSpherical(-hourAngle, declination));
}

}  // namespace quelmaris::night
