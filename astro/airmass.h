// Air mass along the line of sight, and atmospheric transmissivity.
#pragma once

namespace quelmaris {

// The stored values of the air mass: Z in radians, its secant, and X.
struct AirmassSteps {
  float Z = 0;
  float SECZ = 0;
  float X = 0;
};

// Hardie's polynomial in SECZ - 1 from ELEV in degrees, with no guard near
// or below the horizon: X is 1 at ELEV 90, a little over 13 near 3 degrees,
// through 0 between 1.6 and 1.7 degrees, very large and negative just above
// the horizon and very large and positive at 0. Always finite.
AirmassSteps airmassSteps(float ELEV);
float airmass(float ELEV);
// 10 ^ (-0.4 * k * (X - 1)): 1 at X 1 or k 0; plus infinity or 0 when the
// power leaves the 32-bit range.
float transmissivity(float X, float k);

}  // namespace quelmaris
