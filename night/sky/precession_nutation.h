// Precession and nutation of the planner: the IAU 1976 precession (Lieske
// et al. 1977) and the IAU 1980 nutation series (Wahr; Seidelmann 1982)
// truncated to its terms of 0.001" and more, with the IAU 1980 mean
// obliquity. Against the IAU 2006/2000A model the apparent places differ
// by less than 0.3" between 1900 and 2100 (most of it the precession
// rate's correction of IAU 2000).
#pragma once

#include "night/numbers/rotations.h"

namespace quelmaris::night {

struct Nutation {
  double longitude = 0;  // delta psi, radians
  double obliquity = 0;  // delta epsilon, radians
};

// T: Julian centuries of TT from J2000.0.
Nutation nutationIau1980(double T);
double meanObliquityIau1980(double T);  // radians
// The mean equator and equinox of J2000 (FK5) to those of date.
Mat3 precessionIau1976(double T);
// The mean equator and equinox of date to the true ones.
Mat3 nutationMatrix(double meanObliquity, Nutation nutation);

}  // namespace quelmaris::night
