// Answer lines typed at the keyboard, and the comma-separated fields and
// one-letter words taken out of them.
#pragma once

#include <span>
#include <string_view>

#include "console/console.h"

namespace quelmaris {

// Waits until the user ends a line with Enter and returns it. The text lives
// in console.answerLine and stays valid until the next call.
std::string_view readAnswerLine(Console& console);

// readAnswerLine one key at a time: startAnswerLine, then takeAnswerKey with
// each key until it returns true (Enter). Between keys the state is the
// console's and this record's: where the answer's first cell is, as a column
// and the width the answer was laid out in (its row follows from the cursor,
// which stands after the answer's last character).
struct LineReading {
  int startColumn = 0;
  int columns = 1;
};
LineReading startAnswerLine(Console& console);
bool takeAnswerKey(Console& console, LineReading& reading, int key);

// Field number fieldNumber (counting from 1) of the line; empty when the line
// has no such field. The result is a view into the line.
std::string_view answerField(std::string_view line, int fieldNumber);

// a-z and the seven accented lower-case letters of code page 437 made upper
// case; every other byte unchanged.
unsigned char upperCaseByte(unsigned char byte);
// Writes the upper-case copy of text into out, which holds text.size() bytes.
void upperCaseWord(std::string_view text, std::span<char> out);
bool sameText(std::string_view a, std::string_view b);
// True exactly when text, upper-cased, is the same text as letter ("Y", "X").
bool matchesLetter(std::string_view text, std::string_view letter);

}  // namespace quelmaris
