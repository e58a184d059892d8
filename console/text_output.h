// Text output onto the console grid: text at the cursor, wrapping at the
// right edge, the deferred scroll at the bottom row.
#pragma once

#include <string_view>

#include "console/console.h"

namespace quelmaris {

// Writes the bytes at the cursor and moves the cursor past them, wrapping at
// the right edge. An empty text does nothing at all.
void printText(Console& console, std::string_view text);
// Ends the line: the cursor goes to the first column of the next row; on the
// bottom row the grid scrolls up instead (twice when a scroll is owed).
void newLine(Console& console);
// Moves every row up by one and blanks the bottom row; the cursor stays.
void scrollUp(Console& console);
// Places the cursor at a 1-based column and row. A column outside 1..W keeps
// the current column, a row outside 1..H the current row. Clears
// pendingScroll.
void placeCursor(Console& console, int column, int row);

}  // namespace quelmaris
