#include "dialogue/opening_screen.h"

#include <cstddef>
#include <string_view>

#include "console/line_input.h"
#include "console/text_output.h"
#include "dialogue/opening_screen_text.h"

namespace quelmaris {
namespace {

// The words of the opening screen are those of dialogue/opening_screen.txt,
// compiled in: CMake writes them into opening_screen_text.h as
// openingScreenText when the build is configured. Every line of the file but
// the last is a line of the banner or the help screen (an empty one an empty
// line); the last is the continue question. Each is printed as it stands,
// trailing blanks included.
static_assert(openingScreenText.size() > 1 && openingScreenText.back() == '\n',
              "dialogue/opening_screen.txt must end with a line end");
static_assert(openingScreenText.find('\r') == std::string_view::npos,
              "dialogue/opening_screen.txt must have Unix line ends");

// Where the file's last line, the continue question, begins.
constexpr std::size_t questionStart = openingScreenText.rfind('\n', openingScreenText.size() - 2) + 1;

// The banner and the help screen, each line with its line end.
constexpr std::string_view screenLines = openingScreenText.substr(0, questionStart);

constexpr std::string_view continueQuestion =
    openingScreenText.substr(questionStart, openingScreenText.size() - 1 - questionStart);

}  // namespace

void showOpeningScreen(Console& console) {
  for (std::string_view rest = screenLines; !rest.empty();) {
    std::size_t end = rest.find('\n');
    printText(console, rest.substr(0, end));
    newLine(console);
    rest.remove_prefix(end + 1);
  }
}

bool askToContinue(Console& console) {
  printText(console, continueQuestion);
  std::string_view answer = answerField(readAnswerLine(console), 1);
  return matchesLetter(answer, "Y");
}

}  // namespace quelmaris
