// The POSIX terminal: the console device the program runs on.
//
// Keys come from /dev/tty, opened on its own, never from standard input;
// output goes to standard output if it is a terminal, else to standard error
// if it is one, else to /dev/tty. The keyboard is in raw mode for the whole
// run, and everything changed is given back at every end: a normal end,
// SIGHUP, SIGTERM, SIGQUIT, the terminal hanging up, and SIGTSTP (until
// SIGCONT). Signal handlers only note the signal and wake the key wait; the
// work is done by the device's operations.
#pragma once

#include <termios.h>

#include "console/device.h"
#include "console/key_decoder.h"

namespace quelmaris {

enum class TerminalOpening {
  opened,
  noTerminal,   // /dev/tty cannot be opened: no controlling terminal
  noResources,  // the wake-up pipe cannot be made
};

class PosixTerminal final : public ConsoleDevice {
 public:
  PosixTerminal() = default;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;
  ~PosixTerminal() override;

  // Opens the keyboard and the display, installs the signal handlers, takes
  // raw key mode and asks the terminal where its cursor stands (waiting at
  // most cursorReportMilliseconds). Nothing is changed unless it returns
  // opened.
  TerminalOpening open();
  // The same on given descriptors (a pseudo-terminal in tests): keys are read
  // from keyboardFd, raw mode is taken on it, output goes to displayFd.
  // Neither is closed by close().
  TerminalOpening openOn(int keyboardFd, int displayFd);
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

  // How long the terminal has to answer the cursor-position request.
  static constexpr int cursorReportMilliseconds = 1000;

 private:
  enum class Wait { input, quiet, signal };

  TerminalOpening start(int keyboardFd, int displayFd, bool ownKeyboard, bool ownDisplay);
  void handleSignals(bool mayAskCursor);
  [[noreturn]] void endAsSignal(int signalNumber);
  void stopUntilContinued();
  void takeRawMode();
  void giveBack();
  bool askCursorPosition();
  Wait waitForInput(int timeoutMilliseconds);
  void pushKey(int key);
  int popKey();
  GridSize readGridSize();
  CellPosition clamped(CellPosition position) const;

  void append(const char* bytes, int length);
  void appendText(const char* text);
  void appendPosition(int column, int row);
  void placeTerminalCursor(int column, int row);
  void forgetTerminalCursor();
  void flushOutput();
  void writeAll(const char* bytes, int length, bool bounded);

  bool open_ = false;
  bool ending_ = false;
  int keyboardFd_ = -1;
  int displayFd_ = -1;
  bool ownKeyboard_ = false;
  bool ownDisplay_ = false;
  termios original_{};

  GridSize grid_{80, 24};  // as last read
  CellPosition cursor_{0, 0};  // the program's cursor
  // Where the terminal's own cursor stands once everything gathered so far
  // is written, when that is certain; only then is a placement left out.
  struct TerminalCursor {
    bool known = false;
    CellPosition at{0, 0};
  };
  TerminalCursor terminalCursor_;
  bool cursorVisible_ = true;
  bool terminalAnswers_ = false;  // a cursor report has ever arrived
  bool cursorReportOwed_ = false;

  KeyDecoder decoder_;
  // Bytes read from the keyboard and not yet decoded.
  unsigned char input_[4096];
  int inputStart_ = 0;
  int inputEnd_ = 0;
  // Keys decoded while waiting for a cursor report, in the order typed.
  unsigned char keys_[8192];
  int keysStart_ = 0;
  int keysCount_ = 0;
  // Output gathered until the cursor is placed, then written in one call.
  // It starts placementRoom bytes into the buffer, so that a placement can
  // still be put in front of it (see pendingStart_).
  static constexpr int placementRoom = 32;
  static constexpr int outputCapacity = 65536;
  char outputBuffer_[placementRoom + outputCapacity];
  char* const output_ = outputBuffer_ + placementRoom;
  int outputLength_ = 0;
  // The terminal cursor the gathered output was built on, and whether a
  // continue or a resize may have moved it since: then the output is written
  // after a placement on that cell.
  TerminalCursor pendingStart_;
  bool pendingStartMoved_ = false;
};

}  // namespace quelmaris
