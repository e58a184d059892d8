// The console device: the one seam between the program and a platform.
//
// The grid rules and the line reader are written against this interface.
// Each platform has its device, in a folder of its own under devices/: the
// POSIX terminal, the Windows console, the web page's terminal emulator; the
// tests have an in-memory console (tests/support/). A program runs on one of
// them. Positions are 0-based: column 0 is the left edge, row 0 the top.
#pragma once

#include <string_view>

namespace quelmaris {

struct GridSize {
  int columns;
  int rows;
};

struct CellPosition {
  int column;
  int row;
};

// Key codes delivered by nextKey: a byte of code page 437 (0 to 255), with
// Enter delivered as 13 and Backspace as 8.
inline constexpr int enterKey = 13;
inline constexpr int backspaceKey = 8;
// Not a key: the grid has changed its size since the last key. The device
// has already fitted the cells it holds into the new grid and redrawn them;
// the line reader lays the answer being typed out again in the new width.
// No key uses a code above 255.
inline constexpr int resizedKey = 256;

// What opening a device gives: opened, or why not, in a few words for the
// person at the keyboard (the entry prints them after the program's name).
// Nothing is changed when a device is not opened.
struct DeviceOpening {
  bool opened = false;
  const char* failure = "";
};

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;

  virtual GridSize gridSize() = 0;
  virtual CellPosition cursorPosition() = 0;
  // Writes the bytes into consecutive cells of one row from the column, light
  // grey on black, without moving the cursor and without interpreting any
  // byte. The caller never passes more bytes than fit in the row.
  virtual void writeCells(int column, int row, std::string_view bytes) = 0;
  virtual void setCursor(CellPosition position) = 0;
  // Moves every row up by one; the bottom row becomes blank, light grey on
  // black. The cursor does not move.
  virtual void scrollUp() = 0;
  // Waits for the next key and returns its code (see above), or resizedKey.
  virtual int nextKey() = 0;
  virtual void setCursorVisible(bool visible) = 0;
};

}  // namespace quelmaris
