// The program's entry in a web page: the same as main.cpp, with the browser
// terminal for the console device. The page learns the end from the
// runtime's exit (the build keeps EXIT_RUNTIME), and starts a fresh instance
// to run the program again.
#include <memory>
#include <new>

#include "console/browser_terminal.h"
#include "console/console.h"
#include "extended/extended.h"
#include "dialogue/opening_screen.h"

int main() {
  using namespace quelmaris;
  setFloatingPointEnvironment();

  // All working storage first: if any of it cannot be had, the program ends
  // at once, with nothing printed.
  constexpr int noStorageStatus = 255;
  std::unique_ptr<AnswerLine> line(new (std::nothrow) AnswerLine);
  std::unique_ptr<BrowserTerminal> terminal(new (std::nothrow) BrowserTerminal);
  if (line == nullptr || terminal == nullptr) return noStorageStatus;

  terminal->open();
  Console console{*terminal, *line};
  const int status = runProgram(console);
  terminal->close();
  return status;
}
