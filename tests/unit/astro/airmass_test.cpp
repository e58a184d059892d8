// Air mass and transmissivity, near the zenith, near the horizon and below.
#include "astro/airmass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "astro/horizon.h"
#include "case_name.h"

namespace quelmaris {
namespace {

using testing_support::ByDescription;

struct AirmassCase {
  const char* description;
  float ELEV;
  float Z, SECZ, X;
};

class AirmassGolden : public ::testing::TestWithParam<AirmassCase> {};

TEST_P(AirmassGolden, MatchesTheIndependentEvaluation) {
  const AirmassCase& c = GetParam();
  AirmassSteps s = airmassSteps(c.ELEV);
  EXPECT_EQ(s.Z, c.Z);
  EXPECT_EQ(s.SECZ, c.SECZ);
  EXPECT_EQ(s.X, c.X);
  EXPECT_EQ(airmass(c.ELEV), c.X);
}

// Golden values from tests/unit/astro/golden_values.py (exact rational
// arithmetic rounded by hand to 64 and 24 bits, its own cosine series);
// the decimal X in the comments.
const AirmassCase airmassCases[] = {
#include "golden/airmass.inc"
};
INSTANTIATE_TEST_SUITE_P(Golden, AirmassGolden, ::testing::ValuesIn(airmassCases), ByDescription{});

TEST(Airmass, ShapeNearTheHorizon) {
  // At ELEV 30 SECZ is 2 and X a little under it.
  EXPECT_EQ(airmassSteps(30).SECZ, 2.0f);
  EXPECT_LT(airmass(30), 2.0f);
  EXPECT_GT(airmass(30), 1.99f);

  // The greatest X, a little over 13, lies near 3 degrees.
  float highest = -std::numeric_limits<float>::infinity();
  float atElevation = 0;
  for (int step = 150; step <= 600; ++step) {
    float ELEV = static_cast<float>(step) / 100;
    float X = airmass(ELEV);
    if (X > highest) {
      highest = X;
      atElevation = ELEV;
    }
  }
  EXPECT_GT(highest, 13.0f);
  EXPECT_LT(highest, 13.5f);
  EXPECT_GT(atElevation, 2.5f);
  EXPECT_LT(atElevation, 3.5f);

  // X falls through 0 once between 1.6 and 1.7 degrees.
  int signChanges = 0;
  float previous = airmass(1.6f);
  EXPECT_LT(previous, 0);
  for (int step = 1601; step <= 1700; ++step) {
    float X = airmass(static_cast<float>(step) / 1000);
    signChanges += (X > 0) != (previous > 0);
    previous = X;
  }
  EXPECT_EQ(signChanges, 1);
  EXPECT_GT(airmass(1.7f), 0);

  // Just above the horizon very large and negative, at it very large and
  // positive, always finite.
  EXPECT_LT(airmass(0.1f), -1e5f);
  EXPECT_GT(airmass(0), 1e18f);
  for (float ELEV : {0.0f, 1e-6f, -1e-6f, -45.0f, -90.0f}) {
    EXPECT_TRUE(std::isfinite(airmass(ELEV))) << ELEV;
  }
}

TEST(Airmass, BelowTheHorizonIsComputedAllTheSame) {
  AirmassSteps nadir = airmassSteps(-90);
  EXPECT_EQ(nadir.SECZ, -1.0f);
  EXPECT_LT(nadir.X, -1.0f);
  EXPECT_GT(nadir.X, -1.01f);
  EXPECT_LE(airmassSteps(-45).SECZ, -1.0f);
}

struct TransmissivityCase {
  const char* description;
  float X, k;
  float A;
};

class TransmissivityGolden : public ::testing::TestWithParam<TransmissivityCase> {};

TEST_P(TransmissivityGolden, MatchesTheIndependentEvaluation) {
  const TransmissivityCase& c = GetParam();
  EXPECT_EQ(transmissivity(c.X, c.k), c.A);
}

// Golden values from tests/unit/astro/golden_values.py (powers of ten from
// a 90-digit Decimal evaluation rounded to 64 bits, then to 24).
const TransmissivityCase transmissivityCases[] = {
#include "golden/transmissivity.inc"
};
INSTANTIATE_TEST_SUITE_P(Golden, TransmissivityGolden, ::testing::ValuesIn(transmissivityCases),
                         ByDescription{});

TEST(Transmissivity, IsOneAtTheZenithAndForZeroK) {
  for (float k : {0.0f, -0.0f, 0.1f, 0.5f, 2.5f, -0.3f}) {
    EXPECT_EQ(transmissivity(airmass(90), k), 1.0f) << k;
  }
  for (float ELEV : {90.0f, 30.0f, 3.0f, 1.0f, 0.1f, 0.0f, -0.1f, -90.0f}) {
    EXPECT_EQ(transmissivity(airmass(ELEV), 0), 1.0f) << ELEV;
  }
}

TEST(Transmissivity, RoughValuesAtAirMassTwo) {
  EXPECT_NEAR(transmissivity(2, 0.5f), 0.63f, 0.005f);
  EXPECT_NEAR(transmissivity(2, 2.5f), 0.1f, 0.001f);
}

TEST(Transmissivity, NegativeKGivesMoreThanOneAboveAirMassOne) {
  for (float X : {1.01f, 2.0f, 13.0f}) {
    EXPECT_GT(transmissivity(X, -0.2f), 1.0f) << X;
  }
}

// With k 0.2 the power leaves the 32-bit range near the horizon: plus
// infinity where X is large and negative, 0 where it is large and positive.
TEST(Transmissivity, LeavesTheFloatRangeNearTheHorizon) {
  const float k = 0.2f;
  for (float ELEV : {0.5f, 0.1f}) {
    float A = transmissivity(airmass(ELEV), k);
    EXPECT_TRUE(std::isinf(A) && A > 0) << ELEV << " gives " << A;
  }
  for (float ELEV : {0.0f, -0.1f}) {
    EXPECT_EQ(transmissivity(airmass(ELEV), k), 0.0f) << ELEV;
  }
}

}  // namespace
}  // namespace quelmaris
