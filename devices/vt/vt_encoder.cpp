#include "devices/vt/vt_encoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "console/code_page_437.h"

namespace quelmaris {
namespace {

constexpr char takeOverSequence[] = "\x1b[?7l\x1b[37;40m";
constexpr char giveBackSequence[] = "\x1b[0m\x1b[?7h\x1b[?25h";
constexpr char hideCursor[] = "\x1b[?25l";
constexpr char showCursor[] = "\x1b[?25h";
constexpr char cursorRequest[] = "\x1b[6n";
constexpr unsigned char blank = ' ';

bool plain(const VtEncoder& encoder) { return encoder.mode == VtMode::plain; }

// The rest of an append that does not fit: the buffer is handed to the sink
// as often as it fills.
void appendInPieces(VtEncoder& encoder, const char* bytes, int length) {
  while (length > 0) {
    if (encoder.outputLength == encoderOutputCapacity) flushEncoder(encoder);
    const int room = encoderOutputCapacity - encoder.outputLength;
    const int count = std::min(room, length);
    std::memcpy(encoder.output + encoder.outputLength, bytes, static_cast<std::size_t>(count));
    encoder.outputLength += count;
    bytes += count;
    length -= count;
  }
}

inline void append(VtEncoder& encoder, const char* bytes, int length) {
  if (length == 0) return;  // bytes may then be null, which memcpy must not be given
  if (length > encoderOutputCapacity - encoder.outputLength) {
    appendInPieces(encoder, bytes, length);
    return;
  }
  std::memcpy(encoder.output + encoder.outputLength, bytes, static_cast<std::size_t>(length));
  encoder.outputLength += length;
}

template <int size>
void appendText(VtEncoder& encoder, const char (&text)[size]) {
  append(encoder, text, size - 1);
}

void appendGlyph(VtEncoder& encoder, unsigned char byte) {
  const Utf8Glyph& glyph = glyphOfByte(byte);
  append(encoder, glyph.bytes, glyph.length);
}

bool printableAscii(unsigned char byte) { return byte >= 32 && byte <= 126; }

// Whether all eight bytes of a word are printable ASCII (32 to 126): none
// below 32, none above 126.
bool printableAsciiWord(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  constexpr std::uint64_t highBits = 0x8080808080808080u;
  const std::uint64_t below32 = (word - ones * 32) & ~word & highBits;
  const std::uint64_t above126 = ((word + ones * (127 - 126)) | word) & highBits;
  return (below32 | above126) == 0;
}

// How many of the count cells from the first are printable ASCII.
int printableAsciiRun(const unsigned char* cells, int count) {
  int end = 0;
  for (std::uint64_t word; end + 8 <= count; end += 8) {
    std::memcpy(&word, cells + end, sizeof word);
    if (!printableAsciiWord(word)) break;
  }
  while (end < count && printableAscii(cells[end])) ++end;
  return end;
}

// The glyphs of count cells, a run of printable ASCII at a time (those bytes
// are their own glyphs). Returns whether all of them were printable ASCII.
bool appendGlyphs(VtEncoder& encoder, const unsigned char* cells, int count) {
  bool allAscii = true;
  while (count > 0) {
    const int run = printableAsciiRun(cells, count);
    append(encoder, reinterpret_cast<const char*>(cells), run);
    if (run == count) break;
    appendGlyph(encoder, cells[run]);
    allAscii = false;
    cells += run + 1;
    count -= run + 1;
  }
  return allAscii;
}

// ESC [ row ; col H, both 1-based.
void appendPlacement(VtEncoder& encoder, int column, int row) {
  char sequence[32];
  int length = 0;
  auto number = [&](int value) {
    char digits[12];
    int count = 0;
    unsigned magnitude = static_cast<unsigned>(std::max(value, 0));
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0) sequence[length++] = digits[--count];
  };
  sequence[length++] = '\x1b';
  sequence[length++] = '[';
  number(row + 1);
  sequence[length++] = ';';
  number(column + 1);
  sequence[length++] = 'H';
  append(encoder, sequence, length);
}

bool insideGrid(const VtEncoder& encoder, int column, int row) {
  return column >= 0 && column < encoder.grid.columns && row >= 0 && row < encoder.grid.rows;
}

// Escapes: puts the screen's cursor on a cell of the grid, unless it is
// known to be there.
void placeScreenCursor(VtEncoder& encoder, int column, int row) {
  if (encoder.screenCursorKnown && encoder.screenCursor.column == column && encoder.screenCursor.row == row) return;
  appendPlacement(encoder, column, row + encoder.rowOffset);
  // A cell outside the grid is clamped by the screen, which is no place the
  // model can name.
  encoder.screenCursorKnown = insideGrid(encoder, column, row);
  encoder.screenCursor = {column, row};
}

// Plain: brings the screen's cursor to a cell by writing text in order.
// Returns false when the cell lies above the cursor, where plain text cannot
// go.
bool moveInOrder(VtEncoder& encoder, int column, int row) {
  CellPosition& at = encoder.screenCursor;
  if (row < at.row) return false;
  if (row > at.row) {
    for (; at.row < row; ++at.row) append(encoder, "\r\n", 2);
    at.column = 0;
  }
  if (column < at.column) {
    for (; at.column > column; --at.column) append(encoder, "\b", 1);
  }
  // Forward: the cells passed over are written again as they stand.
  const int limit = std::min(column, encoder.grid.columns);
  if (at.column < limit) {
    appendGlyphs(encoder, shadowRow(encoder, row) + at.column, limit - at.column);
    at.column = limit;
  }
  at.column = std::max(at.column, column);
  return true;
}

void blankCells(VtEncoder& encoder, int row, int fromColumn, int toColumn) {
  if (toColumn > fromColumn) {
    std::memset(shadowRow(encoder, row) + fromColumn, blank, static_cast<std::size_t>(toColumn - fromColumn));
  }
}

}  // namespace

