// The turns' reductions: turnRemainder must be fmod(angle, 2 pi) bit for
// bit (the searches' sidereal times and hour angles go through it), the
// zero's sign included, on both sides of one and two turns.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "night/numbers/rotations.h"

namespace quelmaris::night {
namespace {

TEST(Rotations, TurnRemainderIsFmodBitForBit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double twoTurns = 2 * twoPi;
  for (double angle : {0.0, -0.0, 1.0, -3.5, twoPi, -twoPi, std::nextafter(twoPi, 0.0), std::nextafter(twoPi, 10.0),
                       -std::nextafter(twoPi, 10.0), 7.0, -7.0, std::nextafter(twoTurns, 0.0), twoTurns, -twoTurns,
                       -std::nextafter(twoTurns, 0.0), 1e10, -1e10, 5e-324, nan, inf, -inf}) {
    const double want = std::fmod(angle, twoPi), got = turnRemainder(angle);
    if (std::isnan(want)) {
      EXPECT_TRUE(std::isnan(got)) << angle;
    } else {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want)) << std::hexfloat << angle;
    }
  }
}

}  // namespace
}  // namespace quelmaris::night
