#include "night/output/json_writer.h"

namespace quelmaris::night {

std::string jsonString(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  // Runs of bytes that need no escape are copied whole.
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const unsigned char byte = static_cast<unsigned char>(c);
    const bool escaped = c == '"' || c == '\\';
    if (!escaped && byte >= 0x20 && byte != 0x7f) continue;
    quoted.append(text, plain, i - plain);
    plain = i + 1;
    if (escaped) {
      quoted += '\\';
      quoted += c;
    } else {
      quoted += "\\u00";
      quoted += hex[byte >> 4];
      quoted += hex[byte & 15];
    }
  }
  quoted.append(text, plain, text.size() - plain);
  quoted += '"';
  return quoted;
}


}  // namespace quelmaris::night
