// Local sidereal time, hour angle, and the horizon coordinates of an object.
#pragma once

namespace quelmaris {

// Pi rounded to a 32-bit float: every conversion between degrees and radians
// uses this value, not pi itself.
inline constexpr float PI = 3.14159265358979323846f;

// The results of one observation pass, in degrees; X and A are filled by
// airmass and transmissivity.
struct HorizonResult {
  float ELEV = 0;
  float AZM = 0;
  float X = 0;
  float A = 0;
};

float siderealTime(float DAYS, float UT, float LON);
float hourAngle(float LST, float RA);
// Fills ELEV and AZM of the result.
HorizonResult horizonCoordinates(float LAT, float DEC, float HA);

}  // namespace quelmaris
