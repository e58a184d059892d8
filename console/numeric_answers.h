// Numbers scanned from answer fields, and their conversion to the stored
// types.
//
// A decimal number: blanks, tabs and line feeds skipped (not a carriage
// return), a sign, digits with at most one point, then an exponent letter
// E, e, D or d with an optional sign and digits. The first 18 significant
// digits are kept and the rest truncated; the exponent is held at 9999 in
// size. From 10^4932 up the value is 2^127 with its sign, not an infinity;
// far below the range it is 0. A radix number: & then H (16), O or Q (8),
// B (2) or no letter (8), digits (at most 64 bits, else 0), and one
// suffix: % changes nothing, & keeps 16 bits positive and && 32 bits, ? to
// ??? read all 64 bits unsigned (2^63 and up give 0). Otherwise a value of
// 16 or 32 bits with its top bit set is negative, unless its first digit
// is 0; wider values are signed 64-bit integers.
//
// Examples, from the tests' tables (text as a C string, then the value):
//   numericValue("-12.5")                   -12.5
//   numericValue("1D2")                     100
//   numericValue("2.5E-1")                  0.25
//   numericValue("1.2.3")                   1.2      the second point ends it
//   numericValue(" \t\n 7")                 7
//   numericValue("\r7")                     0        CR is not skipped
//   numericValue("-")                       -0.0
//   numericValue("99999999999999999999")    99999999999999999900.0
//   numericValue("1e99999")                 0x1p127
//   numericValue("&H10")                    16
//   numericValue("&17")                     15
//   numericValue("&HFFFF")                  -1
//   numericValue("&HFFFF&")                 65535
//   roundToInt16(2.5), roundToInt16(3.5)    2, 4     ties to even
//   roundToInt16Wrapped(70000.4)            4464     roundToInt16 gives -32768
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
