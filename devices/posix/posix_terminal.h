// The POSIX terminal: the console device the program runs on.
//
// Keys come from /dev/tty, opened on its own, never from standard input;
// output goes to standard output if it is a terminal, else to standard error
// if it is one, else to /dev/tty. The keyboard is in raw mode whenever the
// program is the terminal's foreground job, and everything changed is given
// back at every end: a normal end, the terminal hanging up, every signal
// whose default action ends the process, and SIGTSTP (until SIGCONT).
//
// The device is three pieces, each in its own file:
// - posix_terminal.cpp: the lifecycle and the signals: opening, raw mode,
//   giving the terminal back, stop and continue, ending as a signal.
// - terminal_input.cpp: the keys, and the cursor-position report at start.
// - terminal_output.cpp: the grid operations, handed to the pure VT encoder
//   (devices/vt/vt_encoder.h), whose bytes it writes; output is gathered and
//   written once, when the program is about to wait for a key.
// Every system call goes through the table in devices/posix/system_calls.h.
//
// With TERM unset, empty or "dumb" the encoder runs in plain mode: no escape
// sequence at all (see devices/vt/vt_encoder.h).
#pragma once

#include <signal.h>
#include <termios.h>

#include "console/device.h"
#include "devices/vt/key_decoder.h"
#include "devices/vt/typed_input.h"
#include "devices/vt/vt_encoder.h"

namespace quelmaris {

// Set by the handlers of SIGTSTP, SIGCONT and SIGWINCH after their own
// flag, and cleared by the key path before it looks at those: while it is
// clear, a key can be handed out with nothing else to do.
inline volatile sig_atomic_t terminalSignalNoted = 0;

class PosixTerminal final : public ConsoleDevice {
 public:
  PosixTerminal() = default;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;
  ~PosixTerminal() override;

  // Opens the keyboard and the display, installs the signal handlers and,
  // when the program is the terminal's foreground job, takes raw key mode
  // and asks the terminal where its cursor stands (waiting at most
  // cursorReportMilliseconds). Nothing is changed unless it returns opened.
  DeviceOpening open();
  // The same on given descriptors (a pseudo-terminal in tests): keys are read
  // from keyboardFd, raw mode is taken on it, output goes to displayFd.
  // Neither is closed by close().
  DeviceOpening openOn(int keyboardFd, int displayFd);
  // Writes what is pending and gives the terminal back as it was found:
  // modes, autowrap, colours, cursor visibility, signal dispositions. Safe to
  // call more than once.
  void close();

  GridSize gridSize() override;
  CellPosition cursorPosition() override;
  void writeCells(int column, int row, std::string_view bytes) override;
  void setCursor(CellPosition position) override;
  void scrollUp() override;
  int nextKey() override;
  void setCursorVisible(bool visible) override;

  // The shadow grid and the rest of the encoder's state, for tests.
  const VtEncoder& encoder() const { return encoder_; }

  // How long the terminal has to answer the cursor-position request.
  static constexpr int cursorReportMilliseconds = 1000;

 private:
  enum class Wait { input, quiet, signal };

  // posix_terminal.cpp
  DeviceOpening start(int keyboardFd, int displayFd, bool ownKeyboard, bool ownDisplay);
  // Acts on a noted stop or continue; one load when no signal was noted.
  void handleSignals() {
    if (terminalSignalNoted) handleNotedSignals();
  }
  void handleNotedSignals();
  [[noreturn]] void endAsSignal(int signalNumber);
  void stopUntilContinued();
  void resumeAfterContinue();
  bool inForeground() const;
  void takeRawMode();
  void giveBack();
  GridSize readScreenSize() const;
  // The signal handlers' state, kept in posix_terminal.cpp.
  static int wakePipeFd();
  static void drainWakePipe();
  static bool takeResize();  // a SIGWINCH came since the last call
  static bool rawModeTaken();

  // terminal_input.cpp
  bool askCursorPosition();
  Wait waitForInput(int timeoutMilliseconds);

  // terminal_output.cpp
  static void sendBytes(void* terminal, const char* bytes, int length);
  void flushOutput();

  bool open_ = false;
  bool ending_ = false;  // writes wait only a short time for the terminal
  int keyboardFd_ = -1;
  int displayFd_ = -1;
  bool ownKeyboard_ = false;
  bool ownDisplay_ = false;
  termios original_{};
  GridSize screen_{80, 24};  // the terminal's size, as last read

  TypedInput input_;

  VtEncoder encoder_;
};

// Writes all the bytes to the descriptor, going round again after a short
// write, EINTR or EAGAIN. With a time limit (0 or more), gives up when the
// terminal takes nothing for that long. Returns false when the bytes were
// not all written (EIO, EPIPE, the time limit). Async-signal-safe.
bool writeToTerminal(int fd, const char* bytes, int length, int timeoutMilliseconds);

}  // namespace quelmaris
