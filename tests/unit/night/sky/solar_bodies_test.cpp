// The Sun's bodies where a fault is cheap to catch: Pluto's series against
// Meeus's worked example, the magnitude formulas against Mallama &
// Hilton's own test data, the names and Pluto's range. The places are
// compared with ERFA and PyEphem in tests/night/sky.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "night/sky/solar_bodies.h"

namespace quelmaris::night {
namespace {

// Meeus, Astronomical Algorithms (1998), example 37.a: 1992 October 13.0
// TD. The example's printed l = 232.74009, b = 14.58769, r = 29.711383
// differ from what the 43 terms of table 37.A give (232.74071, 14.58782,
// 29.711111, as PyMeeus's own check of the same table prints) by 2.2" in l
// and 0.5" in b: the transcription is checked to the latter's digits, the
// example to the table's distance from it.
TEST(Pluto, FollowsMeeusExample37a) {
  double T = (2448908.5 - 2451545.0) / 36525.0;
  Vec3 ecliptic = rotationX(84381.448 * arcsecond) * heliocentricBody(SolarBody::pluto, T);
  double r = norm(ecliptic);
  double l = std::atan2(ecliptic.y, ecliptic.x) / degree;
  if (l < 0) l += 360;
  double b = std::asin(ecliptic.z / r) / degree;
  EXPECT_NEAR(l, 232.74071, 6e-6);
  EXPECT_NEAR(b, 14.58782, 6e-6);
  EXPECT_NEAR(r, 29.711111, 6e-7);
  EXPECT_NEAR(l, 232.74009, 0.0007);
  EXPECT_NEAR(b, 14.58769, 0.0002);
  EXPECT_NEAR(r, 29.711383, 0.0003);
}

TEST(Pluto, CoversOnly1885To2099) {
  auto T = [](double jd) { return (jd - 2451545.0) / 36525.0; };
  EXPECT_FALSE(bodyCovers(SolarBody::pluto, T(2409542.5 - 1e-3)));  // 1884-12-31T23:58
  EXPECT_TRUE(bodyCovers(SolarBody::pluto, T(2409542.5)));          // 1885-01-01T00:00
  EXPECT_TRUE(bodyCovers(SolarBody::pluto, T(2488069.5 - 1e-3)));   // 2099-12-31T23:58
  EXPECT_FALSE(bodyCovers(SolarBody::pluto, T(2488069.5 + 1e-3)));  // 2100-01-01T00:01
  EXPECT_STREQ(bodyRangeText(SolarBody::pluto), "1885 to 2099");
  EXPECT_TRUE(bodyCovers(SolarBody::mars, T(2300000.0)));
  EXPECT_TRUE(bodyCovers(SolarBody::moon, T(2500000.0)));
}

TEST(SolarBodyNames, AreFoundInAnyCaseAndNothingElse) {
  for (SolarBody body : solarBodies) EXPECT_EQ(findSolarBody(bodyName(body)), body) << bodyName(body);
  EXPECT_EQ(findSolarBody("jupiter"), SolarBody::jupiter);
  EXPECT_EQ(findSolarBody("  MOON\t"), SolarBody::moon);
  EXPECT_EQ(findSolarBody("pLuTo"), SolarBody::pluto);
  for (const char* other : {"", " ", "Sun", "Earth", "Jupiter2", "Mar", "Saturn Rings", "134340"}) {
    EXPECT_FALSE(findSolarBody(other).has_value()) << other;
  }
}

// Rows of Ap_Mag_Output_V3.txt, the test output published with Mallama &
// Hilton (2018) (as carried in Skyfield's test suite): r, delta, phase
// angle and the paper's magnitude, to 0.001. Saturn with its sub-solar and
// sub-Earth latitudes; Uranus with its planetographic ones; Neptune with
// the year. Mars is left out: the paper's values include its rotation and
// season terms, which the planner does not model (up to 0.06 mag).
TEST(Magnitudes, ReproduceMallamaAndHiltonTestData) {
  struct Case {
    SolarBody body;
    MagnitudeGeometry g;
    double magnitude;
  };
  const std::vector<Case> cases = {
      {SolarBody::mercury, {0.310295423552, 1.32182643625754, 1.1677, 0, 0, 2018}, -2.477},
      {SolarBody::mercury, {0.413629222334, 0.92644808718613, 90.1662, 0, 0, 2018}, 0.181},
      {SolarBody::mercury, {0.448947624811, 0.56004973217883, 178.7284, 0, 0, 2018}, 7.167},
      {SolarBody::venus, {0.722722540169, 1.71607489554051, 1.3232, 0, 0, 2018}, -3.917},
      {SolarBody::venus, {0.721480714554, 0.37762511206278, 124.1348, 0, 0, 2018}, -4.916},
      {SolarBody::venus, {0.726166592736, 0.28889582420642, 179.1845, 0, 0, 2018}, -3.090},
      {SolarBody::jupiter, {5.446231815414, 6.44985867459088, 0.2446, 0, 0, 2004}, -1.667},
      {SolarBody::jupiter, {4.957681473205, 3.95393078136013, 0.3431, 0, 0, 2010}, -2.934},
      {SolarBody::jupiter, {5.227587855371, 5.23501920009381, 147.0989, 0, 0, 2018}, 0.790},
      {SolarBody::saturn,
       {9.014989659493, 8.03160470546889, 0.1055, -26.224864126755417, -26.332275658328648, 2032}, -0.552},
      {SolarBody::uranus, {18.321003215845, 17.3229728525108, 0.0410, -20.29, -20.28, 1970}, 5.381},
      {SolarBody::uranus, {20.096361095266, 21.0888470145276, 0.0568, 1.02, 0.97, 2008}, 6.025},
      {SolarBody::uranus, {19.38003071775, 11.1884243801383, 161.7728, -71.16, 55.11, 2018}, 8.318},
      {SolarBody::neptune, {30.322109867761, 31.3091610098214, 0.0549, 0, 0, 1970.8963}, 7.997},
      {SolarBody::neptune, {30.207767693725, 29.8172370857530, 1.7741, 0, 0, 1990.3240}, 7.827},
      {SolarBody::neptune, {30.028181709541, 29.0158521665744, 0.0381, 0, 0, 2009.6299}, 7.701},
      {SolarBody::neptune, {29.94386311956, 0.00940968942251, 88.4363, 0, 0, 2018.1409}, -8.296},
  };
  for (const Case& c : cases) {
    std::optional<double> v = visualMagnitude(c.body, c.g);
    ASSERT_TRUE(v.has_value()) << bodyName(c.body) << " " << c.g.phaseAngleDegrees;
    EXPECT_NEAR(*v, c.magnitude, 0.0005) << bodyName(c.body) << " " << c.g.phaseAngleDegrees;
  }
}

// Where the paper gives no formula: Saturn's globe and rings beyond 6.5
// degrees of phase, Neptune's phase term before 2000. The rings seen from
// their unlit side count as edge-on (beta = 0).
TEST(Magnitudes, NoneWhereThePaperGivesNone) {
  EXPECT_FALSE(visualMagnitude(SolarBody::saturn, {9.03, 10.13, 169.9, 29.1, -26.7, 2018}).has_value());
  EXPECT_FALSE(visualMagnitude(SolarBody::neptune, {30.2, 29.8, 1.95, 0, 0, 1995}).has_value());
  std::optional<double> unlit = visualMagnitude(SolarBody::saturn, {9.0, 8.0, 3.0, 1.0, -1.0, 2018});
  ASSERT_TRUE(unlit.has_value());
  EXPECT_NEAR(*unlit, -8.914 + 5 * std::log10(72.0) + 0.026 * 3.0, 1e-9);
}

}  // namespace
}  // namespace quelmaris::night
