#include "night/sky/moon_position.h"

#include <cmath>

#include "night/sky/moon_series_table.h"

namespace quelmaris::night {

MoonEcliptic moonGeocentric(double T) {
  double T2 = T * T, T3 = T2 * T, T4 = T3 * T;
  // Mean longitude, elongation, the Sun's and Moon's mean anomalies, the
  // argument of latitude (Meeus 47.1 to 47.5).
  double lPrime = reducedDegrees(218.3164477 + 481267.88123421 * T - 0.0015786 * T2 + T3 / 538841 - T4 / 65194000);
  double d = reducedDegrees(297.8501921 + 445267.1114034 * T - 0.0018819 * T2 + T3 / 545868 - T4 / 113065000);
  double m = reducedDegrees(357.5291092 + 35999.0502909 * T - 0.0001536 * T2 + T3 / 24490000);
  double mPrime = reducedDegrees(134.9633964 + 477198.8675055 * T + 0.0087414 * T2 + T3 / 69699 - T4 / 14712000);
  double f = reducedDegrees(93.2720950 + 483202.0175233 * T - 0.0036539 * T2 - T3 / 3526000 + T4 / 863310000);
  double a1 = reducedDegrees(119.75 + 131.849 * T);
  double a2 = reducedDegrees(53.09 + 479264.290 * T);
  double a3 = reducedDegrees(313.45 + 481266.484 * T);
  double e = 1 - 0.002516 * T - 0.0000074 * T2;
  const double eccentricity[3] = {1, e, e * e};

  double sumL = 0, sumR = 0, sumB = 0;
  for (const MoonLongitudeDistanceTerm& t : moonLongitudeDistanceTerms) {
    double argument = t.d * d + t.m * m + t.mPrime * mPrime + t.f * f;
    double factor = eccentricity[t.m < 0 ? -t.m : t.m];
    if (t.longitude != 0) sumL += factor * t.longitude * sine(argument);
    if (t.distance != 0) sumR += factor * t.distance * cosine(argument);
  }
  for (const MoonLatitudeTerm& t : moonLatitudeTerms) {
    double argument = t.d * d + t.m * m + t.mPrime * mPrime + t.f * f;
    sumB += eccentricity[t.m < 0 ? -t.m : t.m] * t.latitude * sine(argument);
  }
  sumL += 3958 * sine(a1) + 1962 * sine(lPrime - f) + 318 * sine(a2);
  sumB += -2235 * sine(lPrime) + 382 * sine(a3) + 175 * sine(a1 - f) + 175 * sine(a1 + f) +
          127 * sine(lPrime - mPrime) - 115 * sine(lPrime + mPrime);
  return {lPrime + sumL * 1e-6 * degree, sumB * 1e-6 * degree, 385000.56 + sumR / 1000};
}

Vec3 apparentMoon(const DateFrame& frame) {
  MoonEcliptic moon = moonGeocentric(frame.T);
  double epsilon = frame.meanObliquity + frame.nutation.obliquity;
  Vec3 ecliptic = fromSpherical(moon.longitude + frame.nutation.longitude, moon.latitude);
  Vec3 equatorial = rotationX(-epsilon) * ecliptic;
  return moon.distance * equatorial;
}

}  // namespace quelmaris::night
