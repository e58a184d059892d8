// Air mass along the line of sight, and atmospheric transmissivity.
#pragma once

namespace quelmaris {

// The stored values of the air mass: Z in radians, its secant, and X.
struct AirmassSteps {
  float Z = 0;
  float SECZ = 0;
  float X = 0;
};

// airmass, airmassSteps: the air mass X along the line of sight.
//
// Given:
//   ELEV  elevation in degrees (geometric: there is no refraction)
//
// Returned (airmassSteps; airmass returns X alone):
//   Z     zenith distance in radians, ((90 - ELEV) * PI) / 180
//   SECZ  1 / cos(Z)
//   X     SECZ - 0.0018167 t - 0.002875 t^2 - 0.000808 t^3, t = SECZ - 1;
//         1 at ELEV 90
//
// The polynomial is Hardie's (R. H. Hardie, Photoelectric reductions, in
// Astronomical Techniques, ed. W. A. Hiltner, 1962), a fit to Bemporad's
// tables of the air mass of a refracting atmosphere. X is within 1 % of the
// exact air mass (refraction included) above 5 degrees of elevation and
// within 10 % above 3.2 degrees (tests/reference/airmass_accuracy.py).
// Nothing guards it near or below the horizon: X is a little over 13 near 3
// degrees, falls through 0 between 1.6 and 1.7 degrees, is very large and
// negative just above the horizon and very large and positive at 0. Always
// finite.
AirmassSteps airmassSteps(float ELEV);
float airmass(float ELEV);

// transmissivity: the fraction of the light that arrives, compared with an
// object at the zenith.
//
// Given:
//   X  air mass, from airmass
//   k  extinction coefficient of the band, magnitudes per unit air mass
//
// Returned:
//   A  10 ^ (-0.4 * k * (X - 1)): 1 at X 1 or k 0; plus infinity or 0 when
//      the power leaves the 32-bit range.
float transmissivity(float X, float k);

}  // namespace quelmaris
