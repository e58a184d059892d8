/*
 * Escapes text as a JSON string literal. The unescaped leading run is copied whole, and only the
 * rest is escaped character by character.
 */
#include "night/output/json_writer.h"

namespace quelmaris::night {

std::string jsonString(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  const auto escaped = [](char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return c == '"' || c == '\\' || byte < 0x20 || byte == 0x7f;
  };
  std::size_t plain = 0;
  while (plain < text.size() && !escaped(text[plain])) ++plain;
  // Most text needs no escape: copied whole between its quotes.
  std::string quoted(plain + 2, '"');
  // quoted starts as plain+2 quote characters; the copy fills the middle and leaves one quote at
  // each end.
  text.copy(quoted.data() + 1, plain);
  if (plain == text.size()) return quoted;
  // Drops the closing quote so the escaped remainder can follow it.
  quoted.pop_back();
  for (char c : text.substr(plain)) {
    const unsigned char byte = static_cast<unsigned char>(c);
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


}  // namespace quelmaris::night