GridSize gridForScreen(GridSize screen) {
  return {std::clamp(screen.columns, 1, shadowColumns), std::clamp(screen.rows, 1, shadowRows)};
}

void startEncoder(VtEncoder& encoder, VtMode mode, GridSize screen, VtSink sink) {
  encoder.mode = mode;
  encoder.sink = sink;
  encoder.grid = gridForScreen(screen);
  encoder.rowOffset = std::max(screen.rows - encoder.grid.rows, 0);
  encoder.cursor = {0, encoder.grid.rows - 1};
  encoder.cursorVisible = true;
  encoder.outputLength = 0;
  encoder.topRow = 0;
  // Only the cells in use are blanked, so that a small grid touches little
  // of the shadow's storage.
  for (int row = 0; row < encoder.grid.rows; ++row) blankCells(encoder, row, 0, encoder.grid.columns);
  // In plain mode the text simply goes on where the screen's cursor stands,
  // taken to be the program's cursor.
  encoder.screenCursorKnown = plain(encoder);
  encoder.screenCursor = encoder.cursor;
}

void encodeTakeOver(VtEncoder& encoder) {
  if (plain(encoder)) return;
  appendText(encoder, takeOverSequence);
  if (!encoder.cursorVisible) appendText(encoder, hideCursor);
  encoder.screenCursorKnown = false;
}

void encodeGiveBack(VtEncoder& encoder) {
  const std::string_view bytes = giveBackBytes(encoder.mode);
  append(encoder, bytes.data(), static_cast<int>(bytes.size()));
}

std::string_view giveBackBytes(VtMode mode) {
  if (mode == VtMode::plain) return {};
  return {giveBackSequence, sizeof giveBackSequence - 1};
}

void encodeCursorRequest(VtEncoder& encoder) {
  if (plain(encoder)) return;
  appendText(encoder, cursorRequest);
}

void adoptCursorReport(VtEncoder& encoder, int column, int row) {
  encoder.cursor = {std::clamp(column - 1, 0, encoder.grid.columns - 1),
                    std::clamp(row - 1 - encoder.rowOffset, 0, encoder.grid.rows - 1)};
  if (plain(encoder)) {
    encoder.screenCursor = encoder.cursor;
  } else {
    encoder.screenCursorKnown = false;  // the next placement is written in full
  }
}

void encodeWriteCells(VtEncoder& encoder, int column, int row, std::string_view bytes) {
  if (!insideGrid(encoder, column, row)) return;
  const int count = std::min(static_cast<int>(bytes.size()), encoder.grid.columns - column);
  unsigned char* const cells = shadowRow(encoder, row) + column;
  std::memcpy(cells, bytes.data(), static_cast<std::size_t>(count));
  if (plain(encoder)) {
    if (!moveInOrder(encoder, column, row)) return;  // above the cursor: not shown
    appendGlyphs(encoder, cells, count);
    encoder.screenCursor.column += count;
    return;
  }
  placeScreenCursor(encoder, column, row);
  const bool allAscii = appendGlyphs(encoder, cells, count);
  // Autowrap is off: k one-cell glyphs from column c leave the cursor at
  // c + k, short of the last column. A write that reaches the last column
  // leaves it where the screen pleases.
  const int end = column + count;
  encoder.screenCursorKnown = encoder.screenCursorKnown && allAscii && end < encoder.grid.columns;
  encoder.screenCursor = {end, row};
}

