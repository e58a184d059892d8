#include "night/sky/precession_nutation.h"

#include <cmath>

namespace quelmaris::night {
namespace {

// Multiples of D, M, M', F, Omega and the coefficients in 0.0001":
// delta psi = (s + s1 T) sin(argument), delta epsilon = (c + c1 T)
// cos(argument). The IAU 1980 series' terms of 0.001" and more in delta
// psi (as tabulated in Meeus, Astronomical Algorithms, table 22.A); each
// dropped term is under 0.001" (the apparent places stay within 0.3" of
// ERFA's IAU 2006/2000A ones from 1900 to 2100: tests/night).
struct NutationTerm {
  signed char d, m, mPrime, f, omega;
  double s, s1, c, c1;
};

constexpr NutationTerm nutationTerms[] = {
    {0, 0, 0, 0, 1, -171996, -174.2, 92025, 8.9},
    {-2, 0, 0, 2, 2, -13187, -1.6, 5736, -3.1},
    {0, 0, 0, 2, 2, -2274, -0.2, 977, -0.5},
    {0, 0, 0, 0, 2, 2062, 0.2, -895, 0.5},
    {0, 1, 0, 0, 0, 1426, -3.4, 54, -0.1},
    {0, 0, 1, 0, 0, 712, 0.1, -7, 0},
    {-2, 1, 0, 2, 2, -517, 1.2, 224, -0.6},
    {0, 0, 0, 2, 1, -386, -0.4, 200, 0},
    {0, 0, 1, 2, 2, -301, 0, 129, -0.1},
    {-2, -1, 0, 2, 2, 217, -0.5, -95, 0.3},
    {-2, 0, 1, 0, 0, -158, 0, 0, 0},
    {-2, 0, 0, 2, 1, 129, 0.1, -70, 0},
    {0, 0, -1, 2, 2, 123, 0, -53, 0},
    {2, 0, 0, 0, 0, 63, 0, 0, 0},
    {0, 0, 1, 0, 1, 63, 0.1, -33, 0},
    {2, 0, -1, 2, 2, -59, 0, 26, 0},
    {0, 0, -1, 0, 1, -58, -0.1, 32, 0},
    {0, 0, 1, 2, 1, -51, 0, 27, 0},
    {-2, 0, 2, 0, 0, 48, 0, 0, 0},
    {0, 0, -2, 2, 1, 46, 0, -24, 0},
    {2, 0, 0, 2, 2, -38, 0, 16, 0},
    {0, 0, 2, 2, 2, -31, 0, 13, 0},
    {0, 0, 2, 0, 0, 29, 0, 0, 0},
    {-2, 0, 1, 2, 2, 29, 0, -12, 0},
    {0, 0, 0, 2, 0, 26, 0, 0, 0},
    {-2, 0, 0, 2, 0, -22, 0, 0, 0},
    {0, 0, -1, 2, 1, 21, 0, -10, 0},
    {0, 2, 0, 0, 0, 17, -0.1, 0, 0},
    {2, 0, -1, 0, 1, 16, 0, -8, 0},
    {-2, 2, 0, 2, 2, -16, 0.1, 7, 0},
    {0, 1, 0, 0, 1, -15, 0, 9, 0},
    {-2, 0, 1, 0, 1, -13, 0, 7, 0},
    {0, -1, 0, 0, 1, -12, 0, 6, 0},
    {0, 0, 2, -2, 0, 11, 0, 0, 0},
    {2, 0, -1, 2, 1, -10, 0, 5, 0},
};


}  // namespace

Nutation nutationIau1980(double T) {
  // The fundamental arguments of the IAU 1980 theory, degrees (Meeus 22).
  double T2 = T * T, T3 = T2 * T;
  double d = reducedDegrees(297.85036 + 445267.111480 * T - 0.0019142 * T2 + T3 / 189474);
  double m = reducedDegrees(357.52772 + 35999.050340 * T - 0.0001603 * T2 - T3 / 300000);
  double mPrime = reducedDegrees(134.96298 + 477198.867398 * T + 0.0086972 * T2 + T3 / 56250);
  double f = reducedDegrees(93.27191 + 483202.017538 * T - 0.0036825 * T2 + T3 / 327270);
  double omega = reducedDegrees(125.04452 - 1934.136261 * T + 0.0020708 * T2 + T3 / 450000);
  double psi = 0, epsilon = 0;
  for (const NutationTerm& term : nutationTerms) {
    double argument = term.d * d + term.m * m + term.mPrime * mPrime + term.f * f + term.omega * omega;
    double sa = 0, ca = 0;
    sineAndCosine(argument, sa, ca);
    psi += (term.s + term.s1 * T) * sa;
    epsilon += (term.c + term.c1 * T) * ca;
  }
  return {psi * 1e-4 * arcsecond, epsilon * 1e-4 * arcsecond};
}

double meanObliquityIau1980(double T) {
  return (84381.448 + T * (-46.8150 + T * (-0.00059 + T * 0.001813))) * arcsecond;
}

Mat3 precessionIau1976(double T) {
  double zeta = T * (2306.2181 + T * (0.30188 + T * 0.017998)) * arcsecond;
  double z = T * (2306.2181 + T * (1.09468 + T * 0.018203)) * arcsecond;
  double theta = T * (2004.3109 + T * (-0.42665 + T * -0.041833)) * arcsecond;
  return rotationZ(-z) * rotationY(theta) * rotationZ(-zeta);
}

Mat3 nutationMatrix(double meanObliquity, Nutation nutation) {
  return rotationX(-(meanObliquity + nutation.obliquity)) * rotationZ(-nutation.longitude) *
         rotationX(meanObliquity);
}

}  // namespace quelmaris::night
