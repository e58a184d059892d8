// The program's entry: the floating-point environment, the working storage,
// the terminal, then the dialogue.
#include <unistd.h>

#include <cstring>
#include <memory>
#include <new>

#include "console/console.h"
#include "extended/extended.h"
#include "console/posix_terminal.h"
#include "dialogue/opening_screen.h"

int main() {
  using namespace quelmaris;
  setFloatingPointEnvironment();

  // All working storage first: if any of it cannot be had, the program ends
  // at once, with nothing printed and the terminal untouched.
  constexpr int noStorageStatus = 255;
  std::unique_ptr<AnswerLine> line(new (std::nothrow) AnswerLine);
  std::unique_ptr<PosixTerminal> terminal(new (std::nothrow) PosixTerminal);
  if (line == nullptr || terminal == nullptr) return noStorageStatus;

  switch (terminal->open()) {
    case TerminalOpening::opened:
      break;
    case TerminalOpening::noResources:
      return noStorageStatus;
    case TerminalOpening::noTerminal: {
      constexpr char message[] = "quelmaris: no terminal to run in (/dev/tty cannot be opened)\n";
      if (write(STDERR_FILENO, message, std::strlen(message)) < 0) {
        // Nowhere left to say it.
      }
      return 1;
    }
  }

  Console console{*terminal, *line};
  const int status = runProgram(console);
  terminal->close();
  return status;
}
