#include "console/line_input.h"

#include <algorithm>
#include <cstddef>

#include "console/text_output.h"

namespace quelmaris {

namespace {

constexpr char blank = ' ';
constexpr char comma = ',';
constexpr char quote = '"';

// Moves the cursor back over one cell of the echo. A full bottom row with its
// scroll still owed has the cursor at the start of that row: the cell to go
// back to is the row's last one. In the first column the cell is the last one
// of the row above; the top row has none above it and uses its own last cell.
void stepBack(Console& console) {
  const GridSize grid = console.device.gridSize();
  const CellPosition cursor = console.device.cursorPosition();
  // placeCursor takes 1-based positions: row + 1 is the cursor's own row.
  if (console.pendingScroll) {
    placeCursor(console, grid.columns, cursor.row + 1);
  } else if (cursor.column > 0) {
    placeCursor(console, cursor.column, cursor.row + 1);
  } else if (cursor.row > 0) {
    placeCursor(console, grid.columns, cursor.row);
  } else {
    placeCursor(console, grid.columns, 1);
  }
}

void eraseLastCharacter(Console& console, AnswerLine& line) {
  // With nothing typed there is nothing to erase: the question before the
  // answer stays on the screen.
  if (line.length == 0) return;
  stepBack(console);
  printText(console, std::string_view(&blank, 1));
  stepBack(console);
  --line.length;
}

// The grid has a new size: the device has fitted its cells into it, rows
// kept whole, so the answer's rows still stand together above the cursor,
// cut at the right or followed by blanks. Its cells are blanked and the
// answer written again from its first cell in the new width, so that
// Backspace, which follows the width, steps back over what the screen shows.
void layOutAgain(Console& console, const AnswerLine& line, LineReading& layout) {
  const GridSize grid = console.device.gridSize();
  const CellPosition cursor = console.device.cursorPosition();
  // The row of the first cell in the old layout. A full bottom row with its
  // scroll owed has the cursor on the answer's last row, not below it (or,
  // with nothing typed yet, on the row above the answer's first cell).
  const int cells = layout.startColumn + line.length;
  int startRow = cursor.row - cells / layout.columns + (console.pendingScroll ? 1 : 0);
  int startColumn = layout.startColumn;
  // A question cut at the new right edge: the answer starts on the next row.
  if (startColumn >= grid.columns) {
    startColumn = 0;
    ++startRow;
  }
  static constexpr char blanks[] = "                                                                ";
  constexpr int blankCount = sizeof blanks - 1;
  for (int row = std::max(startRow, 0); row <= cursor.row; ++row) {
    for (int column = row == startRow ? startColumn : 0; column < grid.columns; column += blankCount) {
      const int count = std::min(blankCount, grid.columns - column);
      console.device.writeCells(column, row, std::string_view(blanks, static_cast<std::size_t>(count)));
    }
  }
  layout = {startColumn, grid.columns};
  // An answer whose start has gone above the top row goes on from the top
  // row with the characters that fall there.
  int skipped = 0;
  if (startRow < 0) {
    skipped = std::min(-startRow * grid.columns - startColumn, line.length);
    startRow = 0;
    startColumn = 0;
  }
  if (startRow > grid.rows - 1) {
    // Below a full bottom row: the first character scrolls, as after a text
    // that filled that row.
    placeCursor(console, 1, grid.rows);
    console.pendingScroll = true;
  } else {
    placeCursor(console, startColumn + 1, startRow + 1);
  }
  printText(console, line.view().substr(static_cast<std::size_t>(skipped)));
}

}  // namespace

LineReading startAnswerLine(Console& console) {
  console.device.setCursorVisible(true);
  console.answerLine.length = 0;
  return {console.device.cursorPosition().column, console.device.gridSize().columns};
}

bool takeAnswerKey(Console& console, LineReading& reading, int key) {
  AnswerLine& line = console.answerLine;
  if (key == resizedKey) {
    layOutAgain(console, line, reading);
    return false;
  }
  if (key == enterKey) {
    newLine(console);
    return true;
  }
  if (key == backspaceKey) {
    eraseLastCharacter(console, line);
    return false;
  }
  // Control characters (Tab, Esc, Ctrl+letter, Ctrl+C) and anything that
  // is no byte at all are ignored.
  if (key < 32 || key > 255) return false;
  // A character beyond the capacity is neither stored nor echoed.
  if (line.length == AnswerLine::capacity) return false;
  line.text[line.length] = static_cast<char>(key);
  printText(console, std::string_view(&line.text[line.length], 1));
  ++line.length;
  return false;
}

std::string_view readAnswerLine(Console& console) {
  LineReading reading = startAnswerLine(console);
  while (!takeAnswerKey(console, reading, console.device.nextKey())) {
  }
  return console.answerLine.view();
}

std::string_view answerField(std::string_view line, int fieldNumber) {
  const std::size_t end = line.size();
  // Every result is a piece of the line, an empty one included.
  auto emptyAt = [&](std::size_t position) { return line.substr(position, 0); };
  if (fieldNumber < 1) return emptyAt(0);
  std::size_t position = 0;
  int counter = fieldNumber;
  for (;;) {
    while (position < end && line[position] == blank) ++position;
    if (position == end) return emptyAt(end);
    if (--counter == 0) break;
    // Pass over a field that is not wanted, up to and including its comma.
    // A quoted field's comma is looked for only after its closing quote. The
    // search includes the field's first character, so a comma met where a
    // field starts is an empty field of its own.
    std::size_t searchFrom = position;
    if (line[position] == quote) {
      const std::size_t closing = line.find(quote, position + 1);
      if (closing == std::string_view::npos) return emptyAt(end);
      searchFrom = closing + 1;
    }
    const std::size_t separator = line.find(comma, searchFrom);
    if (separator == std::string_view::npos) return emptyAt(end);
    position = separator + 1;
  }
  const std::size_t start = position;
  if (line[start] == quote) {
    // A quoted field runs to the next quote, or to the end of the line when
    // none follows; what stands after the closing quote is dropped.
    const std::size_t closing = line.find(quote, start + 1);
    const std::size_t stop = closing == std::string_view::npos ? end : closing;
    return line.substr(start + 1, stop - (start + 1));
  }
  if (line[start] == comma) return emptyAt(start);
  std::size_t stop = line.find(comma, start);
  if (stop == std::string_view::npos) stop = end;
  while (stop > start && line[stop - 1] == blank) --stop;
  return line.substr(start, stop - start);
}

unsigned char upperCaseByte(unsigned char byte) {
  if (byte >= 'a' && byte <= 'z') return static_cast<unsigned char>(byte - 'a' + 'A');
  // The lower-case letters of code page 437 that have an upper-case form.
  switch (byte) {
    case 132: return 142;  // ä Ä
    case 148: return 153;  // ö Ö
    case 129: return 154;  // ü Ü
    case 130: return 144;  // é É
    case 164: return 165;  // ñ Ñ
    case 134: return 143;  // å Å
    case 135: return 128;  // ç Ç
    default: return byte;
  }
}

void upperCaseWord(std::string_view text, std::span<char> out) {
  const std::size_t count = std::min(text.size(), out.size());
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = static_cast<char>(upperCaseByte(static_cast<unsigned char>(text[i])));
  }
}

bool sameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool matchesLetter(std::string_view text, std::string_view letter) {
  // The upper-case copy compared byte by byte as it is made, so no copy is
  // kept anywhere.
  if (text.size() != letter.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (upperCaseByte(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(letter[i])) return false;
  }
  return true;
}

}  // namespace quelmaris
