// The one format of every printed number: a sign position, at most seven
// significant digits in plain or exponent form, and one blank.
//
// The sign position is "-" or a blank. The seven digits come from the first
// eight: the eighth alone decides, raising the seventh when it is above 5,
// or 5 with the seventh odd (a tie to even, whatever digits follow the
// eighth). The plain form is used when the digits fit in seven places,
// zeros after the point counted; there is no 0 before the point and no
// trailing zero after it. Otherwise the exponent form: one digit, a point
// and the others if there are any, E, the exponent's sign and its digits
// (no leading zero). Zero (of either
// sign) and NaN print as 0, an infinity as 9.999999E+998 with its sign.
//
// Examples, from the tests' table (value, then the text formatNumber gives):
//   0 or NaN                        " 0 "
//   -5                              "-5 "
//   12.5                            " 12.5 "
//   0.5                             " .5 "
//   1e6                             " 1000000 "
//   9999999.5                       " 1E+7 "          rounds up to 10^7
//   12345678                        " 1.234568E+7 "
//   0.1234567f                      " .1234567 "
//   0.01234567f                     " 1.234567E-2 "   would need eight places
//   2.5e-6f                         " .0000025 "
//   1.5e-7f                         " 1.5E-7 "
//   the float of bits 0x3f800005    " 1 "             eighth digit 5, more follow
//   1.0078125                       " 1.007812 "      exact tie, seventh even
//   1.0234375                       " 1.023438 "      exact tie, seventh odd
//   HUGE_VALL                       " 9.999999E+998 "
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

// The text of value; at most 16 characters (" 1.189731E+4932 " is the
// longest).
NumberText formatNumber(Extended value);
// formatNumber's text written at the cursor.
void printNumber(Console& console, Extended value);

}  // namespace quelmaris
