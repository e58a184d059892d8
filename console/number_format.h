// The one format of every printed number: a sign position, at most seven
// significant digits in plain or exponent form, and one blank.
#pragma once

#include <string_view>

#include "console/console.h"
#include "extended/extended.h"

namespace quelmaris {

struct NumberText {
  static constexpr int capacity = 16;
  int length = 0;
  char text[capacity];

  std::string_view view() const { return {text, static_cast<std::size_t>(length)}; }
};

NumberText formatNumber(Extended value);
void printNumber(Console& console, Extended value);

}  // namespace quelmaris
