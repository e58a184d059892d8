/*
 * Builds JSON fragments. jsonString wraps text in quotes and escapes it. numberText prints an
 * optional value to fixed decimals and trims the trailing zeros.
 */
#include "night/json_writer.h"

#include <cmath>

#include "night/decimal_text.h"

namespace quelmaris::night {

std::string jsonString(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string quoted = "\"";
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      quoted += "\\u00";
      quoted += hex[byte >> 4];
      quoted += hex[byte & 15];
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

std::string numberText(std::optional<double> value, int decimals) {
  if (!value || !std::isfinite(*value)) return "null";
  std::string text = fixedDecimal(*value, decimals);
  std::size_t point = text.find('.');
  if (point != std::string::npos) {
    // Zeros after the point are trimmed, and the point goes too when nothing else follows it:
    // "2.5000" becomes "2.5" and "3.000" becomes "3".
    std::size_t last = text.find_last_not_of('0');
    text.erase(last == point ? point : last + 1);
  }
  return text;
}

}  // namespace quelmaris::night
