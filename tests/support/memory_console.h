// An in-memory console: a grid of cells with a cursor and a scripted queue of
// keys, for tests of everything that talks to a console. A write that runs
// past the end of its row, or any position outside the grid, aborts the
// process with a message: such a call is a fault of the caller.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/device.h"

namespace quelmaris {

// Thrown by nextKey when the script has no key left, so that a test can end
// a dialogue that would otherwise wait for ever.
struct EndOfScript {};

struct MemoryCell {
  unsigned char character = ' ';
  unsigned char colour = 0x07;  // low nibble foreground, high nibble background
};

class MemoryConsole final : public ConsoleDevice {
 public:
  MemoryConsole(int columns, int rows);

  GridSize gridSize() override;
  CellPosition cursorPosition() override;
  void writeCells(int column, int row, std::string_view bytes) override;
  void setCursor(CellPosition position) override;
  void scrollUp() override;
  int nextKey() override;
  void setCursorVisible(bool visible) override;

  // Queues key codes (bytes of code page 437; "\r" is Enter, "\b" Backspace).
  void type(std::string_view keys);
  // Queues one key code.
  void press(int key);
  // Keys queued and not yet taken.
  int keysLeft() const { return static_cast<int>(keys_.size()); }

  // Fills every cell with the character and colour, so that a test can tell
  // the cells written or scrolled in from those left alone.
  void paint(unsigned char character, unsigned char colour);
  // Changes the grid size as a window resize would: cells keep their place
  // from the top-left corner, new cells are blank, and the cursor is held
  // inside the new grid.
  void resize(int columns, int rows);

  // Row text with trailing blanks removed, and every row joined by "\n".
  std::string rowText(int row) const;
  std::string screenText() const;
  const MemoryCell& cell(int column, int row) const;
  bool cursorVisible() const { return cursorVisible_; }
  // Counts of device operations, for tests of how output is written.
  int writeCount() const { return writeCount_; }
  int scrollCount() const { return scrollCount_; }
  int cursorMoveCount() const { return cursorMoveCount_; }

 private:
  int columns_;
  int rows_;
  std::vector<MemoryCell> cells_;
  CellPosition cursor_{0, 0};
  std::deque<int> keys_;
  bool cursorVisible_ = false;
  int writeCount_ = 0;
  int scrollCount_ = 0;
  int cursorMoveCount_ = 0;
};

}  // namespace quelmaris
