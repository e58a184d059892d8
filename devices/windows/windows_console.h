// The Windows console: the console device the Windows program runs on.
//
// Keys come from the console's own keyboard, opened as CONIN$, never from
// standard input; cells go to the screen buffer of standard output if it is
// a console, else of standard error, else of CONOUT$. The grid is the whole
// screen buffer, all of its rows. For the whole run the keyboard is in raw
// mode (no line input, no echo, no processed input) and Ctrl+C and
// Ctrl+Break are declared handled. The keyboard's mode and the cursor's
// shape are given back at every end: close(), the close, logoff and
// shutdown requests (which end the program from the handler's own thread),
// a console that goes away while a key is awaited, and an unhandled
// exception.
//
// Text is shown and typed through the wide-character console functions and
// the glyphs of the console's code page (devices/windows/windows_console_rules.h):
// with a single-byte code page a byte shows as the A functions would show
// it; with a multi-byte one (65001, UTF-8) the bytes are code page 437.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "console/device.h"
#include "devices/windows/windows_console_rules.h"

namespace quelmaris {

// The exit status when the console goes away under the program (its window
// closed, logoff, shutdown): STATUS_CONTROL_C_EXIT, as Windows reports a
// console program that it ends for these reasons.
inline constexpr unsigned consoleClosedStatus = 0xC000013A;

// The console interrupt-request handler that open() installs (the console
// calls it on a thread of its own): Ctrl+C and Ctrl+Break are declared
// handled; the close, logoff and shutdown requests give the console back and
// end the process with consoleClosedStatus; anything else is passed on.
BOOL WINAPI handleConsoleControlRequest(DWORD request);

class WindowsConsole final : public ConsoleDevice {
 public:
  WindowsConsole() = default;
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;
  ~WindowsConsole() override;

  // Opens the keyboard and the screen buffer, installs the interrupt-request
  // handler and the exception filter, and takes raw key mode. Nothing is
  // changed unless it returns opened.
  DeviceOpening open();
  // Gives the console back as it was found. Safe to call more than once.
  void close();

  GridSize gridSize() override;
  CellPosition cursorPosition() override;
  void writeCells(int column, int row, std::string_view bytes) override;
  void setCursor(CellPosition position) override;
  void scrollUp() override;
  int nextKey() override;
  void setCursorVisible(bool visible) override;

  // The glyphs in use (those of the console's code page at open()).
  const CodePageGlyphs& glyphs() const { return glyphs_; }

 private:
  void writeBlanks(int column, int count);  // on row 0

  bool open_ = false;
  HANDLE output_ = INVALID_HANDLE_VALUE;
  bool ownOutput_ = false;  // CONOUT$, opened here
  HANDLE input_ = INVALID_HANDLE_VALUE;
  DWORD cursorSize_ = 25;
  CodePageGlyphs glyphs_{};

  // One console write covers at most this many cells of a row.
  static constexpr int cellsPerWrite = 4096;
  ConsoleCell cells_[cellsPerWrite];

  // Input records read and not yet looked at, and the presses of the event
  // being delivered (its repeat count).
  static constexpr int recordCapacity = 128;
  INPUT_RECORD records_[recordCapacity];
  int recordStart_ = 0;
  int recordCount_ = 0;
  KeyPresses pending_;
};

}  // namespace quelmaris
