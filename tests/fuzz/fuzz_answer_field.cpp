// answerField on arbitrary lines and field numbers. The first four bytes give
// the field number (any int, negative ones included), the rest is the line.
// Every result must be a piece of the line, and an unquoted field must hold
// no comma and no blank at either end.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/line_input.h"

namespace {

void check(std::string_view line, int fieldNumber) {
  const std::string_view field = quelmaris::answerField(line, fieldNumber);
  const char* lineEnd = line.data() + line.size();
  if (field.size() > line.size()) std::abort();
  if (field.data() < line.data() || field.data() > lineEnd) std::abort();
  if (static_cast<std::size_t>(lineEnd - field.data()) < field.size()) std::abort();
  if (field.empty()) return;
  const bool quoted = field.data() > line.data() && field.data()[-1] == '"';
  if (quoted) {
    if (field.find('"') != std::string_view::npos) std::abort();
  } else {
    if (field.find(',') != std::string_view::npos) std::abort();
    if (field.front() == ' ' || field.back() == ' ') std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::int32_t fieldNumber = 1;
  if (size >= sizeof fieldNumber) {
    std::memcpy(&fieldNumber, data, sizeof fieldNumber);
    data += sizeof fieldNumber;
    size -= sizeof fieldNumber;
  }
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  check(line, fieldNumber);
  // The small field numbers the dialogue uses, and the extremes.
  for (int number : {1, 2, 3, 4, 0, -1, INT_MIN, INT_MAX}) check(line, number);
  return 0;
}
