// Whole observations: the typed answers through the conversions, the day
// count, the sidereal time, the horizon, the air mass and the transmissivity.
//
// Golden values from tests/unit/astro/golden_values.py: exact rational
// arithmetic rounded by hand to a 64-bit significand after each operation
// and to a 32-bit float at each storage point, its own series for the
// elementary functions and its own count of the Gregorian calendar. They
// were generated once and are never edited by hand; the decimal values are
// in the comments.
#include <gtest/gtest.h>

#include "astro/airmass.h"
#include "astro/day_count.h"
#include "astro/horizon.h"
#include "astro/sexagesimal.h"
#include "case_name.h"

namespace quelmaris {
namespace {

using testing::ByDescription;

struct Expected {
  float UT, DN, DAYS, LST, HA, ELEV, AZM, X, A;
};

struct ObservationCase {
  const char* description;
  SexagesimalTriple latitude, longitude;
  float utOffset;
  SexagesimalTriple rightAscension, declination;
  CalendarDate date;
  ClockTime time;
  float previousUT;
  float k;
  Expected expected;
};

class Observation : public ::testing::TestWithParam<ObservationCase> {};

TEST_P(Observation, EveryStoredValueMatchesTheIndependentEvaluation) {
  const ObservationCase& c = GetParam();
  const Expected& e = c.expected;
  float LAT = angleFromDms(c.latitude);
  float LON = angleFromDms(c.longitude);
  float RA = hoursFromHms(c.rightAscension);
  float DEC = angleFromDms(c.declination);

  float UT = universalTime(c.time, c.utOffset);
  EXPECT_EQ(UT, e.UT);
  float DN = dayNumber(c.date, UT, c.previousUT, c.utOffset);
  EXPECT_EQ(DN, e.DN);
  float DAYS = daysFromJ2000(UT, DN, c.date);
  EXPECT_EQ(DAYS, e.DAYS);
  float LST = siderealTime(DAYS, UT, LON);
  EXPECT_EQ(LST, e.LST);
  float HA = hourAngle(LST, RA);
  EXPECT_EQ(HA, e.HA);
  HorizonResult result = horizonCoordinates(LAT, DEC, HA);
  EXPECT_EQ(result.ELEV, e.ELEV);
  EXPECT_EQ(result.AZM, e.AZM);
  result.X = airmass(result.ELEV);
  EXPECT_EQ(result.X, e.X);
  result.A = transmissivity(result.X, c.k);
  EXPECT_EQ(result.A, e.A);
}

const ObservationCase observationCases[] = {
    // description, LAT, LON, offset, RA, DEC, date (M, D, Y), clock time, previousUT, k,
    //   then UT, DN, DAYS, LST, HA, ELEV, AZM, X, A
    {"Vega from Boston, August 2021", {42, 21, 30}, {-71, 3, 25}, 4.0f, {18, 36, 56.3f}, {38, 47, 1},
     {8, 15, 2021}, {22, 30.0f, 0.0f}, 9999.0f, 0.2f,
     {0x1.a8p+4f, 0x1.c6p+7f, 0x1.ed99aap+12f, 0x1.eab27p+12f, 0x1.c2bebp+12f, 0x1.411c36p+6f, 0x1.f8d31p+7f, 0x1.03b936p+0f, 0x1.fea14cp-1f}},
    // UT 26.5 DN 227.0 DAYS 7897.60400390625 LST 7851.15234375 HA 7211.91796875 ELEV 80.27754974365234 AZM 252.4122314453125 X 1.0145448446273804 A 0.9973243474960327
    {"Regulus early in 1998, LST and HA negative", {34, 3, 0}, {-118, 15, 0}, 8.0f, {10, 8, 22.3f}, {11, 58, 2},
     {1, 2, 1998}, {1, 0.0f, 0.0f}, 9999.0f, 0.15f,
     {0x1.2p+3f, 0x1p+1f, -0x1.6c9p+9f, -0x1.e2e658p+7f, -0x1.0c57ap+5f, 0x1.a2bb2p+5f, 0x1.d71c62p+6f, 0x1.433128p+0f, 0x1.edc448p-1f}},
    // UT 9.0 DN 2.0 DAYS -729.125 LST -241.44989013671875 HA -33.54278564453125 ELEV 52.34136962890625 AZM 117.77771759033203 X 1.2624688148498535 A 0.9643881320953369
    {"J2000.0 itself", {0, 0, 0}, {0, 0, 0}, 0.0f, {0, 0, 0}, {0, 0, 0},
     {1, 1, 2000}, {12, 0.0f, 0.0f}, 9999.0f, 0.0f,
     {0x1.8p+3f, 0x1p+0f, 0x0p+0f, 0x1.1875c2p+8f, 0x1.1875c2p+8f, 0x1.4eb85p+3f, 0x1.68p+6f, 0x1.578538p+2f, 0x1p+0f}},
    // UT 12.0 DN 1.0 DAYS 0.0 LST 280.4599914550781 HA 280.4599914550781 ELEV 10.459999084472656 AZM 90.0 X 5.36750602722168 A 1.0
    {"Tokyo 01:00 after 23:00, next day", {35, 41, 22}, {139, 41, 30}, -9.0f, {5, 55, 10.3f}, {7, 24, 25},
     {3, 1, 2000}, {1, 0.0f, 0.0f}, 14.0f, 0.25f,
     {-0x1p+3f, 0x1.fp+5f, 0x1.e15556p+5f, 0x1.66e8d6p+7f, 0x1.6aa5b8p+6f, 0x1.e3b06ap+1f, 0x1.1468c4p+8f, 0x1.889feep+3f, 0x1.31c76cp-4f}},
    // UT -8.0 DN 62.0 DAYS 60.16666793823242 LST 179.4547576904297 HA 90.66183471679688 ELEV 3.7788212299346924 AZM 276.40924072265625 X 12.269522666931152 A 0.07465307414531708
    {"Sirius from Sydney, last second of 2004", {-33, 52, 0}, {151, 12, 0}, -10.0f, {6, 45, 8.9f}, {-16, 42, 58},
     {12, 31, 2004}, {23, 59.0f, 59.5f}, 9999.0f, 0.3f,
     {0x1.bffedcp+3f, 0x1.6ep+8f, 0x1.c88556p+10f, 0x1.db6204p+10f, 0x1.680fa4p+10f, 0x1.236462p+6f, 0x1.67344ap+8f, 0x1.0be45cp+0f, 0x1.f9786p-1f}},
    // UT 13.999860763549805 DN 366.0 DAYS 1826.0833740234375 LST 1901.531494140625 HA 1440.244384765625 ELEV 72.84803009033203 AZM 359.2042541503906 X 1.0464532375335693 A 0.9872465133666992
    {"Month 14 of 2023 is 29 February 2024", {48, 51, 0}, {2, 21, 0}, -1.0f, {14, 15, 39.7f}, {19, 10, 57},
     {14, 29, 2023}, {21, 15.0f, 30.0f}, 9999.0f, 0.1f,
     {0x1.442222p+4f, 0x1.ep+5f, 0x1.13cacp+13f, 0x1.114adep+13f, 0x1.feb718p+12f, 0x1.6c24b8p+1f, 0x1.fd97a2p+5f, 0x1.ac5e52p+3f, 0x1.47383cp-2f}},
    // UT 20.258333206176758 DN 60.0 DAYS 8825.34375 LST 8745.3583984375 HA 8171.443359375 ELEV 2.8448705673217773 AZM 63.699039459228516 X 13.386513710021973 A 0.31955045461654663
    {"1 March 2100, no leap day", {-23, 0, 0}, {-70, 0, 0}, 4.0f, {13, 25, 11.6f}, {-11, 9, 41},
     {3, 1, 2100}, {2, 0.0f, 0.0f}, 9999.0f, 0.12f,
     {0x1.8p+2f, 0x1.ep+5f, 0x1.1dcf8p+15f, 0x1.17d64p+15f, 0x1.1373a8p+15f, 0x1.071bd4p+6f, 0x1.01e38cp+6f, 0x1.18a9c2p+0f, 0x1.fa93c2p-1f}},
    // UT 6.0 DN 60.0 DAYS 36583.75 LST 35819.125 HA 35257.828125 ELEV 65.77717590332031 AZM 64.47221374511719 X 1.096340298652649 A 0.989408552646637
};
INSTANTIATE_TEST_SUITE_P(Golden, Observation, ::testing::ValuesIn(observationCases),
                         ByDescription{});

}  // namespace
}  // namespace quelmaris
