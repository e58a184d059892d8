// JSON pieces: strings escaped (numbers: numberText, numbers/decimal_text.h).
#pragma once

#include <string>
#include <string_view>

#include "night/numbers/decimal_text.h"

namespace quelmaris::night {

// The text of a JSON string: quotes, backslashes and control characters
// escaped, the rest (UTF-8) as it is.
std::string jsonString(std::string_view text);

}  // namespace quelmaris::night
