// JSON pieces: strings escaped (numbers: numberText, numbers/decimal_text.h).
#pragma once

#include <string>
#include <string_view>

#include "night/numbers/decimal_text.h"
#include "night/output/output_writer.h"

namespace quelmaris::night {

// The text of a JSON string: quotes, backslashes and control characters
// escaped, the rest (UTF-8) as it is.
std::string jsonString(std::string_view text);

// The members of one JSON object, written in the order they are added.
struct Members {
  OutputWriter& w;
  bool first = true;

  void key(std::string_view name) {
    writeText(w, first ? "" : ", ");
    first = false;
    writeText(w, jsonString(name));
    writeText(w, ": ");
  }
  void raw(std::string_view name, std::string_view text) {
    key(name);
    writeText(w, text);
  }
  void string(std::string_view name, std::string_view text) { raw(name, jsonString(text)); }
  void number(std::string_view name, std::optional<double> value, int decimals) {
    raw(name, numberText(value, decimals));
  }
};

}  // namespace quelmaris::night
