// Sidereal time, hour angle, elevation and azimuth.
//
// One operation at a time in the extended type; each named quantity is
// rounded to a 32-bit float when it is stored and read back rounded. Angles
// of thousands of degrees are left as they are: the resolution of a 32-bit
// float at that size, and PI being the 32-bit float, both show in the
// printed digits.
#include "astro/horizon.h"

#include "extended/extended.h"

namespace quelmaris {

namespace {

constexpr double siderealDegreesPerDay = 0.985647;   // held as a 64-bit float
constexpr float siderealTimeAtJ2000 = 100.46f;       // degrees, a 32-bit float


// (x * PI) / 180, the product first; never stored.
Extended radians(float degrees) { return (extended(degrees) * extended(PI)) / 180; }

// One subtraction of 360 when above 360 (exactly 360 stays), then one
// addition when below 0 (exactly 0 stays); each result stored.
float reducedOnce(float degrees) {
  if (!(360 >= extended(degrees))) {
    degrees = static_cast<float>(extended(degrees) - 360);
  }
  if (extended(degrees) < 0) {
    degrees = static_cast<float>(extended(degrees) + 360);
  }
  return degrees;
}

// arctan(x / sqrt(1 - x * x)) for a stored sine or cosine x. When rounding
// has put x at or beyond +-1, 1 - x * x is zero or negative; the quotient
// then counts as +-infinity, whose arctangent is the exact quarter turn in
// extended precision (not PI / 2).
Extended arcsineOfStored(float x) {
  Extended value = extended(x);
  Extended rest = 1 - value * value;
  Extended quotient;
  if (rest <= 0) {
    quotient = value > 0 ? infinityExtended() : -infinityExtended();
  } else {
    quotient = value / sqrtExtended(rest);
  }
  return atanExtended(quotient);
}

}  // namespace

float siderealTime(float DAYS, float UT, float LON) {
  Extended sum = extended(DAYS) * extended(siderealDegreesPerDay);
  sum = sum + extended(siderealTimeAtJ2000);
  sum = sum + extended(LON);
  Extended rotation = extended(UT) * 15;
  float LST = static_cast<float>(sum + rotation);
  return reducedOnce(LST);
}

float hourAngle(float LST, float RA) {
  Extended raDegrees = extended(RA) * 360;
  raDegrees = raDegrees / 24;
  float HA = static_cast<float>(extended(LST) - raDegrees);
  return reducedOnce(HA);
}

HorizonSteps horizonSteps(float LAT, float DEC, float HA) {
  HorizonSteps s;
  s.sinDEC = static_cast<float>(sinExtended(radians(DEC)));
  s.cosDEC = static_cast<float>(cosExtended(radians(DEC)));
  s.sinLAT = static_cast<float>(sinExtended(radians(LAT)));
  s.cosLAT = static_cast<float>(cosExtended(radians(LAT)));
  s.cosHA = static_cast<float>(cosExtended(radians(HA)));
  s.sinHA = static_cast<float>(sinExtended(radians(HA)));

  // sinLAT * sinDEC + (cosLAT * cosDEC) * cosHA.
  Extended overhead = extended(s.sinLAT) * extended(s.sinDEC);
  Extended around = extended(s.cosLAT) * extended(s.cosDEC);
  around = around * extended(s.cosHA);
  s.sinALT = static_cast<float>(overhead + around);

  s.ALT = static_cast<float>(arcsineOfStored(s.sinALT));
  s.ELEV = static_cast<float>((extended(s.ALT) * 180) / extended(PI));
  s.cosALT = static_cast<float>(cosExtended(extended(s.ALT)));

  // (sinDEC - sinLAT * sinALT) / (cosLAT * cosALT); no cosine of a 32-bit
  // angle is exactly 0, so the divisor is never 0.
  Extended numerator = extended(s.sinDEC) - extended(s.sinLAT) * extended(s.sinALT);
  Extended divisor = extended(s.cosLAT) * extended(s.cosALT);
  s.cosAZ = static_cast<float>(numerator / divisor);

  s.AZ = static_cast<float>(extended(PI) / 2 - arcsineOfStored(s.cosAZ));
  s.AZM = static_cast<float>((extended(s.AZ) * 180) / extended(PI));
  // West of the meridian (strictly): at HA exactly 180 sinHA is a tiny
  // negative number, since PI is a little more than pi.
  if (extended(s.sinHA) > 0) {
    s.AZM = static_cast<float>(360 - extended(s.AZM));
  }
  return s;
}

HorizonResult horizonCoordinates(float LAT, float DEC, float HA) {
  HorizonSteps s = horizonSteps(LAT, DEC, HA);
  HorizonResult result;
  result.ELEV = s.ELEV;
  result.AZM = s.AZM;
  return result;
}

}  // namespace quelmaris