void encodeSetCursor(VtEncoder& encoder, CellPosition position) {
  encoder.cursor = {std::clamp(position.column, 0, encoder.grid.columns - 1),
                    std::clamp(position.row, 0, encoder.grid.rows - 1)};
  if (plain(encoder)) {
    moveInOrder(encoder, encoder.cursor.column, encoder.cursor.row);
  } else {
    placeScreenCursor(encoder, encoder.cursor.column, encoder.cursor.row);
  }
}

void encodeScrollUp(VtEncoder& encoder) {
  const int bottom = encoder.grid.rows - 1;
  // The ring turns by one row: the top row falls out of the grid, and the
  // row that comes in at the bottom is blanked.
  encoder.topRow = (encoder.topRow + 1) % shadowRows;
  blankCells(encoder, bottom, 0, encoder.grid.columns);
  if (plain(encoder)) {
    // The text moved up under the screen's cursor; the next move down
    // writes the line feed that scrolls.
    --encoder.screenCursor.row;
    return;
  }
  // A line feed scrolls from any column of the bottom row. The carriage
  // return before it puts the cursor in the first column, so that where it
  // stands after the scroll is known, whether or not the terminal adds a
  // carriage return of its own to a line feed.
  if (!encoder.screenCursorKnown || encoder.screenCursor.row != bottom) placeScreenCursor(encoder, 0, bottom);
  append(encoder, "\r\n", 2);
  encoder.screenCursorKnown = true;
  encoder.screenCursor = {0, bottom};
}

void encodeCursorVisible(VtEncoder& encoder, bool visible) {
  if (visible == encoder.cursorVisible) return;
  encoder.cursorVisible = visible;
  if (plain(encoder)) return;
  if (visible) {
    appendText(encoder, showCursor);
  } else {
    appendText(encoder, hideCursor);
  }
}

void encodeResize(VtEncoder& encoder, GridSize screen) {
  const GridSize old = encoder.grid;
  const GridSize next = gridForScreen(screen);
  // Rows: cut below the cursor first, then from the top.
  int cutFromTop = 0;
  if (next.rows < old.rows) {
    const int cut = old.rows - next.rows;
    const int below = old.rows - 1 - encoder.cursor.row;
    cutFromTop = std::max(cut - below, 0);
    encoder.topRow = (encoder.topRow + cutFromTop) % shadowRows;
  }
  // Columns that come into use are blank, in the rows kept and in new rows.
  const int keptRows = std::min(old.rows, next.rows);
  for (int row = 0; row < keptRows; ++row) blankCells(encoder, row, old.columns, next.columns);
  for (int row = keptRows; row < next.rows; ++row) blankCells(encoder, row, 0, next.columns);

  encoder.grid = next;
  encoder.rowOffset = std::max(screen.rows - next.rows, 0);
  encoder.cursor = {std::min(encoder.cursor.column, next.columns - 1), std::max(encoder.cursor.row - cutFromTop, 0)};
  if (plain(encoder)) {
    encoder.screenCursor = {std::min(encoder.screenCursor.column, next.columns),
                            encoder.screenCursor.row - cutFromTop};
    return;
  }
  encoder.screenCursorKnown = false;
  encodeRedraw(encoder);
}

void encodeRedraw(VtEncoder& encoder) {
  if (plain(encoder)) return;
  for (int row = 0; row < encoder.grid.rows; ++row) {
    encoder.screenCursorKnown = false;
    placeScreenCursor(encoder, 0, row);
    appendGlyphs(encoder, shadowRow(encoder, row), encoder.grid.columns);
  }
  encoder.screenCursorKnown = false;
  placeScreenCursor(encoder, encoder.cursor.column, encoder.cursor.row);
}

void forgetScreenCursor(VtEncoder& encoder) {
  if (!plain(encoder)) encoder.screenCursorKnown = false;
}

void flushEncoder(VtEncoder& encoder) {
  const int length = encoder.outputLength;
  encoder.outputLength = 0;
  if (length > 0 && encoder.sink.write != nullptr) encoder.sink.write(encoder.sink.context, encoder.output, length);
}

}  // namespace quelmaris
