// Decimal numbers in and out of the planner, exact and the same on every
// platform (no printf, strtod or from_chars: their libraries differ).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelmaris::night {

// value rounded to `decimals` places after the point (0..9), from its exact
// binary value, ties to even; "-" only for a result that is not zero
// ("-0.0004" to 3 places is "0.000"). NaN and infinities are not numbers in
// JSON: callers print null for them.
std::string fixedDecimal(double value, int decimals);

// The whole of text as a decimal number, correctly rounded to the nearest
// double (ties to even): an optional sign, digits with at most one point
// (at least one digit), an optional exponent (e or E, a sign, digits).
// Anything else, or a magnitude that overflows, gives nothing.
std::optional<double> parseDecimal(std::string_view text);

}  // namespace quelmaris::night
