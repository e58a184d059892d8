// Decimal numbers in and out of the planner, exact and the same on every
// platform (no printf, strtod or from_chars: their libraries differ).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelmaris::night {

// value rounded to `decimals` places after the point (0..9), from its exact
// binary value, ties to even; "-" only for a result that is not zero
// ("-0.0004" to 3 places is "0.000"). Every finite double is written in
// full (DBL_MAX to 0 places has 309 digits). NaN and infinities are not
// numbers in JSON: callers print null for them, and the function gives
// "null" too. (The conversion is exact up to 30 places; fewer than 0 count as
// 0 and more than 30 as 30.)
std::string fixedDecimal(double value, int decimals);

// The whole of text as a decimal number, correctly rounded to the nearest
// double (ties to even) whatever the number of digits: an optional sign (+
// or -), digits with at most one point (at least one digit), an optional
// exponent (e or E, an optional sign, at least one digit). No blanks, no
// hexadecimal, no inf or nan. Anything else, or a magnitude that rounds
// beyond the largest double, gives nothing; one that rounds below the least
// subnormal gives a zero of the text's sign.
std::optional<double> parseDecimal(std::string_view text);

// The number rounded to `decimals` places with trailing zeros dropped, or
// "null" when there is no finite value (as JSON writes a missing number).
std::string numberText(std::optional<double> value, int decimals);

// value as [sign]UU:MM:SS.s, with secondDecimals (0 to 2) places of
// seconds, rounded once in the last place (halves away from zero) so that
// 59.999 carries into the minute and on; with `sign`, '+' or '-' first ('-'
// only where the rounded value is not zero); with wrap > 0 the units are
// taken modulo wrap (24 for hours of right ascension: 23:59:59.999 is
// 00:00:00.00). The units have at least two digits.
std::string sexagesimalText(double value, int secondDecimals, bool sign, int wrap = 0);

}  // namespace quelmaris::night
