// The magnitude bound the elements screening leaves bodies out by: never
// above a magnitude the body reaches, met at perihelion in opposition, and
// none where it does not hold. The places of one light-time solution, and
// a grid's light-times started from the node before.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "night/sky/small_bodies.h"

namespace quelmaris::night {
namespace {

SmallBody minorPlanet(double q, double e, double inclination, double H, double G) {
  SmallBody body;
  body.orbit = Orbit{q, e, inclination, 80, 73, 2451545.0};
  body.H = H;
  body.G = G;
  return body;
}

TEST(LeastSmallBodyMagnitude, NeverAboveTheMagnitudeAnywhereInTheOrbit) {
  const double earth = 1.0167;  // the Earth at aphelion, AU
  const SmallBody bodies[] = {minorPlanet(2.55, 0.08, 10.6, 3.33, 0.12), minorPlanet(1.02, 0.4, 3, 17, 0.15),
                              minorPlanet(5.0, 0.05, 1.3, 8, 0), minorPlanet(1.3, 0.6, 40, 12, 1)};
  for (const SmallBody& body : bodies) {
    const std::optional<double> least = leastSmallBodyMagnitude(body, earth);
    ASSERT_TRUE(least.has_value());
    // Every day of 30 years, the observer anywhere on the circle of the
    // given distance in the ecliptic.
    for (int day = 0; day < 11000; day += 1) {
      const Vec3 p = heliocentricSmallBody(body, day / 36525.0);
      const double angle = day * 2.399963;  // golden angle: observers spread round the circle
      const Vec3 observer{earth * std::cos(angle), earth * std::sin(angle), 0};
      const Vec3 seen = p - observer;
      const double r = norm(p), delta = norm(seen);
      const std::optional<double> m = smallBodyMagnitude(body, r, delta, angleBetween(p, seen) / degree);
      if (m) {
        ASSERT_GE(*m, *least) << "q " << body.orbit.q << ", day " << day;
      }
    }
  }
}

TEST(LeastSmallBodyMagnitude, MetAtPerihelionInOpposition) {
  // r = q, Delta = q - R, phase 0: both phase functions 1.
  const SmallBody body = minorPlanet(2.2, 0.2, 5, 9.5, 0.25);
  const double expected = 9.5 + 5 * std::log10(2.2 * (2.2 - 1.0));
  EXPECT_NEAR(*leastSmallBodyMagnitude(body, 1.0), expected, 1e-13);
  EXPECT_NEAR(*smallBodyMagnitude(body, 2.2, 1.2, 0), expected, 1e-13);
}

TEST(LeastSmallBodyMagnitude, NoneWhereTheBoundDoesNotHold) {
  SmallBody comet = minorPlanet(3, 0.9, 10, 10, 4);
  comet.comet = true;
  SmallBody noH = minorPlanet(3, 0.1, 10, 10, 0.15);
  noH.H.reset();
  struct Case {
    const char* what;
    SmallBody body;
  } cases[] = {
      {"a comet", comet},
      {"no H", noH},
      {"G above 1 (its phase term can brighten it)", minorPlanet(3, 0.1, 10, 10, 1.2)},
      {"G below 0", minorPlanet(3, 0.1, 10, 10, -0.1)},
      {"perihelion inside the observer's distance", minorPlanet(0.9, 0.5, 10, 20, 0.15)},
      {"perihelion at the observer's distance", minorPlanet(1.0, 0.5, 10, 20, 0.15)},
  };
  for (const Case& c : cases) EXPECT_FALSE(leastSmallBodyMagnitude(c.body, 1.0).has_value()) << c.what;
}

// The middle of the night's three places from one light-time solution are
// each one's alone, bit for bit; a grid's places, each light-time started
// from the node before, stay within 50 m of the full iteration's (a
// body 1 AU away at 30 km/s moves 26 m in the error a day's step leaves).
TEST(SmallBodyPlaces, OneSolutionAndTheGridsLightTimes) {
  const double night = 1594785600;  // 2020-07-15T04:00Z, seconds of UTC
  const SmallBody bodies[] = {minorPlanet(2.55, 0.08, 10.6, 3.33, 0.12), minorPlanet(1.02, 0.4, 3, 17, 0.15)};
  for (const SmallBody& body : bodies) {
    const DateFrame frame = dateFrame(night);
    const SmallBodyPlaces places = smallBodyPlaces(frame, body);
    const Vec3 astrometric = astrometricSmallBody(frame, body), apparent = apparentSmallBody(frame, body);
    const BodyPhysics physics = smallBodyPhysics(frame, body);
    EXPECT_TRUE(places.astrometric.x == astrometric.x && places.astrometric.y == astrometric.y &&
                places.astrometric.z == astrometric.z);
    EXPECT_TRUE(places.apparent.x == apparent.x && places.apparent.y == apparent.y && places.apparent.z == apparent.z);
    EXPECT_EQ(places.physics.magnitude, physics.magnitude);
    EXPECT_EQ(places.physics.distanceAu, physics.distanceAu);
    EXPECT_EQ(places.physics.phaseAngleDegrees, physics.phaseAngleDegrees);
    EXPECT_EQ(places.physics.elongationDegrees, physics.elongationDegrees);

    std::optional<double> lightTime;
    for (int node = 0; node < 12; ++node) {
      const DateFrame at = dateFrame(night + node * 12 * 3600.0);
      const Vec3 stepped = apparentSmallBodyAfter(at, body, lightTime);
      EXPECT_LE(norm(stepped - apparentSmallBody(at, body)), 0.05) << "q " << body.orbit.q << ", node " << node;  // km
    }
  }
}

}  // namespace
}  // namespace quelmaris::night
