// The console as the dialogue sees it: a device, the one piece of state the
// output and the line reader share, and the answer line obtained at start.
#pragma once

#include <string_view>

#include "console/device.h"

namespace quelmaris {

// The text of one typed answer: 0 to 10000 single-byte characters of code
// page 437, without any line terminator.
struct AnswerLine {
  static constexpr int capacity = 10000;
  int length = 0;
  char text[capacity];

  std::string_view view() const { return {text, static_cast<std::size_t>(length)}; }
};

struct Console {
  ConsoleDevice& device;
  AnswerLine& answerLine;
  // Set when a text filled the last cell of the bottom row: the scroll this
  // owes is made before the next character is written, or by newLine.
  bool pendingScroll = false;
};

}  // namespace quelmaris
