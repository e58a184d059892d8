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

// A unit direction of J2000 to its apparent direction of date (unit).
Vec3 apparentDirection(const DateFrame& frame, Vec3 j2000);
// The Sun's apparent geocentric place, true equator of date, AU.
Vec3 apparentSun(const DateFrame& frame);

}  // namespace quelmaris::night
