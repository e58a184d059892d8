// Takes the terminal as the program does, writes a line, waits for one key
// and then recurses without bound: the stack overflows, and the fault's
// handler, on the alternate stack, must give the terminal back before the
// process ends by SIGSEGV.
#include <sys/resource.h>

#include <cstddef>
#include <cstdint>

#include "devices/posix/posix_terminal.h"

// Under AddressSanitizer the fault must reach the device's own handler on
// the device's own alternate stack, as in the program.
extern "C" const char* __asan_default_options() { return "handle_segv=0:use_sigaltstack=0:handle_abort=0"; }

namespace {

// Each call keeps a frame the compiler cannot drop or turn into a loop: the
// result depends on the frame after the call returns.
std::size_t deeper(std::size_t depth) {
  volatile char frame[512];
  frame[depth % sizeof frame] = static_cast<char>(depth);
  if (depth == SIZE_MAX) return 0;
  return deeper(depth + 1) + static_cast<std::size_t>(frame[(depth + 1) % sizeof frame]);
}

}  // namespace

int main() {
  // No core file for the fault that is the point of this program.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  quelmaris::PosixTerminal terminal;
  if (!terminal.open().opened) return 2;
  terminal.setCursorVisible(false);
  const quelmaris::CellPosition at = terminal.cursorPosition();
  terminal.writeCells(0, at.row, "overflowing on the next key");
  terminal.nextKey();
  return static_cast<int>(deeper(0));
}
