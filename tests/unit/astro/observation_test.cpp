// Whole observations: the typed answers through the conversions, then the
// program's own chain (observe): the day count, the sidereal time, the
// horizon, the air mass and the transmissivity.
//
// Golden values from tests/unit/astro/golden_values.py: exact rational
// arithmetic rounded by hand to a 64-bit significand after each operation
// and to a 32-bit float at each storage point, its own series for the
// elementary functions and its own count of the Gregorian calendar. The
// script writes them into golden/, never edited by hand, and the fixture
// check writes them again and compares; the decimal values are in the
// comments.
#include <gtest/gtest.h>

#include "astro/day_count.h"
#include "astro/observation.h"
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

class ObservationChain : public ::testing::TestWithParam<ObservationCase> {};

TEST_P(ObservationChain, EveryStoredValueMatchesTheIndependentEvaluation) {
  const ObservationCase& c = GetParam();
  const Expected& e = c.expected;
  const ObservingSite site{angleFromDms(c.latitude), angleFromDms(c.longitude), c.utOffset};
  const SkyObject object{hoursFromHms(c.rightAscension), angleFromDms(c.declination)};

  const Observation o = observe(site, object, c.date, c.time, c.previousUT, true, c.k);
  EXPECT_EQ(o.UT, e.UT);
  EXPECT_EQ(o.DN, e.DN);
  EXPECT_EQ(o.DAYS, e.DAYS);
  EXPECT_EQ(o.LST, e.LST);
  EXPECT_EQ(o.HA, e.HA);
  EXPECT_EQ(o.ELEV, e.ELEV);
  EXPECT_EQ(o.AZM, e.AZM);
  EXPECT_EQ(o.X, e.X);
  EXPECT_EQ(o.A, e.A);

  // Without a band the same chain stops at X; A is left 0.
  const Observation noBand = observe(site, object, c.date, c.time, c.previousUT, false, c.k);
  EXPECT_EQ(noBand.ELEV, e.ELEV);
  EXPECT_EQ(noBand.X, e.X);
  EXPECT_EQ(noBand.A, 0.0f);
}

const ObservationCase observationCases[] = {
#include "golden/observations.inc"
};
INSTANTIATE_TEST_SUITE_P(Golden, ObservationChain, ::testing::ValuesIn(observationCases),
                         ByDescription{});

}  // namespace
}  // namespace quelmaris
