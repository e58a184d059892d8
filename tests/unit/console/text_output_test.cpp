/*
 * Tests printText, newLine and placeCursor on a Console over an in-memory device. Each test checks
 * the cells, their colours, the 0-based cursor and the device's counts of writes, cursor moves and
 * scrolls. Filling the bottom row does not scroll at once: it sets pendingScroll and leaves the
 * cursor at the start of that row. The owed scroll is paid only when more text or a newLine comes;
 * empty text keeps it owed and placeCursor drops it. Every test builds its own Screen, so no
 * device state or count carries over between tests.
 */
#include "console/text_output.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "memory_console.h"
#include "case_name.h"

namespace quelmaris {
namespace {

using testing_support::ByDescription;

// A small grid painted with a marker in another colour, so that every cell
// the output writes or scrolls in can be told from the cells it left alone.
struct Screen {
  // Every cell starts as '.' in a marker colour, so any cell shown as something else was written
  // or scrolled in. A scrolled-in row reads back without its trailing blanks: "ab" or "" rather
  // than padded text.
  Screen(int columns, int rows) : device(columns, rows) { device.paint('.', 0x1F); }

  std::vector<std::string> rows() {
    std::vector<std::string> result;
    for (int row = 0; row < device.gridSize().rows; ++row) result.push_back(device.rowText(row));
    return result;
  }
  // The cursor is returned 0-based as (column, row), while placeCursor takes 1-based values;
  // placeCursor(3, 2) gives (2, 1).
  std::pair<int, int> cursor() { return {device.cursorPosition().column, device.cursorPosition().row}; }

