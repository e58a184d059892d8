// Sine, cosine, arctangent and powers of ten, correctly rounded to the
// extended format (64-bit significand, round to nearest with ties to even,
// the x87 exponent range with its subnormals), computed in integer
// arithmetic alone, so that every backend of the extended type gives the
// same bits for them.
#pragma once

#include "extended/extended_bits.h"

namespace quelmaris {

ExtendedBits sinCorrectlyRounded(ExtendedBits x);
ExtendedBits cosCorrectlyRounded(ExtendedBits x);
ExtendedBits atanCorrectlyRounded(ExtendedBits x);
// 10 raised to the power y.
ExtendedBits powerOfTenCorrectlyRounded(ExtendedBits y);

}  // namespace quelmaris
