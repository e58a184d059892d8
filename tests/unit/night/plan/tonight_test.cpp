#include <gtest/gtest.h>

#include "night/plan/night_plan.h"

namespace quelmaris::night {
namespace {

// The evening is the site's: its mean solar time (the longitude at 15
// degrees an hour) decides, whatever clock the night is shown in.
TEST(Tonight, IsTheEveningOfTheSitesMeanSolarDay) {
  struct Case {
    double longitude;
    Seconds now;  // UTC
    CivilDate evening;
  };
  const Case cases[] = {
      // 2026-12-13T10:00Z: 20:00 at 150 E, still that evening.
      {150, 1797156000, {2026, 12, 13}},
      // The same instant at 0: 10:00, so the night of the 12th.
      {0, 1797156000, {2026, 12, 12}},
      // 2024-03-11T04:00Z at Mauna Kea (155.47 W): 17:38 on the 10th.
      {-155.47, 1710129600, {2024, 3, 10}},
      // 2024-03-10T22:30Z there: 12:08 on the 10th, just past noon.
      {-155.47, 1710109800, {2024, 3, 10}},
      // 2024-03-10T22:20Z there: 11:58 on the 10th, the night before.
      {-155.47, 1710109200, {2024, 3, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.longitude << " at " << c.now);
    const CivilDate found = tonight(c.longitude, c.now);
    EXPECT_EQ(daysFromCivil(found), daysFromCivil(c.evening));
  }
}

}  // namespace
}  // namespace quelmaris::night
