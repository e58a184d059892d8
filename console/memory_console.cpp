/*
 * A console held in memory that records only its grid size, cursor position and cursor visibility.
 * Writes, scrolls and typed keys leave no trace, text queries return empty strings, and each key
 * request throws EndOfScript.
 */
#include "console/memory_console.h"
namespace quelmaris {
// STUB: to be replaced.
MemoryConsole::MemoryConsole(int columns, int rows) : columns_(columns), rows_(rows) {}
GridSize MemoryConsole::gridSize() { return {columns_, rows_}; }
CellPosition MemoryConsole::cursorPosition() { return cursor_; }
void MemoryConsole::writeCells(int, int, std::string_view) {}
void MemoryConsole::setCursor(CellPosition position) { cursor_ = position; }
void MemoryConsole::scrollUp() {}
// No key is ever queued, so any wait for a key ends here with EndOfScript.
int MemoryConsole::nextKey() { throw EndOfScript{}; }
void MemoryConsole::setCursorVisible(bool visible) { cursorVisible_ = visible; }
void MemoryConsole::type(std::string_view) {}
void MemoryConsole::press(int) {}
std::string MemoryConsole::rowText(int) const { return {}; }
std::string MemoryConsole::screenText() const { return {}; }
// Every column and row gets the same default cell.
const MemoryCell& MemoryConsole::cell(int, int) const { static MemoryCell c; return c; }
}  // namespace quelmaris