  MemoryConsole device;
  AnswerLine line;
  // Members initialise in declaration order, so device and line exist before the console built
  // from them.
  Console console{device, line};
};

using Rows = std::vector<std::string>;
using Cursor = std::pair<int, int>;

// On a 5x4 grid the cursor starts at cell (2, 1). "abc" fills columns 2..4 of row 1, and "defg"
// goes on row 2 from column 0, so the cursor ends at (4, 2). That is two writes, one per row
// segment, with one counted cursor move.
TEST(PrintText, WritesAtTheCursorAndWrapsAtTheRightEdgeOneWritePerRowSegment) {
  Screen s(5, 4);
  placeCursor(s.console, 3, 2);
  const int movesBefore = s.device.cursorMoveCount();
  printText(s.console, "abcdefg");
  EXPECT_EQ(s.rows(), (Rows{".....", "..abc", "defg.", "....."}));
  EXPECT_EQ(s.cursor(), (Cursor{4, 2}));
  EXPECT_EQ(s.device.writeCount(), 2);
  EXPECT_EQ(s.device.cursorMoveCount() - movesBefore, 1);
  EXPECT_EQ(s.device.scrollCount(), 0);
  EXPECT_FALSE(s.console.pendingScroll);
  // Written cells are light grey on black; the cells around keep theirs.
  EXPECT_EQ(s.device.cell(2, 1).colour, 0x07);
  // Cell (2, 1) holds the first written letter and (3, 2) the last; the two cells checked after
  // them lie just outside the text.
  EXPECT_EQ(s.device.cell(3, 2).colour, 0x07);
  EXPECT_EQ(s.device.cell(1, 1).colour, 0x1F);
  EXPECT_EQ(s.device.cell(4, 2).colour, 0x1F);
}

// "abcde" fills row 0 exactly. Because it is not the bottom row, the cursor moves straight to (0,
// 1) with nothing owed. newLine then leaves row 1 untouched as dots.
TEST(PrintText, TextFillingARowExactlyMovesToTheNextRowAndNewLineLeavesItEmpty) {
  Screen s(5, 4);
  printText(s.console, "abcde");
  EXPECT_EQ(s.cursor(), (Cursor{0, 1}));
  EXPECT_FALSE(s.console.pendingScroll);
  newLine(s.console);
  EXPECT_EQ(s.cursor(), (Cursor{0, 2}));
  printText(s.console, "x");
  EXPECT_EQ(s.rows(), (Rows{"abcde", ".....", "x....", "....."}));
  EXPECT_EQ(s.device.scrollCount(), 0);
}

// placeCursor(1, 3) is the bottom row of a 4x3 grid, so "wxyz" fills it and leaves the scroll
// owed.
TEST(PrintText, FullBottomRowScrollsOnlyWhenTheNextTextComes) {
  Screen s(4, 3);
  placeCursor(s.console, 1, 3);
  printText(s.console, "wxyz");
  EXPECT_EQ(s.device.scrollCount(), 0);
  EXPECT_EQ(s.cursor(), (Cursor{0, 2}));
  EXPECT_TRUE(s.console.pendingScroll);
  EXPECT_EQ(s.rows(), (Rows{"....", "....", "wxyz"}));

  // The owed scroll is paid before "ab" is written, so "wxyz" moves up to row 1 and "ab" lands on
  // the new bottom row.
  printText(s.console, "ab");
  EXPECT_EQ(s.device.scrollCount(), 1);
  EXPECT_EQ(s.rows(), (Rows{"....", "wxyz", "ab"}));
  EXPECT_EQ(s.cursor(), (Cursor{2, 2}));
  EXPECT_FALSE(s.console.pendingScroll);
  // The row scrolled in is blank light grey on black.
  EXPECT_EQ(s.device.cell(3, 2).character, ' ');
  // Cell (3, 2) is past "ab", so it still shows the blank the scroll brought in.
  EXPECT_EQ(s.device.cell(3, 2).colour, 0x07);
}

// One scroll pays the owed move and a second is newLine's own, so "wxyz" ends on row 0 with two
// blank rows below it.
TEST(NewLine, AfterAFullBottomRowScrollsTwiceSoAnEmptyRowFollows) {
  Screen s(4, 3);
  placeCursor(s.console, 1, 3);
  printText(s.console, "wxyz");
  newLine(s.console);
  EXPECT_EQ(s.device.scrollCount(), 2);
  EXPECT_EQ(s.rows(), (Rows{"wxyz", "", ""}));
  EXPECT_EQ(s.cursor(), (Cursor{0, 2}));
  EXPECT_FALSE(s.console.pendingScroll);
}

// Empty text must not pay the owed scroll: no scroll, write or move is counted, and pendingScroll
// stays set.
TEST(PrintText, EmptyTextChangesNothingEvenWithAScrollOwed) {
  Screen s(4, 3);
  placeCursor(s.console, 1, 3);
  printText(s.console, "wxyz");
  const int writes = s.device.writeCount();
  const int moves = s.device.cursorMoveCount();
  printText(s.console, "");
  EXPECT_EQ(s.device.scrollCount(), 0);
  EXPECT_EQ(s.device.writeCount(), writes);
  EXPECT_EQ(s.device.cursorMoveCount(), moves);
  EXPECT_TRUE(s.console.pendingScroll);
  EXPECT_EQ(s.rows(), (Rows{"....", "....", "wxyz"}));
}

// The dots after "ab" on the old bottom row move up with it, so row 1 reads "ab..". The new bottom
// row is blank light grey.
TEST(NewLine, OnTheBottomRowScrollsOnceAndLeavesTheRestOfTheOldRow) {
  Screen s(4, 3);
  placeCursor(s.console, 1, 3);
  printText(s.console, "ab");
  newLine(s.console);
  EXPECT_EQ(s.device.scrollCount(), 1);
  EXPECT_EQ(s.rows(), (Rows{"....", "ab..", ""}));
  EXPECT_EQ(s.cursor(), (Cursor{0, 2}));
  EXPECT_EQ(s.device.cell(0, 2).colour, 0x07);
}

// The text starts at cell (1, 1). 11 letters make three segments of 3, 4 and 4, hence 3 writes.
// The second segment fills the bottom row and owes a scroll; the third pays it and owes another,
// so the count is 1.
TEST(PrintText, TextLongerThanTheWidthRunsOnOverRowsAndScrollsAtTheBottom) {
  Screen s(4, 3);
  placeCursor(s.console, 2, 2);
  printText(s.console, "abcdefghijk");
  // abc ends row 1, defg fills row 2 and owes a scroll, hijk fills the new
  // bottom row and owes another.
  EXPECT_EQ(s.rows(), (Rows{".abc", "defg", "hijk"}));
  EXPECT_EQ(s.cursor(), (Cursor{0, 2}));
  EXPECT_TRUE(s.console.pendingScroll);
  EXPECT_EQ(s.device.scrollCount(), 1);
  EXPECT_EQ(s.device.writeCount(), 3);

  Screen wide(3, 2);
  // There are 22 letters on a 3x2 grid, starting at (0, 0). The first two segments of 3 fill rows
  // 0 and 1, and row 1 owes a scroll. Each of the next five full segments pays one scroll and owes
  // another. The last letter pays a sixth scroll and leaves the cursor at (1, 1).
  printText(wide.console, std::string(3 * 7 + 1, 'z'));
  EXPECT_EQ(wide.rows(), (Rows{"zzz", "z"}));
  EXPECT_EQ(wide.cursor(), (Cursor{1, 1}));
  EXPECT_EQ(wide.device.scrollCount(), 6);
}

// Inputs are 1-based; expected is the 0-based (column, row) the cursor should end at.
struct PlaceCursorCase {
  const char* description;
  int column;  // 1-based
  int row;     // 1-based
  Cursor expected;
};

class PlaceCursorTest : public testing::TestWithParam<PlaceCursorCase> {};

// The cursor starts at (2, 1) with a scroll owed, so every case also shows that placeCursor clears
// pendingScroll, even when it keeps both coordinates.
TEST_P(PlaceCursorTest, KeepsTheCurrentColumnOrRowWhenOutsideTheGrid) {
  const PlaceCursorCase& c = GetParam();
  Screen s(5, 4);
  s.device.setCursor({2, 1});
  s.console.pendingScroll = true;
  placeCursor(s.console, c.column, c.row);
  EXPECT_EQ(s.cursor(), c.expected);
  EXPECT_FALSE(s.console.pendingScroll);
}

// A coordinate outside 1..width or 1..height keeps the current one. For example, (0, 3) keeps
// column 2 and takes row index 2, giving (2, 2).
const PlaceCursorCase placeCursorCases[] = {
    {"TopLeftCorner", 1, 1, {0, 0}},
    {"BottomRightCorner", 5, 4, {4, 3}},
    {"ColumnZeroKeepsColumn", 0, 3, {2, 2}},
    {"ColumnPastWidthKeepsColumn", 6, 3, {2, 2}},
    {"RowZeroKeepsRow", 4, 0, {3, 1}},
    {"RowPastHeightKeepsRow", 4, 5, {3, 1}},
    {"BothOutsideKeepBoth", -1, 99, {2, 1}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PlaceCursorTest, testing::ValuesIn(placeCursorCases), ByDescription{});

// A window made taller after the bottom row filled has room below that row:
// the owed move goes there instead of scrolling the text away.
TEST(PrintText, OwedScrollAfterTheGridGrewMovesDownWithoutScrolling) {
  // On a 4x2 grid the bottom row fills and owes a scroll. After the resize to 4 rows, row 2
  // exists, so "a" is written there with no scroll.
  Screen s(4, 2);
  placeCursor(s.console, 1, 2);
  printText(s.console, "wxyz");
  s.device.resize(4, 4);
  printText(s.console, "a");
  EXPECT_EQ(s.device.scrollCount(), 0);
  EXPECT_EQ(s.rows(), (Rows{"....", "wxyz", "a", ""}));
  EXPECT_EQ(s.cursor(), (Cursor{1, 2}));

  Screen t(4, 2);
  placeCursor(t.console, 1, 2);
  printText(t.console, "wxyz");
  t.device.resize(4, 3);
  newLine(t.console);
  // Row 2 is the empty row after the full one; the cursor goes below it.
  EXPECT_EQ(t.device.scrollCount(), 1);
  EXPECT_EQ(t.rows(), (Rows{"wxyz", "", ""}));
  EXPECT_EQ(t.cursor(), (Cursor{0, 2}));
}

}  // namespace
}  // namespace quelmaris
