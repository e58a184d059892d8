// Placeholder until the exact conversions land.
#include "night/decimal_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quelmaris::night {

std::string fixedDecimal(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string result = text;
  // A negative value that rounds to zero prints with a sign, e.g. -0.0004 to 3 places gives
  // "-0.000"; when only '-', '0' and '.' remain, the sign is dropped to give "0.000".
  if (result[0] == '-' && result.find_first_not_of("-0.") == std::string::npos)
    result.erase(0, 1);
  return result;
}

std::optional<double> parseDecimal(std::string_view text) {
  // strtod needs a null-terminated string, which a string_view need not be, so the text is copied
  // first.
  std::string copy(text);
  if (copy.empty()) return std::nullopt;
  char* end = nullptr;
  double value = std::strtod(copy.c_str(), &end);
  // Input such as "1.5x" stops strtod at the 'x', short of the end, and is rejected, as is an
  // infinite result.
  if (end != copy.c_str() + copy.size() || std::isinf(value)) return std::nullopt;
  return value;
}

}  // namespace quelmaris::night
