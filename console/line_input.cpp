#include "console/line_input.h"
namespace quelmaris {
// STUB: to be replaced.
std::string_view readAnswerLine(Console& console) { return console.answerLine.view(); }
std::string_view answerField(std::string_view, int) { return {}; }
unsigned char upperCaseByte(unsigned char byte) { return byte; }
void upperCaseWord(std::string_view, std::span<char>) {}
bool sameText(std::string_view a, std::string_view b) { return a == b; }
bool matchesLetter(std::string_view, std::string_view) { return false; }
}  // namespace quelmaris
