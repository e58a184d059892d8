#include "night/json_writer.h"

#include <cmath>

#include "night/decimal_text.h"

namespace quelmaris::night {
namespace {

constexpr std::size_t chunkSize = 1 << 16;

}  // namespace

void writeRaw(JsonWriter& writer, std::string_view text) {
  writer.pending += text;
  if (writer.pending.size() >= chunkSize) {
    if (!writer.failed && !writer.sink(writer.context, writer.pending)) writer.failed = true;
    writer.pending.clear();
  }
}

bool finishJson(JsonWriter& writer) {
  if (!writer.pending.empty() && !writer.failed &&
      !writer.sink(writer.context, writer.pending))
    writer.failed = true;
  writer.pending.clear();
  return !writer.failed;
}

void writeString(JsonWriter& writer, std::string_view text) {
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
  writeRaw(writer, quoted);
}

std::string numberText(double value, int decimals) {
  std::string text = fixedDecimal(value, decimals);
  std::size_t point = text.find('.');
  if (point != std::string::npos) {
    std::size_t last = text.find_last_not_of('0');
    text.erase(last == point ? point : last + 1);
  }
  return text;
}

void writeNumber(JsonWriter& writer, std::optional<double> value, int decimals) {
  if (!value || !std::isfinite(*value)) {
    writeRaw(writer, "null");
    return;
  }
  writeRaw(writer, numberText(*value, decimals));
}

}  // namespace quelmaris::night
