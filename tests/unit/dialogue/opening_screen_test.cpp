#include "dialogue/opening_screen.h"
#include "dialogue/program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_console.h"
#include "case_name.h"

namespace quelmaris {
namespace {

using testing_support::ByDescription;

// A console tall enough to hold the whole opening screen without scrolling.
struct OpeningScreenFixture {
  MemoryConsole device{80, 80};
  AnswerLine line;
  Console console{device, line};

  std::vector<std::string> rows(int count) const {
    std::vector<std::string> result;
    for (int row = 0; row < count; ++row) result.push_back(device.rowText(row));
    return result;
  }
};

TEST(OpeningScreen, BannerIsFramedAndFortyEightColumnsWide) {
  OpeningScreenFixture f;
  showOpeningScreen(f.console);
  std::vector<std::string> banner = f.rows(9);
  EXPECT_EQ(banner[0], "             ***********************************");
  EXPECT_EQ(banner[8], banner[0]);
  EXPECT_EQ(banner[2], "             *            QUELMARIS            *");
  for (int i : {1, 3, 6, 7}) EXPECT_EQ(banner[i], "             *                                 *") << i;
  for (const std::string& row : banner) {
    EXPECT_EQ(row.size(), 48u) << row;
    EXPECT_EQ(row.substr(0, 14), "             *") << row;
    EXPECT_EQ(row.back(), '*') << row;
  }
}

TEST(OpeningScreen, HelpScreenEndsWithTheContinueQuestionOnLineFiftyEight) {
  OpeningScreenFixture f;
  f.device.type("n\r");
  EXPECT_EQ(runProgram(f.console), 0);
  // 9 banner lines, then 49 help lines: the question stands on row 57 with
  // the echoed answer after it, and Enter moved the cursor to the next row.
  EXPECT_EQ(f.device.rowText(9), "");
  EXPECT_EQ(f.device.rowText(10), "This program calculates the elevation angle above the horizon");
  EXPECT_EQ(f.device.rowText(20), "  Latitude of observing site     degrees,minutes,seconds");
  EXPECT_EQ(f.device.rowText(21), std::string(33, ' ') + "(separated by commas, degrees");
  EXPECT_EQ(f.device.rowText(48), "  Atmospheric Transmissivity (A) (optional) A = 1 at ELEV = 90");
  EXPECT_EQ(f.device.rowText(51), "Credits:");
  EXPECT_EQ(f.device.rowText(56), "");
  EXPECT_EQ(f.device.rowText(57), "Do you want to continue (Enter Y or N)? n");
  EXPECT_EQ(f.device.cursorPosition().row, 58);
  EXPECT_EQ(f.device.cursorPosition().column, 0);
}

TEST(OpeningScreen, TrailingBlanksOfTheInputListArePrinted) {
  OpeningScreenFixture f;
  // Fill the grid first: newLine leaves the rest of a row as it was, so only
  // a printed trailing blank replaces the '#' after the text.
  for (int row = 0; row < 80; ++row) f.device.writeCells(0, row, std::string(80, '#'));
  showOpeningScreen(f.console);
  struct Item {
    int row;
    int blankColumn;
  };
  // Latitude, longitude, local time and RA: the text after column 33 ends
  // with one blank.
  for (Item item : {Item{20, 56}, Item{24, 56}, Item{32, 54}, Item{35, 54}}) {
    EXPECT_EQ(f.device.cell(item.blankColumn - 1, item.row).character, 's') << item.row;
    EXPECT_EQ(f.device.cell(item.blankColumn, item.row).character, ' ') << item.row;
    EXPECT_EQ(f.device.cell(item.blankColumn + 1, item.row).character, '#') << item.row;
  }
}

struct ContinueCase {
  const char* description;
  const char* keys;
  bool continues;
};

class ContinueQuestion : public testing::TestWithParam<ContinueCase> {};

TEST_P(ContinueQuestion, OnlyFieldOneOfYContinues) {
  OpeningScreenFixture f;
  f.device.type(GetParam().keys);
  bool ranOutOfKeys = false;
  int status = -1;
  try {
    status = runProgram(f.console);
  } catch (const EndOfScript&) {
    ranOutOfKeys = true;  // the dialogue started and waited for its first answer
  }
  if (GetParam().continues) {
    EXPECT_TRUE(ranOutOfKeys);
    EXPECT_EQ(f.device.rowText(59), "Input the Latitude of site (D,M,S, S is negative)-");
  } else {
    EXPECT_FALSE(ranOutOfKeys);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(f.device.rowText(58), "");
    EXPECT_EQ(f.device.cursorPosition().row, 58);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ContinueQuestion,
    testing::Values(ContinueCase{"UpperY", "Y\r", true}, ContinueCase{"LowerY", "y\r", true},
                    ContinueCase{"BlanksBeforeY", "   y\r", true},
                    ContinueCase{"YThenComma", "Y,foo\r", true},
                    ContinueCase{"Yes", "Yes\r", false}, ContinueCase{"N", "N\r", false},
                    ContinueCase{"X", "x\r", false}, ContinueCase{"Empty", "\r", false},
                    ContinueCase{"YEditedAway", "y\b\r", false}), ByDescription{});

}  // namespace
}  // namespace quelmaris
