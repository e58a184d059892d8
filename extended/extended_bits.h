// A value of the 80-bit extended format exactly as it is stored: the 64-bit
// significand with its explicit integer bit (bit 63), and a 16-bit word
// holding the sign (bit 15) and the biased exponent (bits 0-14, bias 16383).
// Both backends of the extended type pass values across as these bits, so
// code written once in integer arithmetic gives the same bits everywhere.
#pragma once

#include <cstdint>

namespace quelmaris {

struct ExtendedBits {
  std::uint64_t significand;
  std::uint16_t signExponent;
};

}  // namespace quelmaris
