#include "night/sky/sidereal_time.h"

#include <cmath>

#include "night/sky/delta_t.h"

namespace quelmaris::night {

double earthRotationAngle(double days) {
  // 2 pi (0.7790572732640 + 1.00273781191135448 Du), with the whole days
  // taken out first to keep the fraction's bits.
  double fraction = days - std::floor(days);
  return wrapTwoPi(twoPi * (fraction + 0.7790572732640 + 0.00273781191135448 * days));
}

double greenwichMeanSiderealTime(double days, double T) {
  double polynomial =
      0.014506 + T * (4612.156534 + T * (1.3915817 + T * (-0.00000044 + T * (-0.000029956 + T * -0.0000000368))));
  return wrapTwoPi(earthRotationAngle(days) + polynomial * arcsecond);
}

double equationOfEquinoxes(double T, Nutation nutation, double meanObliquity) {
  double omega = (125.04452 - 1934.136261 * T) * degree;
  return nutation.longitude * cosine(meanObliquity) +
         (0.00264 * sine(omega) + 0.000063 * sine(2 * omega)) * arcsecond;
}

double localApparentSiderealTime(double instant, double longitude) {
  double T = centuriesTtFromJ2000(instant);
  double epsilon = meanObliquityIau1980(T);
  double gmst = greenwichMeanSiderealTime(daysUt1FromJ2000(instant), T);
  return wrapTwoPi(gmst + equationOfEquinoxes(T, nutationIau1980(T), epsilon) + longitude);
}

}  // namespace quelmaris::night
