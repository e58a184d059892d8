// Apparent sidereal time: the Earth rotation angle (IAU 2000), the IAU 2006
// Greenwich mean sidereal time built on it (Capitaine et al. 2003), and the
// equation of the equinoxes of IAU 1994 (delta psi cos epsilon and its two
// complementary terms) from the planner's nutation.
#pragma once

#include "night/sky/precession_nutation.h"

namespace quelmaris::night {

// Radians in 0..2 pi.
double earthRotationAngle(double daysUt1FromJ2000);
// T: centuries of TT from J2000.
double greenwichMeanSiderealTime(double daysUt1FromJ2000, double T);
// Radians.
double equationOfEquinoxes(double T, Nutation nutation, double meanObliquity);
// The apparent sidereal time at the instant (seconds of UTC since 1970),
// longitude east in radians: radians in 0..2 pi.
double localApparentSiderealTime(double instant, double longitude);

}  // namespace quelmaris::night
