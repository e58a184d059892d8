// The POSIX terminal: the console device the program runs on.
//
// Keys come from /dev/tty, opened on its own, never from standard input;
// output goes to standard output if it is a terminal, else to standard error
// if it is one, else to /dev/tty. The keyboard is in raw mode whenever the
// program is the terminal's foreground job, and everything changed is given
// back at every end: a normal end, the terminal hanging up, every signal
// whose default action ends the process, and SIGTSTP (until SIGCONT).
//
// The grid operations, the key loop and the wait for the cursor-position
// report are the VT device's (devices/vt/vt_device.h), shared with the
// browser's device; this device supplies the platform, in three pieces,
// each in its own file:
// - posix_terminal.cpp: the lifecycle and the signals: opening, raw mode,
//   giving the terminal back, stop and continue, ending as a signal, and
//   what the VT device asks of them (what was noted, the resize).
// - terminal_input.cpp: the key wait, a poll on the keyboard and the
//   signals' wake-up pipe, and what happens before it.
// - terminal_output.cpp: the writer the VT encoder (devices/vt/vt_encoder.h)
//   hands its bytes to; output is gathered and written once, when the
//   program is about to wait for a key.
// Every system call goes through the table in devices/posix/system_calls.h,
// the signal handlers' included, so that a test can make any of them fail;
// only the clock (clock_gettime) and the _exit after a signal raised again
// are called directly.
//
// With TERM unset, empty or "dumb" the encoder runs in plain mode: no escape
// sequence at all (see devices/vt/vt_encoder.h).
#pragma once

#include <signal.h>
#include <termios.h>

#include "console/device.h"
#include "devices/vt/vt_device.h"

namespace quelmaris {

// Set by the handlers of SIGTSTP, SIGCONT and SIGWINCH after their own
// flag, and cleared by the key path before it looks at those: while it is
// clear, a key can be handed out with nothing else to do.
inline volatile sig_atomic_t terminalSignalNoted = 0;

class PosixTerminal final : public VtDevice<PosixTerminal> {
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

 private:
  friend class VtDevice<PosixTerminal>;

  // What the VT device asks of the platform (see devices/vt/vt_device.h).
  // posix_terminal.cpp and here:
  bool eventNoted() const { return terminalSignalNoted != 0; }
  // Acts on a noted stop or continue; one load when no signal was noted.
  void actOnNotedEvents() {
    if (terminalSignalNoted) handleNotedSignals();
  }
  void takeNotedEvents() {
    terminalSignalNoted = 0;
    handleNotedSignals();
  }
  bool takeResize(GridSize& screen);
  // terminal_input.cpp:
  void prepareKeyWait();
  int waitForBytes(unsigned char* bytes, int capacity, int timeoutMilliseconds);
  static double nowMilliseconds();

  // posix_terminal.cpp
  DeviceOpening start(int keyboardFd, int displayFd, bool ownKeyboard, bool ownDisplay);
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
  static bool rawModeTaken();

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
};

// Writes all the bytes to the descriptor, going round again after a short
// write, EINTR or EAGAIN. With a time limit (0 or more), gives up when the
// terminal takes nothing for that long. Returns false when the bytes were
// not all written (EIO, EPIPE, the time limit). Async-signal-safe.
bool writeToTerminal(int fd, const char* bytes, int length, int timeoutMilliseconds);

}  // namespace quelmaris
