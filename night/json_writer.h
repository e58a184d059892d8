// JSON text written as it is made, through a sink, so that a night of many
// rows never has to be held whole: strings escaped, numbers as given.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelmaris::night {

// Receives the text in pieces; false when it can no longer be written.
using JsonSink = bool (*)(void* context, std::string_view text);

struct JsonWriter {
  JsonSink sink = nullptr;
  void* context = nullptr;
  std::string pending;
  bool failed = false;
};

// Text appended, handed to the sink once enough has gathered.
void writeRaw(JsonWriter& writer, std::string_view text);
// The rest handed to the sink; false when any write failed.
bool finishJson(JsonWriter& writer);

// A JSON string: quotes, backslashes and control characters escaped, the
// rest (UTF-8) as it is.
void writeString(JsonWriter& writer, std::string_view text);
// "null" when there is no value, else the number rounded to `decimals`
// places with trailing zeros dropped.
void writeNumber(JsonWriter& writer, std::optional<double> value, int decimals);

// The number's text as writeNumber writes it.
std::string numberText(double value, int decimals);

}  // namespace quelmaris::night
