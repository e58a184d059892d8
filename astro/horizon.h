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

// Every stored value of the horizon computation, in the order they are
// stored; the later steps read these rounded values.
struct HorizonSteps {
  float sinDEC = 0;
  float cosDEC = 0;
  float sinLAT = 0;
  float cosLAT = 0;
  float cosHA = 0;
  float sinHA = 0;
  float sinALT = 0;
  float ALT = 0;     // radians, -pi/2..pi/2
  float ELEV = 0;    // degrees, -90..90
  float cosALT = 0;
  float cosAZ = 0;
  float AZ = 0;      // radians, 0..pi, before the quadrant rule
  float AZM = 0;     // degrees from North through East, 0..360
};

// LST in degrees from DAYS, UT in hours and LON in degrees (east positive),
// brought toward 0..360 by at most one subtraction and one addition of 360:
// it stays in the thousands late in the years and below 0 early.
float siderealTime(float DAYS, float UT, float LON);
// HA in degrees from LST in degrees and RA in hours, reduced the same way.
float hourAngle(float LST, float RA);
// All stored values from LAT, DEC and HA in degrees (HA as it stands,
// unreduced).
HorizonSteps horizonSteps(float LAT, float DEC, float HA);
// ELEV and AZM of horizonSteps; X and A are left 0.
HorizonResult horizonCoordinates(float LAT, float DEC, float HA);

}  // namespace quelmaris
