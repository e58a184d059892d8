// A pseudo-terminal played from its master side: the one driver the tests
// share. The end-to-end harness (tests/e2e/terminal_harness.h) runs a
// program on the slave and renders the output; the device's unit tests run
// the device itself on the slave and read its bytes.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string_view>

namespace quelmaris::test_terminal {

struct PseudoTerminal {
  int master = -1;  // non-blocking, close-on-exec
  int slave = -1;   // close-on-exec; not made anyone's controlling terminal
};

// What arrives from the program, as it arrives.
using OutputSink = std::function<void(const char* bytes, std::size_t length)>;

// Opens a pair with the given window size; false when none can be had.
bool openPseudoTerminal(PseudoTerminal& terminal, int rows, int columns);
// Closes both ends that are still open.
void closePseudoTerminal(PseudoTerminal& terminal);
// Changes the window size; the kernel sends SIGWINCH to the foreground job.
void setWindowSize(int master, int rows, int columns);
// Waits at most the timeout for output, then reads all there is into the
// sink. False when there was none.
bool readOutput(int master, std::chrono::milliseconds timeout, const OutputSink& sink);
// Writes the bytes as keys, reading the output into the sink while the
// terminal's input queue is full. False when not all were written in time.
bool typeKeys(int master, std::string_view keys, std::chrono::milliseconds timeout, const OutputSink& sink);

}  // namespace quelmaris::test_terminal
