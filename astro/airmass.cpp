// Air mass and transmissivity, one operation at a time in the extended type,
// rounded to a 32-bit float where Z, SECZ, X and A are stored.
#include "astro/airmass.h"

#include "astro/horizon.h"
#include "extended/extended.h"

namespace quelmaris {

namespace {

// Hardie's coefficients, held as 64-bit floats (the third is 0.000808).
constexpr double firstCoefficient = 0.0018167;
constexpr double secondCoefficient = 0.002875;
constexpr double thirdCoefficient = 0.000808;
// Magnitudes to powers of ten, held as a 32-bit float (a little above 0.4).
constexpr float magnitudeToPower = 0.4f;

}  // namespace

AirmassSteps airmassSteps(float ELEV) {
  AirmassSteps s;
  // ((90 - ELEV) * PI) / 180: at ELEV 0 this is PI / 2, a little more than
  // pi / 2, so cos(Z) is a tiny negative number and never 0.
  s.Z = static_cast<float>(((90 - extended(ELEV)) * extended(PI)) / 180);
  s.SECZ = static_cast<float>(1 / cosExtended(extended(s.Z)));

  // The square and cube as products, exact to the 64-bit significand also
  // for t <= 0.
  Extended t = extended(s.SECZ) - 1;
  Extended p = extended(s.SECZ) - t * extended(firstCoefficient);
  p = p - (t * t) * extended(secondCoefficient);
  p = p - ((t * t) * t) * extended(thirdCoefficient);
  s.X = static_cast<float>(p);
  return s;
}

float airmass(float ELEV) { return airmassSteps(ELEV).X; }

float transmissivity(float X, float k) {
  Extended y = -extended(magnitudeToPower) * extended(k);
  y = y * (extended(X) - 1);
  return static_cast<float>(powerOfTen(y));
}

}  // namespace quelmaris
