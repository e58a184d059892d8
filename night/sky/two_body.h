// Two-body motion about the Sun, for comets and minor planets given by
// osculating elements: ellipses, the parabola and hyperbolas, e from 0 to
// 10, any time from perihelion.
//
// Method: universal variables referred to the perihelion (Danby,
// Fundamentals of Celestial Mechanics, 2nd ed., ch. 6.9; Goodyear, AJ 70,
// 1965), so that nothing divides by 1 - e and nothing cancels near e = 1.
// With mu = k^2, beta = mu (1 - e) / q and the Stumpff functions c_k of
// beta s^2, the universal anomaly s solves
//     t - T = q s + mu e s^3 c3,   (dt/ds = r = q + mu e s^2 c2)
// and the place in the orbit's plane is
//     x = q - mu s^2 c2,   y = sqrt(mu q (1 + e)) s c1.
// s is found by Newton's method from above, where the time is convex in s:
// the start is the least of several upper bounds (t/q; the cubic of c3 =
// 1/6 for e >= 1; a Newton step from a lower bound, the cubic for e < 1
// and asinh(M/e) for hyperbolas, M the hyperbolic mean anomaly; E = pi for
// ellipses), so a few steps reach full precision at every e and time (far
// along a hyperbola, sqrt(-beta) s > 6, the last steps are taken in
// H = sqrt(-beta) s itself, whose rounding sinh H would multiply). An
// ellipse's time is first reduced modulo its period, the period and the
// reduction in double-double arithmetic, so that many periods from
// perihelion keep the precision of one. The Stumpff functions come from
// their series where |beta s^2| is small (and for every hyperbolic argument
// up to 36, where the series has no cancellation), from closed forms that do
// not cancel beyond: c2 = 2 sin^2(sqrt(z)/2)/z, c3 = (sqrt(z) - sin
// sqrt(z))/z^1.5 with sqrt(z) >= 2, and their hyperbolic forms.
//
// Measured against a 50-digit solution of the classical equations
// (tests/night/sky/reference_two_body.py): x, y and r within 1.1e-15 of r
// for ellipses and the parabola, 2.0e-15 for hyperbolas (the rounding of
// their coefficients, far out).
//
// k is the Gaussian gravitational constant 0.01720209895 (AU^1.5/day), the
// body's mass neglected, as the Minor Planet Center's elements assume.
#pragma once

#include "night/sky/apparent_place.h"

namespace quelmaris::night {

inline constexpr double gaussianGravitationalConstant = 0.01720209895;

// An osculating heliocentric orbit, its angles referred to the ecliptic and
// equinox of J2000 (as the Minor Planet Center and JPL give them).
struct Orbit {
  double q = 1;               // perihelion distance, AU (> 0)
  double e = 0;               // eccentricity, 0 <= e <= 10 (ellipse, parabola, hyperbola)
  double inclination = 0;     // degrees
  double node = 0;            // longitude of the ascending node, degrees
  double perihelion = 0;      // argument of perihelion, degrees
  double perihelionTime = 0;  // Julian date (TT) of the perihelion passage
};

// Position in the orbit's plane at dt days after perihelion (negative before):
// x towards the perihelion, y 90 degrees ahead in the direction of motion, AU;
// also the heliocentric distance r (AU). Full double precision for every e.
// NaN (x, y and r) for q <= 0, e < 0 or a NaN argument; an infinite dt gives
// NaN or infinities.
struct PlanePosition {
  double x = 0, y = 0, r = 0;
};
PlanePosition orbitPlanePosition(double q, double e, double dtDays);

// Heliocentric position at the Julian date jdTT (TT), AU, in the mean equator
// and equinox of J2000 (the ecliptic of J2000 turned by the obliquity 84381.448").
Vec3 heliocentricOrbitPosition(const Orbit& orbit, double jdTT);

}  // namespace quelmaris::night
