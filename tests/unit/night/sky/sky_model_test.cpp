// The planner's sky model where a fault is cheap to catch here: Delta T
// against observed values, Young's air mass and its inverse, the root
// finder and the sign intervals on a table of functions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "night/numbers/crossings.h"
#include "night/sky/delta_t.h"
#include "night/sky/young_airmass.h"

namespace quelmaris::night {
namespace {

// Delta T from observations (the NASA eclipse site's table of historical
// values, after Morrison & Stephenson): the polynomials fit them to about
// half a second; a wrong coefficient is off by seconds.
TEST(DeltaT, FollowsObservedValues) {
  struct Case { double year, seconds; };
  const std::vector<Case> observed = {
      {1900, -2.7}, {1910, 10.5}, {1920, 21.2}, {1930, 24.0}, {1940, 24.3}, {1950, 29.2},
      {1960, 33.2}, {1970, 40.2}, {1980, 50.5}, {1990, 56.9}, {2000, 63.8}, {2005, 64.7},
  };
  for (const Case& c : observed) {
    EXPECT_NEAR(deltaT(c.year), c.seconds, 0.6) << c.year;
  }
  // The pieces meet where they join (within a tenth of a second).
  for (double year : {1920.0, 1941.0, 1961.0, 1986.0, 2005.0, 2050.0}) {
    EXPECT_NEAR(deltaT(year - 1e-9), deltaT(year), 0.1) << year;
  }
}

// Young's formula evaluated in 30-digit arithmetic (mpmath) at true zenith
// distances; below the horizon there is no air mass.
TEST(YoungAirmass, MatchesTheFormulaAndItsInverse) {
  struct Case { double altitude, airmass; };
  const std::vector<Case> cases = {
      {90, 1.0000003636475573}, {60, 1.1541084405015131}, {30, 1.9917307558359631},
      {15, 3.7963553626128459}, {10, 5.540701916591331},  {5, 10.05865838437316},
      {2, 18.062943583615486},  {0, 31.734862391357269},
  };
  for (const Case& c : cases) {
    std::optional<double> x = airmassAtAltitude(c.altitude);
    ASSERT_TRUE(x.has_value()) << c.altitude;
    EXPECT_NEAR(*x, c.airmass, 1e-13 * c.airmass) << c.altitude;
    std::optional<double> back = altitudeForAirmass(c.airmass);
    ASSERT_TRUE(back.has_value()) << c.altitude;
    // The altitude itself is ill-conditioned near the zenith, where X is
    // flat: its air mass is what must come back.
    EXPECT_NEAR(*back, c.altitude, c.altitude == 90 ? 1e-5 : 1e-9) << c.altitude;
    EXPECT_NEAR(*airmassAtAltitude(*back), c.airmass, 1e-13 * c.airmass) << c.altitude;
  }
  EXPECT_FALSE(airmassAtAltitude(-0.001).has_value());
  EXPECT_FALSE(altitudeForAirmass(1.0).has_value());  // below even the zenith's
  EXPECT_EQ(altitudeForAirmass(40.0), 0.0);           // beyond the horizon's
  // Increasing all the way down to the horizon.
  double previous = 0;
  for (int i = 9000; i >= 0; --i) {
    double x = *airmassAtAltitude(i / 100.0);
    EXPECT_GT(x, previous) << i;
    previous = x;
  }
  EXPECT_NEAR(transmissivity(0.2, 2.0), std::pow(10.0, -0.08), 1e-15);
}

TEST(Crossings, BrentFindsRootsOfATableOfFunctions) {
  struct Case {
    const char* name;
    double (*f)(double);
    double a, b, root;
  };
  const std::vector<Case> cases = {
      {"cubic", [](double x) { return x * x * x - 2 * x - 5; }, 2, 3, 2.0945514815423265},
      {"cos x - x", [](double x) { return std::cos(x) - x; }, 0, 1, 0.7390851332151607},
      {"flat triple root", [](double x) { return std::pow(x - 1, 3); }, 0, 3, 1},
      {"step", [](double x) { return x < 0.3 ? -1.0 : 1.0; }, 0, 1, 0.3},
      {"root at an end", [](double x) { return x - 2; }, 0, 2, 2},
      {"steep", [](double x) { return std::exp(40 * x) - 1e10; }, 0, 1, std::log(1e10) / 40},
  };
  for (const Case& c : cases) {
    int calls = 0;
    auto f = [&](double x) {
      ++calls;
      return c.f(x);
    };
    double root = findRoot(f, c.a, c.b, c.f(c.a), c.f(c.b), 1e-9);
    EXPECT_NEAR(root, c.root, 1e-8) << c.name;
    EXPECT_LE(calls, 100) << c.name;
  }
}

// A dip below zero (or a peak above it) narrower than the sampling step
// is still found, and its ends are roots.
TEST(Crossings, SignIntervalsFindNarrowDipsAndPeaks) {
  auto dip = [](double t) { return (t - 5.3) * (t - 5.3) - 0.01; };
  Intervals above = nonNegativeIntervals(dip, 0, 10, 2, 1e-9);
  ASSERT_EQ(above.size(), 2u);
  EXPECT_EQ(above[0].start, 0);
  EXPECT_NEAR(above[0].end, 5.2, 1e-8);
  EXPECT_NEAR(above[1].start, 5.4, 1e-8);
  EXPECT_EQ(above[1].end, 10);

  auto peak = [](double t) { return 0.01 - (t - 7.7) * (t - 7.7); };
  Intervals inside = nonNegativeIntervals(peak, 0, 10, 2, 1e-9);
  ASSERT_EQ(inside.size(), 1u);
  EXPECT_NEAR(inside[0].start, 7.6, 1e-8);
  EXPECT_NEAR(inside[0].end, 7.8, 1e-8);

  EXPECT_TRUE(nonNegativeIntervals([](double) { return -1.0; }, 0, 10, 2, 1e-9).empty());

  Intervals a = {{0, 2}, {3, 5}, {6, 9}}, b = {{1, 4}, {4.5, 7}};
  Intervals both = intersect(a, b);
  ASSERT_EQ(both.size(), 4u);
  EXPECT_EQ(both[0].start, 1);
  EXPECT_EQ(both[0].end, 2);
  EXPECT_EQ(both[1].start, 3);
  EXPECT_EQ(both[1].end, 4);
  EXPECT_EQ(both[2].start, 4.5);
  EXPECT_EQ(both[2].end, 5);
  EXPECT_EQ(both[3].start, 6);
  EXPECT_EQ(both[3].end, 7);

  // What a leaves outside b: [0, 1), (4, 4.5) and (7, 9].
  Intervals outside = subtract(a, b);
  ASSERT_EQ(outside.size(), 3u);
  EXPECT_EQ(outside[0].start, 0);
  EXPECT_EQ(outside[0].end, 1);
  EXPECT_EQ(outside[1].start, 4);
  EXPECT_EQ(outside[1].end, 4.5);
  EXPECT_EQ(outside[2].start, 7);
  EXPECT_EQ(outside[2].end, 9);
  EXPECT_TRUE(subtract(a, {{-1, 10}}).empty());
}

}  // namespace
}  // namespace quelmaris::night
