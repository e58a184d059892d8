// What the unit tests need of the extended type beyond the program's own
// names: bitwise equality, the sign bit, the edges of the format, and
// printing in test messages.
#pragma once

#include <cstdint>
#include <ios>
#include <ostream>

#include "extended/extended.h"

namespace quelmaris {

#if defined(QUELMARIS_EXTENDED_SOFTWARE)
inline std::ostream& operator<<(std::ostream& out, Extended x) {
  const std::streamsize precision = out.precision(21);
  out << toLongDouble(x);
  out.precision(precision);
  return out;
}
#endif

namespace testing_support {

// All 80 bits equal: tells -0 from +0 and one NaN from another.
inline bool sameBits(Extended a, Extended b) {
  const ExtendedBits x = bitsOf(a);
  const ExtendedBits y = bitsOf(b);
  return x.significand == y.significand && x.signExponent == y.signExponent;
}

inline bool signBit(Extended x) { return (bitsOf(x).signExponent & 0x8000) != 0; }

inline const Extended largestFinite = extendedFromBits({0xFFFFFFFFFFFFFFFFu, 0x7FFE});
inline const Extended smallestNormal = extendedFromBits({0x8000000000000000u, 0x0001});
inline const Extended smallestSubnormal = extendedFromBits({1, 0});

}  // namespace testing_support
}  // namespace quelmaris
