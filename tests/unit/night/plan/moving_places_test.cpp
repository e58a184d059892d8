#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "night/plan/night_sky.h"

namespace quelmaris::night {
namespace {

// A moving body's place on its grid (cubic, over three hours for the Moon,
// twelve for a planet) against its place computed in full at the same
// instant, through the night's span: far under the model's 1" (measured:
// the Moon 0.0008", Mercury 0.0035"). The nights put Mercury at its
// fastest, near inferior conjunction (2024-04-11), and the Moon near its
// perigee (2024-03-10) and its apogee (2024-03-23).
TEST(MovingPlaces, GridInterpolationIsFarUnderAnArcsecond) {
  struct Case {
    SolarBody body;
    Instant noon;  // 12:00 UTC of the evening, site at longitude 0
    double limitArcsec;
  };
  const Case cases[] = {
      {SolarBody::moon, 1710072000, 0.01},     // 2024-03-10
      {SolarBody::moon, 1711195200, 0.01},     // 2024-03-23
      {SolarBody::mercury, 1712836800, 0.01},  // 2024-04-11
      {SolarBody::jupiter, 1712836800, 0.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(bodyName(c.body));
    Constraints constraints;
    Star star{bodyName(c.body), 0, 0, c.body, std::nullopt};
    NightSky night = computeNight(Site{51.5, 0, 0}, {star}, constraints, c.noon, c.noon + 86400, c.noon + 43200,
                                  c.noon + 43200);
    double worst = 0;
    for (Instant t = c.noon; t <= c.noon + 86400; t += 421) {
      ObjectSample o = sampleSky(night, t).objects[0];
      Vec3 full = apparentBody(dateFrame(t), c.body);
      double ra = std::atan2(full.y, full.x), dec = std::atan2(full.z, std::hypot(full.x, full.y));
      Vec3 a = fromSpherical(ra, dec), b = fromSpherical(*o.raOfDate / 12 * pi, *o.decOfDate * degree);
      worst = std::max(worst, angleBetween(a, b) / arcsecond);
    }
    std::printf("%s: worst interpolation error %.5f\"\n", bodyName(c.body), worst);
    EXPECT_LT(worst, c.limitArcsec);
  }
}

}  // namespace
}  // namespace quelmaris::night
