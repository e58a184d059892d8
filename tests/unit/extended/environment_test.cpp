// The rounding every backend gives after setFloatingPointEnvironment, and,
// on the x87 backend, the control words it sets from any state.
#include <gtest/gtest.h>

#include <cstdint>

#include "extended/extended.h"
#include "extended_testing.h"

namespace quelmaris {
namespace {

// Out of line, so that the compiler folds nothing.
[[gnu::noinline]] Extended opaque(Extended x) { return x; }

#if defined(QUELMARIS_EXTENDED_X87)
std::uint16_t x87ControlWord() {
  std::uint16_t control = 0;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  return control;
}
std::uint32_t mxcsr() {
  std::uint32_t value = 0;
  __asm__ volatile("stmxcsr %0" : "=m"(value));
  return value;
}

TEST(FloatingPointEnvironment, IsRestoredFromAnyState) {
  // Start from the worst: 53-bit precision, rounding up, nothing masked in
  // the x87 word; flush-to-zero and rounding down in SSE.
  const std::uint16_t spoiled = 0x0A40;
  __asm__ volatile("fldcw %0" : : "m"(spoiled));
  const std::uint32_t spoiledCsr = 0x8000 | 0x2000;
  __asm__ volatile("ldmxcsr %0" : : "m"(spoiledCsr));

  setFloatingPointEnvironment();

  EXPECT_EQ(x87ControlWord() & 0x0F3F, 0x033F);  // 64-bit significand, nearest, all masked
  EXPECT_EQ(mxcsr() & 0xFFC0, 0x1F80u);          // all masked, nearest, no FZ/DAZ
  volatile float tiny = 0x1p-149f;
  EXPECT_EQ(tiny * 1.0f, 0x1p-149f) << "subnormal floats are kept";
}
#endif

TEST(FloatingPointEnvironment, RoundsToA64BitSignificandTiesToEven) {
  setFloatingPointEnvironment();
  const Extended one = opaque(1);
  const Extended zero = opaque(0);
  EXPECT_NE(one + extendedExact(1, -63), 1) << "64-bit significand";
  EXPECT_EQ(one + extendedExact(1, -64), 1) << "a tie goes to the even neighbour";
  EXPECT_EQ(one + extendedExact(3, -65), one + extendedExact(1, -63)) << "above the tie rounds up";
  EXPECT_EQ(opaque(1 + extendedExact(1, -63)) + extendedExact(1, -64), 1 + extendedExact(1, -62))
      << "a tie after an odd last bit goes up";
  EXPECT_TRUE(isInfinityExtended(one / zero)) << "division by zero is masked";
  EXPECT_TRUE(isNanExtended(zero / zero)) << "an invalid operation gives a NaN";
  EXPECT_EQ(static_cast<float>(opaque(extendedExact(1, -149))), 0x1p-149f) << "subnormal floats are kept";
  EXPECT_TRUE(testing_support::signBit(-zero)) << "negative zero";
  EXPECT_EQ(-zero, zero);
}

}  // namespace
}  // namespace quelmaris
