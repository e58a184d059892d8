#include "console/text_output.h"

#include <algorithm>
#include <cstddef>

namespace quelmaris {

namespace {

// The grid as the device reports it now; a device that reports no size at
// all is taken as one cell, so no position below can go negative.
GridSize currentGrid(Console& console) {
  GridSize grid = console.device.gridSize();
  return {std::max(grid.columns, 1), std::max(grid.rows, 1)};
}

// The cursor as the device reports it, held inside the grid: after the
// window shrank the device may still report a cell beyond the new edge.
CellPosition currentCursor(Console& console, GridSize grid) {
  CellPosition cursor = console.device.cursorPosition();
  return {std::clamp(cursor.column, 0, grid.columns - 1), std::clamp(cursor.row, 0, grid.rows - 1)};
}

}  // namespace

void printText(Console& console, std::string_view text) {
  // An empty text neither makes an owed scroll nor moves the cursor.
  if (text.empty()) return;
  const GridSize grid = currentGrid(console);
  CellPosition cursor = currentCursor(console, grid);
  const int lastRow = grid.rows - 1;
  while (!text.empty()) {
    // The scroll owed by a full bottom row is made only now that a byte
    // really follows. (If the grid has grown since, the row below is free and
    // no scroll is needed.)
    if (console.pendingScroll) {
      console.pendingScroll = false;
      if (cursor.row < lastRow) {
        ++cursor.row;
      } else {
        scrollUp(console);
      }
    }
    // One device write for each row segment.
    const std::size_t room = static_cast<std::size_t>(grid.columns - cursor.column);
    const std::size_t count = std::min(room, text.size());
    console.device.writeCells(cursor.column, cursor.row, text.substr(0, count));
    text.remove_prefix(count);
    cursor.column += static_cast<int>(count);
    if (cursor.column == grid.columns) {
      // A full row moves the cursor on at once, even when no byte follows;
      // on the bottom row the move waits for the next output.
      cursor.column = 0;
      if (cursor.row == lastRow) {
        console.pendingScroll = true;
      } else {
        ++cursor.row;
      }
    }
  }
  // Set on the device directly: placeCursor would drop the owed scroll.
  console.device.setCursor(cursor);
}

void newLine(Console& console) {
  const GridSize grid = currentGrid(console);
  const CellPosition cursor = currentCursor(console, grid);
  // The row the cursor goes to: the next one, and one more when a full row
  // still owes its move. Rows past the bottom are made by scrolling, so a
  // full bottom row is followed by one empty row.
  int target = cursor.row + 1 + (console.pendingScroll ? 1 : 0);
  console.pendingScroll = false;
  for (; target > grid.rows - 1; --target) scrollUp(console);
  placeCursor(console, 1, target + 1);
}

void scrollUp(Console& console) { console.device.scrollUp(); }

void placeCursor(Console& console, int column, int row) {
  const GridSize grid = currentGrid(console);
  CellPosition cursor = currentCursor(console, grid);
  if (column >= 1 && column <= grid.columns) cursor.column = column - 1;
  if (row >= 1 && row <= grid.rows) cursor.row = row - 1;
  console.device.setCursor(cursor);
  console.pendingScroll = false;
}

}  // namespace quelmaris
