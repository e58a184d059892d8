// Sidereal time, hour angle, and the horizon coordinates.
//
// Golden values marked so come from tests/unit/astro/golden_values.py:
// exact rational arithmetic rounded by hand to a 64-bit significand after
// each operation and to a 32-bit float at each storage point, with its own
// series for sine, cosine and arctangent. They were generated once and are
// never edited by hand.
#include "astro/horizon.h"

#include <gtest/gtest.h>

#include <cmath>

#include "astro/airmass.h"
#include "case_name.h"

namespace quelmaris {
namespace {

using testing::ByDescription;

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
    // AZM exactly 270, ELEV -2.5e-6: HA 90 in radians is PI / 2, a little
    // more than pi / 2.
    {"Equator_HA90_West", 0x0p+0f, 0x0p+0f, 0x1.68p+6f, 0x1p+0f, -0x1.777a5cp-25f, 0x0p+0f, -0x1.502536p-19f, 0x1.0ep+8f},
    // AZM exactly 90, ELEV 7.5e-6.
    {"Equator_HA270_East", 0x0p+0f, 0x0p+0f, 0x1.0ep+8f, -0x1p+0f, 0x1.199bc6p-23f, 0x0p+0f, 0x1.f837d2p-18f, 0x1.68p+6f},
    // ELEV exactly 50; cosAZ 1, AZM 2.5e-6 (due north).
    {"Lat40_Dec80_UpperTransit", 0x1.4p+5f, 0x1.4p+6f, 0x0p+0f, 0x0p+0f, 0x1.8836fap-1f, 0x1p+0f, 0x1.9p+5f, 0x1.502536p-19f},
    // ELEV 30.0000038, AZM 2.5e-6; sinHA tiny negative.
    {"Lat40_Dec80_LowerTransit", 0x1.4p+5f, 0x1.4p+6f, 0x1.68p+7f, -0x1.777a5cp-24f, 0x1.000002p-1f, 0x1p+0f, 0x1.e00004p+4f, 0x1.502536p-19f},
    // cosAZ -1, AZM exactly 180; ELEV 59.9999924.
    {"LatMinus30_DecMinus60_SouthOfZenith", -0x1.ep+4f, -0x1.ep+5f, 0x0p+0f, 0x0p+0f, 0x1.bb67aep-1f, -0x1p+0f, 0x1.dffffcp+5f, 0x1.68p+7f},
    // sinALT exactly 1: ELEV exactly 90, AZM 90.
    {"Zenith_Lat30_SinAltExactlyOne", 0x1.ep+4f, 0x1.ep+4f, 0x0p+0f, 0x0p+0f, 0x1p+0f, 0x0p+0f, 0x1.68p+6f, 0x1.68p+6f},
    // sinALT just below 1: ELEV 89.9802, AZM 89.9901.
    {"Zenith_Lat45_SinAltJustBelowOne", 0x1.68p+5f, 0x1.68p+5f, 0x0p+0f, 0x0p+0f, 0x1.fffffep-1f, 0x1.69ff8ap-13f, 0x1.67ebbcp+6f, 0x1.67f5ep+6f},
    // ELEV 89.9802, AZM 90.0099.
    {"Zenith_LatMinus45_SinAltJustBelowOne", -0x1.68p+5f, -0x1.68p+5f, 0x0p+0f, 0x0p+0f, 0x1.fffffep-1f, -0x1.69ff8ap-13f, 0x1.67ebbcp+6f, 0x1.680a2p+6f},
    // Below the pole, due north: ELEV -27.999996, AZM 0.0198 (cosAZ one
    // unit below 1).
    {"HA180_NorthernLowerTransit", 0x1.ap+5f, 0x1.4p+3f, 0x1.68p+7f, -0x1.777a5cp-24f, -0x1.e0bd24p-2f, 0x1.fffffep-1f, -0x1.bffffcp+4f, 0x1.4427a8p-6f},
    // 360 - 2.5e-6 rounds to exactly 360.
    {"JustWestOfMeridian_NorthOfZenith", 0x1.4p+5f, 0x1.4p+6f, 0x1.0624dep-10f, 0x1.24d154p-16f, 0x1.8836fap-1f, 0x1p+0f, 0x1.9p+5f, 0x1.68p+8f},
    // At the pole ELEV is DEC within 32-bit resolution: 24.999998.
    {"Pole_Lat90", 0x1.68p+6f, 0x1.9p+4f, 0x1.4p+5f, 0x1.491b76p-1f, 0x1.b0c2d6p-2f, -0x1.812ae8p-1f, 0x1.8ffffep+4f, 0x1.ba6c64p+7f},
    // ELEV -16.381227, AZM 340.4281.
    {"UnreducedHA7000", 0x1.9cp+5f, 0x1.4p+4f, 0x1.b58p+12f, 0x1.5e39bp-2f, -0x1.20cbbap-2f, 0x1.e26aeap-1f, -0x1.061982p+4f, 0x1.546d98p+8f},
    // ELEV 42.948360, AZM 216.26871.
    {"NegativeHAMinus300", -0x1.08p+5f, -0x1.ep+5f, -0x1.2cp+8f, 0x1.bb67acp-1f, 0x1.5cd876p-1f, -0x1.9cccfcp-1f, 0x1.57963ep+5f, 0x1.b08994p+7f},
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
    {"Random00", 0x1.6a267cp+3f, 0x1.21cd3ap+3f, 0x1.a8fc08p+11f, 0x1.3740aep-1f, -0x1.eb879ap+5f, 0x1.3ab508p+8f, -0x1.23cfcp+0f, 0x1.a83026p+1f},
    {"Random01", 0x1.9c613p+3f, -0x1.7eeea2p+5f, 0x1.804cd2p+12f, 0x1.078562p-3f, 0x1.80f01p+4f, 0x1.91756p+7f, 0x1.388bfap+1f, 0x1.af9508p-1f},
    {"Random02", -0x1.3a24d6p+5f, 0x1.264eecp+6f, 0x1.196d24p+12f, 0x1.4daa2ep-1f, -0x1.bd4fc4p+5f, 0x1.69f48ap+0f, -0x1.365b8ap+0f, 0x1.e2f5dep+1f},
    {"Random03", 0x1.2b8bep+6f, 0x1.172484p+4f, 0x1.d81b7ap+12f, 0x1.3756a8p-2f, 0x1.03aaa6p+5f, 0x1.59c928p+7f, 0x1.dbeb1cp+0f, 0x1.9286c8p-1f},
    {"Random04", 0x1.3682ap+3f, -0x1.d81f5cp+5f, 0x1.ef4dc2p+8f, 0x1.35c75ap-5f, -0x1.e586ccp+4f, 0x1.999d86p+7f, -0x1.fa653ap+0f, 0x1.1bfaaep+0f},
    {"Random05", -0x1.f7c33cp+5f, 0x1.10521cp+6f, 0x1.35386ap+12f, 0x1.0039e6p-1f, -0x1.c3d818p+5f, 0x1.53df26p+5f, -0x1.3366fap+0f, 0x1.60fc48p+1f},
    {"Random06", -0x1.8f9b5p+0f, -0x1.27d1bp+5f, -0x1.f74b8ap+8f, 0x1.f5487ap-2f, -0x1.34c8d2p+5f, 0x1.1caf0ep+7f, -0x1.9a7b2ap+0f, 0x1.9dffd2p+1f},
    {"Random07", -0x1.401754p+3f, 0x1.f296p+5f, 0x1.c82c86p+11f, 0x1.d486bcp-1f, 0x1.08c4aep+3f, 0x1.531ff8p+8f, 0x1.aaa3fap+2f, 0x1.144efep-7f},
    {"Random08", 0x1.ab604ap+5f, -0x1.84262cp+2f, 0x1.76eaf4p+11f, 0x1.5bf29ap-2f, -0x1.609cb6p+4f, 0x1.22bf1cp+8f, -0x1.542094p+1f, 0x1.920f98p+1f},
    {"Random09", -0x1.02d34ep+5f, 0x1.d4192ap+4f, 0x1.bec762p+11f, 0x1.ce2f96p-2f, 0x1.7b709ep+4f, 0x1.87940ap+4f, 0x1.3cc2ep+1f, 0x1.155944p-1f},
    {"Random10", 0x1.2852ecp+5f, 0x1.4ec948p+5f, 0x1.0c0562p+13f, 0x1.e49358p-2f, 0x1.4fcb86p+5f, 0x1.fc6d36p+5f, 0x1.7e5718p+0f, 0x1.9ce882p-1f},
    {"Random11", -0x1.66a026p+4f, 0x1.9a0f8ep+5f, 0x1.9ac488p+11f, 0x1.85819ep-1f, 0x1.7c0d7p+2f, 0x1.4d0504p+8f, 0x1.1d10fp+3f, 0x1.0104c2p-8f},
    {"Random12", -0x1.5d7432p+4f, -0x1.475458p+6f, 0x1.baffcap+10f, 0x1.f9077p-1f, 0x1.cfdfa4p+4f, 0x1.5f40acp+7f, 0x1.074ca4p+1f, 0x1.87f6cp-2f},
    {"Random13", -0x1.ad4146p+2f, 0x1.325146p+5f, -0x1.265b2p+10f, 0x1.613a72p-2f, -0x1.3ef60cp+3f, 0x1.a1a93p+5f, -0x1.6950aep+2f, 0x1.084d7ep+3f},
    {"Random14", -0x1.aaabaep+5f, 0x1.243544p+6f, 0x1.78dfp+12f, 0x1.d28b5p-1f, -0x1.91069ep+5f, 0x1.b0be34p+4f, -0x1.4ddd5cp+0f, 0x1.ba9b2ep+2f},
    {"Random15", -0x1.998ap+5f, 0x1.158c0ep+5f, 0x1.33b622p+12f, 0x1.ac0cacp-1f, -0x1.534226p+5f, 0x1.52585ep+6f, -0x1.7bd0aep+0f, 0x1.b14246p+2f},
    {"Random16", 0x1.0a3eacp+6f, 0x1.64db0ap+6f, 0x1.25b578p+9f, 0x1.7d0e78p-1f, 0x1.08173ep+6f, 0x1.6c9a5ap+0f, 0x1.182078p+0f, 0x1.dff806p-1f},
    {"Random17", 0x1.4e5034p+6f, 0x1.2fbbdap+3f, 0x1.13be3cp+11f, 0x1.e3bc3ap-1f, 0x1.bd7536p+3f, 0x1.c5d1e2p+7f, 0x1.06336p+2f, 0x1.14b02ap-4f},
    {"Random18", 0x1.c1363ap+5f, -0x1.d1abccp+5f, -0x1.e1397cp+6f, 0x1.06119ap-2f, -0x1.d52ff8p+5f, 0x1.dc3456p+6f, -0x1.2c1c9ap+0f, 0x1.ab3092p+0f},
    {"Random19", -0x1.6c1492p+1f, -0x1.63a8cep+5f, 0x1.26b1cep+12f, 0x1.8664b4p-3f, 0x1.314feap+5f, 0x1.a6f4b6p+7f, 0x1.9dadc2p+0f, 0x1.cb8586p-1f},
    {"Random20", 0x1.d91218p+5f, 0x1.d0f1eap+5f, 0x1.0e484cp+13f, 0x1.8c7db2p-7f, 0x1.54c328p+6f, 0x1.05b3fcp+8f, 0x1.00e724p+0f, 0x1.fffadap-1f},
    {"Random21", 0x1.0e73eap+5f, -0x1.872818p-1f, 0x1.17fc14p+13f, 0x1.81123ap-2f, 0x1.352368p+5f, 0x1.ef16fep+6f, 0x1.995da4p+0f, 0x1.a00f7ep-1f},
    {"Random22", 0x1.88073ep+5f, 0x1.0b0e22p+5f, 0x1.60ce5p+11f, 0x1.216988p-2f, 0x1.6957e6p+5f, 0x1.609524p+6f, 0x1.68a74cp+0f, 0x1.cc505ep-1f},
    {"Random23", -0x1.52e16cp+5f, 0x1.3e3a5cp+5f, 0x1.581142p+10f, 0x1.e8dda6p-7f, -0x1.4b631p+3f, 0x1.63c71p+5f, -0x1.5c9282p+2f, 0x1.17b60cp+0f},
    {"Random24", 0x1.fc323p+2f, -0x1.ecc068p+4f, -0x1.d8b1a8p+9f, 0x1.aba244p-2f, -0x1.4f6f7cp+5f, 0x1.d68ee2p+7f, -0x1.7f5164p+0f, 0x1.4e7c0ep+1f},
    {"Random25", 0x1.3879cap+5f, -0x1.8f17e8p+5f, 0x1.9321bep+12f, 0x1.7f95aap-1f, -0x1.61545cp+1f, 0x1.427f56p+7f, -0x1.b836p+3f, 0x1.9d0e56p+14f},
    {"Random26", -0x1.c2725ep+5f, 0x1.497576p+2f, 0x1.221236p+11f, 0x1.1065b4p-1f, -0x1.2480c6p+5f, 0x1.98b99p+7f, -0x1.adcd7ap+0f, 0x1.dbad0cp+1f},
    {"Random27", -0x1.bdbfc8p+5f, 0x1.ce52fp-3f, 0x1.f3894ep+9f, 0x1.733644p-3f, 0x1.3a22e8p+2f, 0x1.496d8ep+6f, 0x1.4b4da2p+3f, 0x1.adbbc2p-3f},
    {"Random28", 0x1.27724p+6f, -0x1.d2dfdcp+4f, 0x1.230818p+12f, 0x1.b50d9p-3f, -0x1.c74688p+3f, 0x1.3de9cp+7f, -0x1.01cf2ap+2f, 0x1.57e67ep+1f},
    {"Random29", -0x1.f49c94p+5f, -0x1.26dba8p+5f, 0x1.6f280cp+12f, 0x1.d0472ep-1f, 0x1.64ec86p+4f, 0x1.cfce72p+7f, 0x1.4f662p+1f, 0x1.089946p-2f},
    {"Random30", -0x1.f17dd6p+4f, -0x1.c0432ap+5f, 0x1.37282p+12f, 0x1.203224p-2f, 0x1.485d76p+5f, 0x1.16c424p+7f, 0x1.8560b6p+0f, 0x1.bf5186p-1f},
    {"Random31", -0x1.f5db88p+4f, -0x1.a7ef46p+2f, -0x1.e2d2aep+7f, 0x1.996434p-2f, -0x1.43b4a6p+4f, 0x1.f0bc54p+7f, -0x1.70b63ap+1f, 0x1.0b2626p+2f},
    {"Random32", 0x1.b9fe3ep+3f, -0x1.ed7fb8p+2f, 0x1.a5d16ap+12f, 0x1.f528bep-1f, -0x1.5b5144p+1f, 0x1.851c16p+6f, -0x1.b7b7b8p+3f, 0x1.2098cep+19f},
    {"Random33", 0x1.687baep+5f, -0x1.20546p+6f, 0x1.096c2p+12f, 0x1.f2b3a8p-3f, -0x1.2d3744p+5f, 0x1.3c501ep+7f, -0x1.a32d62p+0f, 0x1.ce853cp+0f},
    {"Random34", 0x1.618222p+6f, -0x1.3c32ep+5f, 0x1.7245bcp+11f, 0x1.19fe2ep-3f, -0x1.3a48aep+5f, 0x1.04dc48p+8f, -0x1.9473e4p+0f, 0x1.6315b4p+0f},
    {"Random35", 0x1.4b9582p+6f, -0x1.8feb92p+3f, 0x1.e1fb32p+12f, 0x1.44a8fep-1f, -0x1.2b9e3cp+4f, 0x1.4abe36p+8f, -0x1.8cc43p+1f, 0x1.5ec29cp+3f},
    {"Random36", -0x1.95affep+4f, 0x1.98f23cp+2f, 0x1.d44172p+12f, 0x1.bc7acep-2f, 0x1.0dcc46p+4f, 0x1.28ca0ep+6f, 0x1.b4fa4ap+1f, 0x1.861c94p-2f},
    {"Random37", 0x1.3a2fc6p+6f, -0x1.1040ecp+4f, 0x1.8caf6ap+9f, 0x1.8fbdeap-5f, -0x1.ae28eap+3f, 0x1.f4cb1ep+7f, -0x1.10279p+2f, 0x1.442912p+0f},
    {"Random38", 0x1.071498p+6f, 0x1.b5407ap+2f, 0x1.bf6b8ep+12f, 0x1.aa27d8p-3f, 0x1.880536p+4f, 0x1.0beabp+7f, 0x1.334b84p+1f, 0x1.877458p-1f},
    {"Random39", 0x1.ba0e6ap+5f, -0x1.e19276p-3f, 0x1.a10fa4p+10f, 0x1.4b1cep-2f, -0x1.683564p+4f, 0x1.aed6dap+5f, -0x1.4d626ap+1f, 0x1.767ab8p+1f},
    {"Random40", 0x1.b1a188p+3f, -0x1.4f907cp+6f, 0x1.635ab4p+12f, 0x1.ab49d8p-2f, -0x1.7a9d8ep+3f, 0x1.5bfb46p+7f, -0x1.334fc4p+2f, 0x1.29852ap+3f},
    {"Random41", 0x1.15a014p+5f, 0x1.9bb1b8p+4f, 0x1.197716p+12f, 0x1.2b5bcap-4f, -0x1.d7a59cp+4f, 0x1.c80e4ap+1f, -0x1.03e938p+1f, 0x1.39eea6p+0f},
    {"Random42", 0x1.45d482p+6f, 0x1.ce39ep+5f, 0x1.0a3616p+12f, 0x1.47630ap-1f, 0x1.e8cc5ep+5f, 0x1.a7e824p+6f, 0x1.2455ccp+0f, 0x1.d6f12p-1f},
    {"Random43", 0x1.269236p+3f, 0x1.37a968p+5f, 0x1.054724p+12f, 0x1.89b744p-3f, -0x1.ceb2dep+4f, 0x1.198aa6p+5f, -0x1.087688p+1f, 0x1.b8927ep+0f},
    {"Random44", 0x1.3f89e6p+4f, 0x1.d1be8cp+5f, 0x1.21da3p+12f, 0x1.657e76p-1f, 0x1.4805d8p+5f, 0x1.c0d278p+4f, 0x1.85b5eep+0f, 0x1.6ded22p-1f},
    {"Random45", -0x1.bc595p+4f, 0x1.340ee8p+4f, -0x1.ecc7fp+9f, 0x1.091f76p-1f, -0x1.937728p+3f, 0x1.1d5034p+8f, -0x1.2149a2p+2f, 0x1.bd293cp+3f},
    {"Random46", -0x1.64bb12p+5f, 0x1.025b62p+6f, -0x1.9ecd54p+10f, 0x1.bc3b4cp-2f, -0x1.e48302p+5f, 0x1.467fd6p+8f, -0x1.264b4p+0f, 0x1.2e2684p+1f},
    {"Random47", -0x1.00db84p+6f, -0x1.3d2f68p+5f, 0x1.1997d4p+10f, 0x1.30a748p-2f, 0x1.ad6022p+5f, 0x1.21d02p+8f, 0x1.3d9a42p+0f, 0x1.df541p-1f},
};
INSTANTIATE_TEST_SUITE_P(Golden, RandomGolden, ::testing::ValuesIn(randomCases), ByDescription{});

}  // namespace
}  // namespace quelmaris
