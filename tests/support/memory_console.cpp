#include "memory_console.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace quelmaris {

namespace {

constexpr MemoryCell blankCell{' ', 0x07};  // light grey on black

// A call outside the grid is a fault of the code under test: end the test
// run loudly instead of writing somewhere else.
[[noreturn]] void fault(const char* operation, int column, int row, int count, int columns, int rows) {
  std::fprintf(stderr, "MemoryConsole: %s at column %d row %d (%d cells) outside the %dx%d grid\n", operation,
               column, row, count, columns, rows);
  std::abort();
}

}  // namespace

MemoryConsole::MemoryConsole(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows)) {
  if (columns < 1 || rows < 1) fault("construction", 0, 0, 0, columns, rows);
}

GridSize MemoryConsole::gridSize() { return {columns_, rows_}; }

CellPosition MemoryConsole::cursorPosition() { return cursor_; }

void MemoryConsole::writeCells(int column, int row, std::string_view bytes) {
  const int count = static_cast<int>(bytes.size());
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_ || count > columns_ - column) {
    fault("writeCells", column, row, count, columns_, rows_);
  }
  MemoryCell* first = &cells_[static_cast<std::size_t>(row * columns_ + column)];
  for (int i = 0; i < count; ++i) first[i] = {static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]), 0x07};
  ++writeCount_;
}

void MemoryConsole::setCursor(CellPosition position) {
  if (position.row < 0 || position.row >= rows_ || position.column < 0 || position.column >= columns_) {
    fault("setCursor", position.column, position.row, 0, columns_, rows_);
  }
  cursor_ = position;
  ++cursorMoveCount_;
}

void MemoryConsole::scrollUp() {
  std::copy(cells_.begin() + columns_, cells_.end(), cells_.begin());
  std::fill(cells_.end() - columns_, cells_.end(), blankCell);
  ++scrollCount_;
}

int MemoryConsole::nextKey() {
  if (keys_.empty()) throw EndOfScript{};
  const int key = keys_.front();
  keys_.pop_front();
  return key;
}

void MemoryConsole::setCursorVisible(bool visible) { cursorVisible_ = visible; }

void MemoryConsole::type(std::string_view keys) {
  for (char key : keys) keys_.push_back(static_cast<unsigned char>(key));
}

void MemoryConsole::press(int key) { keys_.push_back(key); }

void MemoryConsole::paint(unsigned char character, unsigned char colour) {
  std::fill(cells_.begin(), cells_.end(), MemoryCell{character, colour});
}

void MemoryConsole::resize(int columns, int rows) {
  if (columns < 1 || rows < 1) fault("resize", 0, 0, 0, columns, rows);
  std::vector<MemoryCell> cells(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), blankCell);
  for (int row = 0; row < std::min(rows, rows_); ++row) {
    for (int column = 0; column < std::min(columns, columns_); ++column) {
      cells[static_cast<std::size_t>(row * columns + column)] = cells_[static_cast<std::size_t>(row * columns_ + column)];
    }
  }
  cells_ = std::move(cells);
  columns_ = columns;
  rows_ = rows;
  cursor_ = {std::min(cursor_.column, columns - 1), std::min(cursor_.row, rows - 1)};
}

std::string MemoryConsole::rowText(int row) const {
  if (row < 0 || row >= rows_) fault("rowText", 0, row, 0, columns_, rows_);
  std::string text;
  text.reserve(static_cast<std::size_t>(columns_));
  for (int column = 0; column < columns_; ++column) {
    text.push_back(static_cast<char>(cells_[static_cast<std::size_t>(row * columns_ + column)].character));
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string MemoryConsole::screenText() const {
  std::string text;
  for (int row = 0; row < rows_; ++row) {
    if (row > 0) text.push_back('\n');
    text += rowText(row);
  }
  return text;
}

const MemoryCell& MemoryConsole::cell(int column, int row) const {
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_) fault("cell", column, row, 0, columns_, rows_);
  return cells_[static_cast<std::size_t>(row * columns_ + column)];
}

}  // namespace quelmaris
