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

Vec3 sitePosition(const SiteFrame& site, double lst) {
  return {site.equatorialKm * cosine(lst), site.equatorialKm * sine(lst), site.polarKm};
}

Horizontal horizontal(const SiteFrame& site, double lst, Vec3 v) {
  double c = cosine(lst), s = sine(lst);
  // The local east, north and up, as vectors of the equator of date.
  double east = -s * v.x + c * v.y;
  double north = -site.sinLatitude * (c * v.x + s * v.y) + site.cosLatitude * v.z;
  double up = site.cosLatitude * (c * v.x + s * v.y) + site.sinLatitude * v.z;
  Horizontal h;
  h.altitude = arcTangent2(up, std::sqrt(east * east + north * north));
  h.azimuth = wrapTwoPi(arcTangent2(east, north));
  return h;
}

Horizontal horizontalFromHourAngle(const SiteFrame& site, double hourAngle, double declination) {
  // The direction at lst = 0 with right ascension -hourAngle.
  return horizontal(site, 0, fromSpherical(-hourAngle, declination));
}

}  // namespace quelmaris::night
