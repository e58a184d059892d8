// The two-body solver where a fault is cheap to catch: Kepler's equation
// round-tripped from the eccentric and hyperbolic anomalies (in long
// double), near and many periods from perihelion; continuity across e = 1;
// the frame's turns, and an orbit's places between another's; arguments
// that must give NaN. The 50-digit comparison
// over the whole range of e is tests/night/sky/reference_two_body.py.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "night/sky/two_body.h"

namespace quelmaris::night {
namespace {

constexpr long double twoBodyK = 0.01720209895L;

double twoBodyRelativeError(PlanePosition got, long double x, long double y, long double r) {
  long double worst = std::fabs(got.x - x);
  worst = std::fmax(worst, std::fabs(got.y - y));
  worst = std::fmax(worst, std::fabs(got.r - r));
  return static_cast<double>(worst / r);
}

// An anomaly (E for an ellipse, H for a hyperbola) plus whole periods gives
// the time from perihelion; the time rounded to a double moves the anomaly
// by a known amount, applied to first order (its square is below 1e-30).
// The long double mean anomaly M is itself uncertain by about 2 ulps of M
// (1e-19 of it on x86), which moves E by that over 1 - e cos E: the bound is
// 3e-15 beyond that.
struct AnomalyCase {
  double q, e, anomaly, periods;
};

TEST(TwoBody, KeplersEquationRoundTrips) {
  std::vector<AnomalyCase> cases;
  for (double e : {0.0, 0.1, 0.5, 0.9, 0.99, 0.999}) {
    for (double E : {-3.1, -0.5, 1e-4, 1.0, 2.5, 3.14}) {
      for (double periods : {0.0, 3.0, -7.0, 1000.0}) cases.push_back({0.3 + e, e, E, periods});
    }
  }
  for (double e : {1.001, 1.5, 3.0, 10.0}) {
    for (double H : {-20.0, -2.0, 1e-3, 0.5, 5.0, 15.0}) cases.push_back({2 - e / 10, e, H, 0});
  }
  for (const AnomalyCase& c : cases) {
    long double q = c.q, e = c.e, anomaly = c.anomaly;
    long double a = q / std::fabs(1 - e);
    long double n = twoBodyK / (a * std::sqrt(a));  // radians a day
    PlanePosition got;
    long double x, y, r, referenceError;
    if (c.e < 1) {
      long double M = anomaly - e * std::sin(anomaly) + 2 * 3.14159265358979323846264L * c.periods;
      double dt = static_cast<double>(M / n);
      anomaly += (dt - M / n) * n / (1 - e * std::cos(anomaly));
      got = orbitPlanePosition(c.q, c.e, dt);
      x = a * (std::cos(anomaly) - e);
      y = a * std::sqrt(1 - e * e) * std::sin(anomaly);
      r = a * (1 - e * std::cos(anomaly));
      referenceError = 2 * std::numeric_limits<long double>::epsilon() * std::fabs(M) * a / (1 - e * std::cos(anomaly)) / r;
    } else {
      long double M = e * std::sinh(anomaly) - anomaly;
      double dt = static_cast<double>(M / n);
      anomaly += (dt - M / n) * n / (e * std::cosh(anomaly) - 1);
      got = orbitPlanePosition(c.q, c.e, dt);
      x = a * (e - std::cosh(anomaly));
      y = a * std::sqrt(e * e - 1) * std::sinh(anomaly);
      r = a * (e * std::cosh(anomaly) - 1);
      referenceError = 0;
    }
    EXPECT_LE(twoBodyRelativeError(got, x, y, r), 3e-15 + static_cast<double>(referenceError))
        << "q " << c.q << " e " << c.e << " anomaly " << c.anomaly << " periods " << c.periods;
  }
}

// The place is smooth in e through the parabola: the steps to either side
// are small (1e4 days from a perihelion at 0.01 AU the place moves 510
// times the change of e) and equal to first order, so that a jump, or a
// precision lost on one side (1e-16 / (1 - e) would be 1e-7), shows in the
// second difference.
TEST(TwoBody, ContinuousThroughTheParabola) {
  struct Case {
    double q, dt;
  };
  for (Case c : std::vector<Case>{{0.5, 0.1}, {1, 100}, {1, -1000}, {0.01, 1e4}, {40, 1e5}, {3, -2e4}}) {
    PlanePosition below = orbitPlanePosition(c.q, 1 - 1e-9, c.dt);
    PlanePosition at = orbitPlanePosition(c.q, 1, c.dt);
    PlanePosition above = orbitPlanePosition(c.q, 1 + 1e-9, c.dt);
    SCOPED_TRACE(testing::Message() << "q " << c.q << " dt " << c.dt);
    for (auto part : {&PlanePosition::x, &PlanePosition::y, &PlanePosition::r}) {
      double step = std::fabs(above.*part - below.*part);
      EXPECT_LE(step / at.r, 2e-6);
      EXPECT_LE(std::fabs(above.*part + below.*part - 2 * at.*part), 1e-14 * at.r + 1e-6 * step);
    }
  }
}

// Geometry with known answers: the perihelion's direction from the angles
// (at perihelion the place is q towards it), then the ecliptic's tilt.
TEST(TwoBody, TurnsThePlaneToTheEquatorOfJ2000) {
  const double obliquity = 84381.448 * arcsecond;
  struct Case {
    double inclination, node, perihelion;
    Vec3 ecliptic;  // unit direction of the perihelion
  };
  const double c30 = std::cos(30 * degree), s30 = std::sin(30 * degree);
  for (const Case& c : std::vector<Case>{
           {0, 100, -70, {c30, s30, 0}},          // in the ecliptic, longitude 30
           {90, 0, 90, {0, 0, 1}},                // towards the ecliptic's north pole
           {180, 40, 10, {c30, s30, 0}},          // retrograde: longitude node - perihelion
           {60, 90, 90, {-0.5, 0, std::sin(60 * degree)}},  // the orbit's highest point, longitude 180
       }) {
    Orbit orbit{2.5, 0.3, c.inclination, c.node, c.perihelion, 2460000.5};
    Vec3 got = heliocentricOrbitPosition(orbit, orbit.perihelionTime);
    Vec3 want = 2.5 * Vec3{c.ecliptic.x, c.ecliptic.y * std::cos(obliquity) - c.ecliptic.z * std::sin(obliquity),
                           c.ecliptic.y * std::sin(obliquity) + c.ecliptic.z * std::cos(obliquity)};
    EXPECT_LE(norm(got - want), 1e-14) << c.inclination << " " << c.node << " " << c.perihelion;
  }
  // The motion is direct: a quarter period after perihelion at longitude 0,
  // a circle's body is at longitude 90.
  Orbit circle{1, 0, 0, 0, 0, 0};  // perihelion at JD 0: the quarter's time is not rounded to a JD's ulp
  Vec3 ahead = heliocentricOrbitPosition(circle, 0.25 * 2 * pi / 0.01720209895);
  EXPECT_LE(norm(ahead - Vec3{0, std::cos(obliquity), std::sin(obliquity)}), 1e-14);
}

TEST(TwoBody, GivesNaNForWhatIsNoOrbitOrNoTime) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double q, e, dt;
  };
  for (Case c : std::vector<Case>{{1, 0.5, nan}, {1, 0.5, inf}, {1, 2, -inf}, {1, 1, inf}, {nan, 0.5, 1},
                                  {0, 0.5, 1}, {-1, 0.5, 1}, {1, -0.1, 1}, {1, nan, 1}, {1, inf, 1}}) {
    PlanePosition p = orbitPlanePosition(c.q, c.e, c.dt);
    EXPECT_TRUE(std::isnan(p.x) && std::isnan(p.y) && std::isnan(p.r)) << c.q << " " << c.e << " " << c.dt;
  }
}

// An orbit's places between another's: the orbit's turns, kept from one
// call to the next, follow each of its three angles.
TEST(TwoBody, PlacesDoNotDependOnTheOrbitBefore) {
  const Orbit first{2.5, 0.3, 12, 80, 73, 2460000.5};
  const double jd = 2460100.5;
  const Vec3 alone = heliocentricOrbitPosition(first, jd);
  for (const Orbit& other : {Orbit{2.5, 0.3, 12, 81, 73, 2460000.5}, Orbit{2.5, 0.3, 13, 80, 73, 2460000.5},
                             Orbit{2.5, 0.3, 12, 80, 74, 2460000.5}}) {
    const Vec3 between = heliocentricOrbitPosition(other, jd);
    EXPECT_GT(norm(between - alone), 1e-3) << other.node << " " << other.inclination << " " << other.perihelion;
    const Vec3 again = heliocentricOrbitPosition(first, jd);
    EXPECT_TRUE(again.x == alone.x && again.y == alone.y && again.z == alone.z);
  }
}

}  // namespace
}  // namespace quelmaris::night
