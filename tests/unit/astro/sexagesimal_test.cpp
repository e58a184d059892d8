// Degrees, hours and clock times made into decimal numbers.
//
// Expected values are the exact decimal results of the typed fields rounded
// to the nearest 32-bit float; none of them lies near a rounding midpoint,
// so a correct extended evaluation must give exactly these floats.
#include "astro/sexagesimal.h"

#include <gtest/gtest.h>

#include <cmath>

#include "case_name.h"

namespace quelmaris {
namespace {

using testing_support::ByDescription;

// One row shared by the degree and the hour tables: the three fields as typed and the float the
// conversion must return exactly.
struct TripleCase {
  const char* description;
  SexagesimalTriple typed;
  float expected;
};

class AngleFromDms : public ::testing::TestWithParam<TripleCase> {};

TEST_P(AngleFromDms, GivesSignedDegrees) {
  const TripleCase& c = GetParam();
  float result = angleFromDms(c.typed);
  EXPECT_EQ(result, c.expected);
  // EXPECT_EQ counts -0.0 and +0.0 as equal, so the sign bit is compared on its own; the zero rows
  // need it to prove a plus zero.
  EXPECT_EQ(std::signbit(result), std::signbit(c.expected));
}

// The sign comes from the degrees alone and is applied after minutes and seconds are added. {-33,
// 52, 30} gives -(33 + 0.8667 + 0.0083) = -33.875, while {-45, -30, 0} gives -(45 - 0.5) = -44.5.
const TripleCase angleCases[] = {
    {"45 30 0", {45, 30, 0}, 45.5f},
    {"Sign from the degrees", {-45, 30, 0}, -45.5f},
    {"Typed minutes subtract before the sign", {-45, -30, 0}, -44.5f},
    {"Minus zero degrees is not below zero", {-0.0f, 30, 0}, 0.5f},
    {"Under one degree south takes the minutes' sign", {0, -30, 0}, -0.5f},
    {"Minutes of 60 or more added as they are", {10, 90, 0}, 11.5f},
    {"Seconds of 60 or more added as they are", {0, 0, 180}, 0.05f},
    {"Missing fields count as 0", {45, 0, 0}, 45.0f},
    {"Southern latitude with seconds", {-33, 52, 30}, -33.875f},
    {"Western longitude with fractional seconds", {-71, 3, 25.5f}, -71.05708333333333f},
    {"Fractional degrees kept", {12.25f, 0, 0}, 12.25f},
    {"All zero is plus zero", {0, 0, 0}, 0.0f},
};
INSTANTIATE_TEST_SUITE_P(Table, AngleFromDms, ::testing::ValuesIn(angleCases), ByDescription{});

class HoursFromHms : public ::testing::TestWithParam<TripleCase> {};

TEST_P(HoursFromHms, GivesDecimalHours) {
  const TripleCase& c = GetParam();
  EXPECT_EQ(hoursFromHms(c.typed), c.expected);
}

// Hours take no sign rule; the fields are summed as typed. So {-1, 30, 0} is -1 + 0.5 = -0.5, and
// Vega's {18, 36, 56.25} is 18 + 0.6 + 0.015625.
const TripleCase hourCases[] = {
    {"Fractional hour", {12.5f, 0, 0}, 12.5f},
    {"Negative hour simply added", {-1, 30, 0}, -0.5f},
    {"Negative hour with negative minutes", {-1, -30, 0}, -1.5f},
    {"Right ascension of Vega", {18, 36, 56.25f}, 18.615625f},
    {"Seconds past 60", {5, 0, 90}, 5.025f},
};
INSTANTIATE_TEST_SUITE_P(Table, HoursFromHms, ::testing::ValuesIn(hourCases), ByDescription{});

struct ClockCase {
  const char* description;
  ClockTime time;
  float utOffset;
  float expectedUT;
};

class UniversalTime : public ::testing::TestWithParam<ClockCase> {};

TEST_P(UniversalTime, AddsTheOffsetWithoutReducing) {
  const ClockCase& c = GetParam();
  EXPECT_EQ(universalTime(c.time, c.utOffset), c.expectedUT);
}

const ClockCase clockCases[] = {
    {"Evening west of Greenwich passes 24", {23, 30, 0}, 5, 28.5f},
    {"Early morning east of Greenwich goes negative", {2, 0, 0}, -10, -8.0f},
    {"Half minute kept", {10, 30.5f, 0}, 0, 10.50833333333333f},
    {"Fractional second kept", {0, 0, 59.5f}, 0, 0.016527777777777778f},
    {"Half-hour offset", {21, 15, 0}, 3.5f, 24.75f},
    {"Midnight at Greenwich", {0, 0, 0}, 0, 0.0f},
};
INSTANTIATE_TEST_SUITE_P(Table, UniversalTime, ::testing::ValuesIn(clockCases), ByDescription{});

// Two calls on the same const triple must give the same float and leave each field as it was.
TEST(SexagesimalConversion, LeavesTheTripleUnchangedAndRepeats) {
  const SexagesimalTriple dms{-33, 52, 7.3f};
  float first = angleFromDms(dms);
  EXPECT_EQ(angleFromDms(dms), first);
  EXPECT_EQ(dms.first, -33.0f);
  EXPECT_EQ(dms.minutes, 52.0f);
  EXPECT_EQ(dms.seconds, 7.3f);
}

}  // namespace
}  // namespace quelmaris
