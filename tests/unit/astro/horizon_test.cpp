// Sidereal time, hour angle, and the horizon coordinates.
//
// Golden values marked so come from tests/unit/astro/golden_values.py:
// exact rational arithmetic rounded by hand to a 64-bit significand after
// each operation and to a 32-bit float at each storage point, with its own
// series for sine, cosine and arctangent. The script writes them into
// golden/, never edited by hand, and the fixture check writes them again
// and compares.
#include "astro/horizon.h"

#include <gtest/gtest.h>

#include <cmath>

#include "astro/airmass.h"
#include "case_name.h"

namespace quelmaris {
namespace {

using testing_support::ByDescription;

// ---------------------------------------------------------------------------
// The single reductions of LST and HA. hourAngle with RA 0 hands LST through
// the subtraction unchanged, so these cases show the reduction itself.

struct ReductionCase {
  const char* description;
  float LST;
  float RA;
  float expectedHA;
};

class HourAngleReduction : public ::testing::TestWithParam<ReductionCase> {};

TEST_P(HourAngleReduction, SubtractsOrAddsAtMostOnce) {
  const ReductionCase& c = GetParam();
  EXPECT_EQ(hourAngle(c.LST, c.RA), c.expectedHA);
}

const ReductionCase reductionCases[] = {
    {"Exactly 360 stays", 360, 0, 360},
    {"Exactly 0 stays", 0, 0, 0},
    {"Just above 360 loses one turn", 360.5f, 0, 0.5f},
    {"720.5 loses only one turn", 720.5f, 0, 360.5f},
    {"Thousands stay in the thousands", 7851.25f, 0, 7491.25f},
    {"Negative gains one turn", -10, 0, 350},
    {"Below minus 360 stays negative", -400, 0, -40},
    {"RA in degrees is subtracted", 100, 6, 10},
    {"RA of 24 hours is a whole turn then reduced", 1000, 24, 280},
    {"RA past LST gains a turn", 10, 2, 340},
};
INSTANTIATE_TEST_SUITE_P(Table, HourAngleReduction, ::testing::ValuesIn(reductionCases),
                         ByDescription{});

TEST(SiderealTime, AtJ2000OnGreenwichIsTheFloatConstant) {
  EXPECT_EQ(siderealTime(0, 0, 0), 100.46f);
  // 100.46f + 270 is 370.46 before its one subtraction.
  EXPECT_GT(siderealTime(0, 0, 270), 10.4f);
  EXPECT_LT(siderealTime(0, 0, 270), 10.5f);
}

TEST(SiderealTime, IsLeftUnreducedLateAndNegativeEarly) {
  // 2021 June 1, 0 h UT: DAYS 7821.5, about 7450 degrees after one turn.
  float late = siderealTime(7821.5f, 0, 0);
  EXPECT_GT(late, 7000);
  // 1998 January 2, 0 h UT at 120 W: about -719.0 + 100.46 - 120 + 360.
  float early = siderealTime(-729.5f, 0, -120);
  EXPECT_LT(early, -300);
  // -378.6 - 300 + 360.
  EXPECT_LT(hourAngle(early, 20), -300);
}

// ---------------------------------------------------------------------------
// Horizon cases with HA given directly. Expected values are golden; the
// cases the comments call exact are exact in the arithmetic itself.

struct HorizonCase {
  const char* description;
  float LAT, DEC, HA;
  float sinHA, sinALT, cosAZ;
  float ELEV, AZM;
};

class HorizonGolden : public ::testing::TestWithParam<HorizonCase> {};

TEST_P(HorizonGolden, MatchesTheIndependentEvaluation) {
  const HorizonCase& c = GetParam();
  HorizonSteps s = horizonSteps(c.LAT, c.DEC, c.HA);
  EXPECT_EQ(s.sinHA, c.sinHA);
  EXPECT_EQ(s.sinALT, c.sinALT);
  EXPECT_EQ(s.cosAZ, c.cosAZ);
  EXPECT_EQ(s.ELEV, c.ELEV);
  EXPECT_EQ(s.AZM, c.AZM);
  HorizonResult result = horizonCoordinates(c.LAT, c.DEC, c.HA);
  EXPECT_EQ(result.ELEV, c.ELEV);
  EXPECT_EQ(result.AZM, c.AZM);
}

// Golden (golden_values.py); decimal values in the comments.
const HorizonCase horizonCases[] = {
#include "golden/horizon.inc"
};
INSTANTIATE_TEST_SUITE_P(Golden, HorizonGolden, ::testing::ValuesIn(horizonCases), ByDescription{});

// The exact values that the cases above pin, stated plainly.
TEST(HorizonCoordinates, ExactAzimuthsAndElevations) {
  EXPECT_EQ(horizonCoordinates(0, 0, 90).AZM, 270.0f);
  EXPECT_LT(std::fabs(horizonCoordinates(0, 0, 90).ELEV), 1e-5f);
  EXPECT_EQ(horizonCoordinates(0, 0, 270).AZM, 90.0f);
  EXPECT_EQ(horizonCoordinates(40, 80, 0).ELEV, 50.0f);
  EXPECT_LT(horizonCoordinates(40, 80, 0).AZM, 1e-5f);
  EXPECT_NEAR(horizonCoordinates(40, 80, 180).ELEV, 30.0f, 1e-5f);
  EXPECT_LT(horizonCoordinates(40, 80, 180).AZM, 1e-5f);
  EXPECT_EQ(horizonCoordinates(-30, -60, 0).AZM, 180.0f);
  EXPECT_EQ(horizonCoordinates(30, 30, 0).ELEV, 90.0f);
  EXPECT_EQ(horizonCoordinates(40, 80, 0.001f).AZM, 360.0f);
}

// HA exactly 180 is PI in radians, a little more than pi: sinHA is a tiny
// negative number and the quadrant rule does not apply.
TEST(HorizonCoordinates, HourAngle180IsNotWestOfTheMeridian) {
  for (float LAT : {-60.0f, -10.0f, 0.0f, 35.0f, 70.0f}) {
    HorizonSteps s = horizonSteps(LAT, 20, 180);
    EXPECT_LT(s.sinHA, 0) << LAT;
    EXPECT_GT(s.sinHA, -1e-6f) << LAT;
  }
}

// Zenith and nadir: a stored sine at or beyond +-1 must give +-90 exactly,
// never a NaN from the square root of a negative number.
TEST(HorizonCoordinates, SineAtOrBeyondOneGivesTheQuarterTurn) {
  bool sawBeyond = false;
  for (float LAT = -89.0f; LAT <= 89.0f; LAT += 0.25f) {
    HorizonSteps s = horizonSteps(LAT, LAT, 0);
    EXPECT_FALSE(std::isnan(s.ELEV)) << LAT;
    EXPECT_FALSE(std::isnan(s.AZM)) << LAT;
    if (s.sinALT >= 1) {
      EXPECT_EQ(s.ALT, PI / 2) << LAT;
      EXPECT_EQ(s.ELEV, 90.0f) << LAT;
      sawBeyond = sawBeyond || s.sinALT > 1;
    } else {
      EXPECT_GT(s.ELEV, 89.9f) << LAT;
    }
  }
  EXPECT_TRUE(sawBeyond) << "no latitude put the stored sinALT above 1";
  HorizonSteps nadir = horizonSteps(30, -30, 180);
  if (nadir.sinALT <= -1) {
    EXPECT_EQ(nadir.ELEV, -90.0f);
  }
  EXPECT_LT(nadir.ELEV, -89.9f);
}

// On the meridian the object is due north when it stands north of the
// zenith and due south otherwise, never on the opposite side, also when the
// stored cosAZ comes out at or past +-1.
TEST(HorizonCoordinates, MeridianObjectsStayOnTheirSide) {
  for (float LAT = -80.0f; LAT <= 80.0f; LAT += 5.0f) {
    for (float DEC = -85.0f; DEC <= 85.0f; DEC += 2.5f) {
      if (std::fabs(DEC - LAT) < 2) {
        continue;  // near the zenith the azimuth has no meaning
      }
      float AZM = horizonCoordinates(LAT, DEC, 0).AZM;
      ASSERT_FALSE(std::isnan(AZM)) << LAT << " " << DEC;
      if (DEC > LAT) {
        EXPECT_TRUE(AZM < 0.5f || AZM > 359.5f) << LAT << " " << DEC << " " << AZM;
      } else {
        EXPECT_NEAR(AZM, 180.0f, 0.5f) << LAT << " " << DEC;
      }
    }
  }
}

TEST(HorizonCoordinates, AtThePoleElevationIsTheDeclination) {
  for (float DEC : {-60.0f, -5.5f, 0.0f, 25.0f, 71.25f}) {
    for (float HA : {0.0f, 40.0f, 185.0f, 3000.0f}) {
      EXPECT_NEAR(horizonCoordinates(90, DEC, HA).ELEV, DEC, 2e-5f) << DEC << " " << HA;
    }
  }
}

// ---------------------------------------------------------------------------
// Random cases through the horizon, the air mass and the transmissivity.

struct RandomCase {
  const char* description;
  float LAT, DEC, HA, k;
  float ELEV, AZM, X, A;
};

class RandomGolden : public ::testing::TestWithParam<RandomCase> {};

TEST_P(RandomGolden, MatchesTheIndependentEvaluation) {
  const RandomCase& c = GetParam();
  HorizonResult result = horizonCoordinates(c.LAT, c.DEC, c.HA);
  EXPECT_EQ(result.ELEV, c.ELEV);
  EXPECT_EQ(result.AZM, c.AZM);
  float X = airmass(result.ELEV);
  EXPECT_EQ(X, c.X);
  EXPECT_EQ(transmissivity(X, c.k), c.A);
}

// Golden (golden_values.py, seed 20240607): LAT and DEC uniform in -90..90,
// HA in -2000..9000, k in 0..1.
const RandomCase randomCases[] = {
#include "golden/random.inc"
};
INSTANTIATE_TEST_SUITE_P(Golden, RandomGolden, ::testing::ValuesIn(randomCases), ByDescription{});

}  // namespace
}  // namespace quelmaris
