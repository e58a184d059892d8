// Operands for holding the software arithmetic against the x87 unit: random
// bits, and, more often, the edges where the two could part: zeros of both
// signs, subnormals and the smallest normals, the largest finite values,
// infinities, quiet and signaling NaNs, the encodings the x87 refuses,
// significands with few bits (exact products and ties), and pairs of close
// exponents (cancellation in sums).
#pragma once

#include <cstdint>
#include <random>

#include "extended/extended_bits.h"

namespace quelmaris::testing_support {

class OperandSource {
 public:
  explicit OperandSource(std::uint64_t seed) : random_(seed) {}

  std::uint64_t bits() { return random_(); }

  ExtendedBits next() {
    const std::uint16_t sign = (random_() & 1) != 0 ? 0x8000 : 0;
    std::uint64_t significand = random_() | (std::uint64_t{1} << 63);
    // Few significant bits: products and quotients land on ties.
    if (random_() % 3 == 0) significand &= ~std::uint64_t{0} << (random_() % 64);
    switch (random_() % 16) {
      case 0:  // anything at all
        return {random_(), static_cast<std::uint16_t>(random_())};
      case 1: {  // specials
        static constexpr ExtendedBits specials[] = {
            {0, 0},                                      // zero
            {0x8000000000000000u, 0x7FFF},               // infinity
            {0xC000000000000000u, 0x7FFF},               // quiet NaN
            {0x8000000000000001u, 0x7FFF},               // signaling NaN
            {0xC000000000000000u, 0xFFFF},               // default NaN
            {0xFFFFFFFFFFFFFFFFu, 0x7FFF},               // quiet NaN, full payload
            {0x4000000000000000u, 0x7FFF},               // pseudo-NaN
            {0, 0x7FFF},                                 // pseudo-infinity
            {0x4000000000000000u, 0x3FFF},               // unnormal
            {0x8000000000000000u, 0x0000},               // pseudo-subnormal
            {1, 0},                                      // smallest subnormal
            {0x7FFFFFFFFFFFFFFFu, 0},                    // largest subnormal
            {0x8000000000000000u, 0x0001},               // smallest normal
            {0xFFFFFFFFFFFFFFFFu, 0x7FFE},               // largest finite
            {0x8000000000000000u, 0x3FFF},               // one
            {0x8000000000000001u, 0x3FFF},               // one and one unit
        };
        const ExtendedBits s = specials[random_() % (sizeof specials / sizeof specials[0])];
        return {s.significand, static_cast<std::uint16_t>(s.signExponent | sign)};
      }
      case 2:  // subnormal, any bits
        return {random_() >> (random_() % 64), sign};
      case 3:  // near the bottom of the normal range
        return {significand, static_cast<std::uint16_t>(sign | (1 + random_() % 80))};
      case 4:  // near the top
        return {significand, static_cast<std::uint16_t>(sign | (0x7FFE - random_() % 80))};
      case 5:  // a float or a double, widened
        return {significand & (~std::uint64_t{0} << (random_() % 2 == 0 ? 40 : 11)),
                static_cast<std::uint16_t>(sign | (16383 - 150 + random_() % 300))};
      case 6:
      case 7:
      case 8: {  // close to the previous exponent: cancellation and alignment
        const int exponent = previous_ + static_cast<int>(random_() % 140) - 70;
        const int clamped = exponent < 1 ? 1 : (exponent > 0x7FFE ? 0x7FFE : exponent);
        return {significand, static_cast<std::uint16_t>(sign | clamped)};
      }
      default: {  // moderate exponents
        previous_ = 16383 - 200 + static_cast<int>(random_() % 400);
        return {significand, static_cast<std::uint16_t>(sign | previous_)};
      }
    }
  }

 private:
  std::mt19937_64 random_;
  int previous_ = 16383;
};

}  // namespace quelmaris::testing_support
