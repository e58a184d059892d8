// Whole observations: the typed answers through the conversions, the day
// count, the sidereal time, the horizon, the air mass and the transmissivity.
//
// Golden values from tests/unit/astro/golden_values.py: exact rational
// arithmetic rounded by hand to a 64-bit significand after each operation
// and to a 32-bit float at each storage point, its own series for the
// elementary functions and its own count of the Gregorian calendar. The
// script writes them into golden/, never edited by hand, and the fixture
// check writes them again and compares; the decimal values are in the
// comments.
#include <gtest/gtest.h>

#include "astro/airmass.h"
#include "astro/day_count.h"
#include "astro/horizon.h"
#include "astro/sexagesimal.h"
#include "case_name.h"

namespace quelmaris {
namespace {

using testing_support::ByDescription;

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
#include "golden/observations.inc"
};
INSTANTIATE_TEST_SUITE_P(Golden, Observation, ::testing::ValuesIn(observationCases),
                         ByDescription{});

}  // namespace
}  // namespace quelmaris
