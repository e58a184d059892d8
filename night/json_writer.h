// JSON pieces: strings escaped, numbers to a fixed number of places.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelmaris::night {

// The text of a JSON string: quotes, backslashes and control characters
// escaped, the rest (UTF-8) as it is.
std::string jsonString(std::string_view text);

// The number rounded to `decimals` places with trailing zeros dropped, or
// "null" when there is no finite value.
std::string numberText(std::optional<double> value, int decimals);

}  // namespace quelmaris::night
