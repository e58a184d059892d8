// The Windows program's entry: the floating-point environment, the working
// storage, the console, then the dialogue.
#include <memory>
#include <new>

#include "console/console.h"
#include "extended/extended.h"
#include "console/windows_console.h"
#include "dialogue/opening_screen.h"

int main() {
  using namespace quelmaris;
  setFloatingPointEnvironment();

  // All working storage first: if any of it cannot be had, the program ends
  // at once, with nothing printed and the console untouched.
  constexpr int noStorageStatus = 255;
  std::unique_ptr<AnswerLine> line(new (std::nothrow) AnswerLine);
  std::unique_ptr<WindowsConsole> console(new (std::nothrow) WindowsConsole);
  if (line == nullptr || console == nullptr) return noStorageStatus;

  if (console->open() == ConsoleOpening::noConsole) {
    constexpr char message[] = "quelmaris: no console to run in (CONIN$ cannot be opened)\r\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), message, sizeof message - 1, &written, nullptr);
    return 1;
  }

  Console dialogueConsole{*console, *line};
  const int status = runProgram(dialogueConsole);
  console->close();
  return status;
}
