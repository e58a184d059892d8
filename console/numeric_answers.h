// Numbers scanned from answer fields, and their conversion to the stored
// types.
#pragma once

#include <cstdint>
#include <string_view>

#include "extended/extended.h"

namespace quelmaris {

// The number at the start of text, in extended precision; characters after
// it are ignored and text without a number is 0.
Extended numericValue(std::string_view text);
// Nearest integer, ties to even; a result outside -32768..32767 gives -32768.
std::int16_t roundToInt16(Extended value);
// Nearest integer, ties to even, as a 64-bit integer; its low 16 bits read as
// two's complement. A magnitude of 2^63 or more gives 0.
std::int16_t roundToInt16Wrapped(Extended value);
// x multiplied by 10^p (p > 0) or divided by 10^-p (p < 0).
Extended scaleByPowerOfTen(Extended x, int p);

}  // namespace quelmaris
