/*
 * Checks the in-memory console device that the other console tests draw on. It aborts with a
 * message naming the call on any write or cursor outside the grid. It writes cells in colour 0x07
 * and scrolls up by one row, blanking the bottom row. Its key script returns queued bytes in order
 * and then throws EndOfScript.
 */
#include "memory_console.h"

#include <gtest/gtest.h>

namespace quelmaris {
namespace {

// Every other console test relies on this device to catch writes outside
// the grid, so its guards are tested here.
TEST(MemoryConsoleDeathTest, WritesAndCursorsOutsideTheGridAbort) {
  // The write starts inside the 4-column grid but "ab" at column 3 would need column 4, so a write
  // that runs past the row end aborts too.
  EXPECT_DEATH(MemoryConsole(4, 2).writeCells(3, 0, "ab"), "writeCells at column 3 row 0");
  EXPECT_DEATH(MemoryConsole(4, 2).writeCells(0, 2, "a"), "writeCells");
  EXPECT_DEATH(MemoryConsole(4, 2).writeCells(-1, 0, "a"), "writeCells");
  EXPECT_DEATH(MemoryConsole(4, 2).setCursor({4, 0}), "setCursor");
  EXPECT_DEATH(MemoryConsole(4, 2).setCursor({0, -1}), "setCursor");
}

TEST(MemoryConsole, WritesUpToTheRowEndAndScrollsInABlankLightGreyRow) {
  MemoryConsole device(4, 3);
  device.paint('.', 0x1F);
  device.writeCells(2, 0, "ab");
  device.writeCells(0, 2, "wxyz");
  device.setCursor({1, 2});
  EXPECT_EQ(device.screenText(), "..ab\n....\nwxyz");
  // writeCells stores colour 0x07 whatever paint set, while unwritten cells keep the painted 0x1F.
  EXPECT_EQ(device.cell(2, 0).colour, 0x07);
  EXPECT_EQ(device.cell(1, 0).colour, 0x1F);

  device.scrollUp();
  // The new bottom row holds blank cells yet appears as an empty line, so screenText drops
  // trailing blanks of each row.
  EXPECT_EQ(device.screenText(), "....\nwxyz\n");
  EXPECT_EQ(device.cell(3, 2).character, ' ');
  EXPECT_EQ(device.cell(3, 2).colour, 0x07);
  // Scrolling leaves the cursor where setCursor put it.
  EXPECT_EQ(device.cursorPosition().column, 1);
  EXPECT_EQ(device.cursorPosition().row, 2);
  // Only the two writeCells calls are counted; paint and setCursor add nothing.
  EXPECT_EQ(device.writeCount(), 2);
  EXPECT_EQ(device.scrollCount(), 1);
}

TEST(MemoryConsole, KeysComeInTheOrderQueuedThenTheScriptEnds) {
  MemoryConsole device(4, 2);
  device.type("a\r\xE9");
  device.press(8);
  EXPECT_EQ(device.nextKey(), 'a');
  EXPECT_EQ(device.nextKey(), 13);
  // The byte 0xE9 comes back as 233, not as a negative char.
  EXPECT_EQ(device.nextKey(), 0xE9);
  EXPECT_EQ(device.nextKey(), 8);
  EXPECT_THROW(device.nextKey(), EndOfScript);
}

}  // namespace
}  // namespace quelmaris
