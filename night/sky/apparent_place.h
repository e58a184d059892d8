// Apparent places of date: a direction of the FK5 (J2000) frame, shifted by
// the annual aberration (the Earth's velocity from VSOP87, exact special
// relativistic formula), then precessed (IAU 1976) and nutated (IAU 1980)
// to the true equator and equinox of date. Light deflection by the Sun
// (under 0.01" beyond 45 degrees from it) is left out.
#pragma once

#include "night/sky/precession_nutation.h"
#include "night/sky/sun_position.h"

namespace quelmaris::night {

// What the apparent places of one instant share.
struct DateFrame {
  double T = 0;               // Julian centuries of TT from J2000
  Nutation nutation;
  double meanObliquity = 0;   // radians
  Mat3 precessionNutation;    // FK5 J2000 to the true equator of date
  EarthState earth;           // heliocentric
};

DateFrame dateFrame(double instant);

// The speed of light, AU a day (c = 299792.458 km/s, AU = 149597870.7 km).
inline constexpr double lightAuPerDay = 173.14463267424034;

// A body of the Sun's at t - tau against the Earth at t, AU, FK5 J2000:
// heliocentricAt(T) its place at T (Julian centuries of TT), returned for
// t - tau in 'heliocentric', and the geocentric vector. Three evaluations:
// at t, then twice at the light-time of the last (the third moves a
// planet's place by under 0.001").
template <class Place>
Vec3 lightTimeCorrected(const DateFrame& frame, Place heliocentricAt, Vec3& heliocentric) {
  Vec3 p = heliocentricAt(frame.T);
  for (int i = 0; i < 2; ++i) {
    double tauDays = norm(p - frame.earth.position) / lightAuPerDay;
    p = heliocentricAt(frame.T - tauDays / 36525.0);
  }
  heliocentric = p;
  return p - frame.earth.position;
}

// The same for places of one body a step apart in time, in order (a
// grid): tauDays, the light-time found for the place before, starts the
// next, and is replaced by this one's. Two evaluations: the guess's error
// (the change of the light-time over the step) is multiplied by the rate
// of the distance over c (1e-4 at 30 km/s): a step of a day at 30 km/s
// leaves 1e-8 days, 26 m, under 0.1 milliarcsecond at 1 AU.
template <class Place>
Vec3 lightTimeCorrectedFrom(const DateFrame& frame, Place heliocentricAt, double& tauDays, Vec3& heliocentric) {
  Vec3 p = heliocentricAt(frame.T - tauDays / 36525.0);
  tauDays = norm(p - frame.earth.position) / lightAuPerDay;
  p = heliocentricAt(frame.T - tauDays / 36525.0);
  heliocentric = p;
  return p - frame.earth.position;
}

// A unit direction of J2000 to its apparent direction of date (unit).
Vec3 apparentDirection(const DateFrame& frame, Vec3 j2000);
// The Sun's apparent geocentric place, true equator of date, AU.
Vec3 apparentSun(const DateFrame& frame);

}  // namespace quelmaris::night
