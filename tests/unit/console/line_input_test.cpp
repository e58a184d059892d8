/*
 * Drives the answer-line reader through a scripted in-memory console, then checks the pure helpers
 * that cut and compare answers. Reader binds a MemoryConsole grid, an AnswerLine buffer and a
 * Console over both. Keys queued with type or press are consumed by readAnswerLine, which echoes
 * them, wraps and scrolls the grid, and returns the finished line on Enter. If the script runs out
 * mid-line, the read throws EndOfScript, so the buffer and the screen can be inspected in that
 * state.
 */
#include "console/line_input.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "memory_console.h"
#include "console/text_output.h"
#include "case_name.h"

namespace quelmaris {
namespace {

using testing_support::ByDescription;

using Rows = std::vector<std::string>;
using Cursor = std::pair<int, int>;

struct Reader {
  Reader(int columns, int rows) : device(columns, rows) {}

  std::string read() { return std::string(readAnswerLine(console)); }
  // Reads until the key script runs out in the middle of a line, and returns
  // what the line holds at that moment.
  std::string readUntilScriptEnds() {
    // Stopping a read before Enter needs the script to run dry, which throws EndOfScript; the
    // partial text is then read back from the AnswerLine the console was given.
    EXPECT_THROW(readAnswerLine(console), EndOfScript);
    return std::string(line.view());
  }
  Rows rows() {
    Rows result;
    for (int row = 0; row < device.gridSize().rows; ++row) result.push_back(device.rowText(row));
    return result;
  }
  Cursor cursor() { return {device.cursorPosition().column, device.cursorPosition().row}; }

  // Members are built in declaration order, so device and line must stay above console, which
  // takes references to both.
  MemoryConsole device;
  AnswerLine line;
  Console console{device, line};
};

TEST(ReadAnswerLine, EchoesAfterThePromptAndEndsTheLineOnEnter) {
  Reader r(20, 4);
  printText(r.console, "Q? ");
  r.device.type("y,2\r");
  EXPECT_FALSE(r.device.cursorVisible());
  EXPECT_EQ(r.read(), "y,2");
  EXPECT_TRUE(r.device.cursorVisible());
  EXPECT_EQ(r.rows(), (Rows{"Q? y,2", "", "", ""}));
  EXPECT_EQ(r.cursor(), (Cursor{0, 1}));
}

// With six columns, "Q? abc" fills row 0 and the cursor waits past its end. Enter then moves down
// twice, leaving row 1 empty and the cursor at {0, 2}.
TEST(ReadAnswerLine, AnswerFillingTheRowExactlyIsFollowedByAnEmptyRow) {
  Reader r(6, 4);
  printText(r.console, "Q? ");
  r.device.type("abc\r");
  EXPECT_EQ(r.read(), "abc");
  EXPECT_EQ(r.cursor(), (Cursor{0, 2}));
  EXPECT_EQ(r.rows(), (Rows{"Q? abc", "", "", ""}));
}

TEST(ReadAnswerLine, ControlCodesAndNonBytesAreNeitherStoredNorEchoed) {
  Reader r(20, 3);
  r.device.type("a");
  for (int key : {0, 1, 3, 9, 10, 27, 31, -1, 257, 1000}) r.device.press(key);
  // 127 and the upper half of the code page are characters like any other.
  r.device.type("\x7f\xff b\r");
  EXPECT_EQ(r.read(), "a\x7f\xff b");
  EXPECT_EQ(r.rows(), (Rows{"a\x7f\xff b", "", ""}));
  // Only the five stored characters were written; Enter, the codes below 32 and the keys outside
  // 0..255 produced no output.
  EXPECT_EQ(r.device.writeCount(), 5);
  EXPECT_EQ(r.cursor(), (Cursor{0, 1}));
}

TEST(ReadAnswerLine, BackspaceRemovesTheLastCharacterAndErasesIt) {
  Reader r(20, 3);
  printText(r.console, "Q? ");
  r.device.type("abc\b\bd\r");
  EXPECT_EQ(r.read(), "ad");
  EXPECT_EQ(r.rows(), (Rows{"Q? ad", "", ""}));
}

TEST(ReadAnswerLine, BackspaceOnAnEmptyLineNeverErasesThePrompt) {
  Reader r(20, 3);
  printText(r.console, "Q? ");
  r.device.type("\b\bx\b\b\b");
  EXPECT_EQ(r.readUntilScriptEnds(), "");
  EXPECT_EQ(r.rows(), (Rows{"Q?", "", ""}));
  EXPECT_EQ(r.cursor(), (Cursor{3, 0}));
  // The prompt, the x and the blank that erased it: nothing more was written.
  EXPECT_EQ(r.device.writeCount(), 3);
}

TEST(ReadAnswerLine, BackspaceCrossesARowStartToTheEndOfTheRowAbove) {
  Reader r(4, 4);
  printText(r.console, "Q? ");
  r.device.type("abcd\b\b\b");
  EXPECT_EQ(r.readUntilScriptEnds(), "a");
  EXPECT_EQ(r.rows(), (Rows{"Q? a", "", "", ""}));
  EXPECT_EQ(r.cursor(), (Cursor{0, 1}));

  // With four columns, "Q? a" fills row 0 and b, c, d sit on row 1. The fourth Backspace goes back
  // to column 3 of row 0 to erase a, and no wrap is left pending.
  Reader all(4, 4);
  printText(all.console, "Q? ");
  all.device.type("abcd\b\b\b\b");
  EXPECT_EQ(all.readUntilScriptEnds(), "");
  EXPECT_EQ(all.rows(), (Rows{"Q?", "", "", ""}));
  EXPECT_EQ(all.cursor(), (Cursor{3, 0}));
  EXPECT_FALSE(all.console.pendingScroll);
}

TEST(ReadAnswerLine, BackspaceOnTheTopRowStaysOnTheTopRow) {
  // The start of the line has scrolled off the top: the characters still
  // removed are no longer on the screen, and the cursor stays in the grid.
  Reader typed(3, 2);
  typed.device.type("abcdefg");
  EXPECT_EQ(typed.readUntilScriptEnds(), "abcdefg");
  EXPECT_EQ(typed.rows(), (Rows{"def", "g"}));

  // After the scroll, d e f are on row 0 and g is on row 1. Erasing g, f, e and d reaches {0, 0};
  // c, already scrolled off, leaves the line while the cursor takes the last column of row 0.
  Reader r(3, 2);
  r.device.type("abcdefg\b\b\b\b\b");
  EXPECT_EQ(r.readUntilScriptEnds(), "ab");
  EXPECT_EQ(r.rows(), (Rows{"", ""}));
  EXPECT_EQ(r.cursor(), (Cursor{2, 0}));

  // One row only: the top row is also the bottom row.
  Reader one(4, 1);
  printText(one.console, "Q");
  one.device.type("abcde\b\b\b");
  // Q a b c fill the single row, d scrolls it away and e follows. Backspace removes e and d on
  // screen and c off screen, leaving the cursor at {3, 0}.
  EXPECT_EQ(one.readUntilScriptEnds(), "ab");
  EXPECT_EQ(one.rows(), (Rows{""}));
  EXPECT_EQ(one.cursor(), (Cursor{3, 0}));
  EXPECT_FALSE(one.console.pendingScroll);
}

TEST(ReadAnswerLine, BackspaceAfterFillingTheBottomRowErasesItsLastCellWithoutScrolling) {
  Reader r(4, 3);
  // The prompt starts the bottom row, as the expected rows show, so typing a fills it and leaves a
  // wrap owed. Backspace must cancel that wrap instead of scrolling.
  placeCursor(r.console, 1, 3);
  printText(r.console, "Q? ");
  r.device.type("a\b");
  EXPECT_EQ(r.readUntilScriptEnds(), "");
  EXPECT_EQ(r.device.scrollCount(), 0);
  EXPECT_FALSE(r.console.pendingScroll);
  EXPECT_EQ(r.rows(), (Rows{"", "", "Q?"}));
  EXPECT_EQ(r.cursor(), (Cursor{3, 2}));

  // Typed again, the row fills once more and Enter owes the empty row.
  r.device.type("b\r");
  EXPECT_EQ(r.read(), "b");
  // One scroll pays the wrap owed after b and one more makes Enter's new row, so "Q? b" ends on
  // row 0 with the cursor at {0, 2}.
  EXPECT_EQ(r.device.scrollCount(), 2);
  EXPECT_EQ(r.rows(), (Rows{"Q? b", "", ""}));
  EXPECT_EQ(r.cursor(), (Cursor{0, 2}));
}

TEST(ReadAnswerLine, KeepsAtMostTenThousandCharactersAndTakesOneMoreAfterBackspace) {
  Reader r(80, 25);
  // The 10001st character c is dropped; after Backspace d fits and e is
  // dropped again.
  r.device.type(std::string(9999, 'a') + "bc\bde\r");
  const std::string line = r.read();
  EXPECT_EQ(line, std::string(9999, 'a') + "d");
  // 125 full rows: 100 scrolls while typing, none for the dropped
  // characters, two for Enter after the full bottom row.
  EXPECT_EQ(r.device.scrollCount(), 102);
  // The grid shows the last 25 of 127 rows: 22 full rows of a, the row ending in d, and the two
  // empty rows Enter made (22 + 1 + 2 = 25).
  Rows expected(22, std::string(80, 'a'));
  expected.push_back(std::string(79, 'a') + "d");
  expected.push_back("");
  expected.push_back("");
  EXPECT_EQ(r.rows(), expected);
  EXPECT_EQ(r.cursor(), (Cursor{0, 24}));
}

TEST(ReadAnswerLine, LinesTypedAheadAreReturnedInOrder) {
  Reader r(12, 6);
  // Keys queued before any prompt are echoed only when a read takes them, one line per read; the
  // Enter right after another Enter reads as empty text.
  r.device.type("12\r\rthree\rfo");
  printText(r.console, "A? ");
  EXPECT_EQ(r.read(), "12");
  printText(r.console, "B? ");
  EXPECT_EQ(r.read(), "");
  printText(r.console, "C? ");
  EXPECT_EQ(r.read(), "three");
  // The unfinished line stays queued for the next question.
  EXPECT_EQ(r.device.keysLeft(), 2);
  EXPECT_EQ(r.rows(), (Rows{"A? 12", "B?", "C? three", "", "", ""}));
  EXPECT_EQ(r.cursor(), (Cursor{0, 3}));
}

struct AnswerFieldCase {
  const char* description;
  std::string_view line;
  std::array<std::string_view, 3> fields;
};

class AnswerFieldTest : public testing::TestWithParam<AnswerFieldCase> {};

TEST_P(AnswerFieldTest, CutsFieldsOneToThree) {
  const AnswerFieldCase& c = GetParam();
  for (int number = 1; number <= 3; ++number) {
    const std::string_view field = answerField(c.line, number);
    EXPECT_EQ(field, c.fields[static_cast<std::size_t>(number - 1)]) << "field " << number;
    // Always a piece of the line itself.
    EXPECT_GE(field.data(), c.line.data()) << "field " << number;
    EXPECT_LE(field.data() + field.size(), c.line.data() + c.line.size()) << "field " << number;
  }
}

// A quote opens a field only as its first non-blank character. It ends at the closing quote, and
// text after it up to the next comma is dropped. Blanks are trimmed only at the edges, and only
// the comma separates.
const AnswerFieldCase answerFieldCases[] = {
    {"Plain", "1,2,3", {"1", "2", "3"}},
    {"BlanksAroundFields", " 1 , 2 ,3 ", {"1", "2", "3"}},
    {"EmptyMiddleField", "1,,3", {"1", "", "3"}},
    {"MissingThirdField", "1,2", {"1", "2", ""}},
    {"EmptyLine", "", {"", "", ""}},
    {"LeadingCommaIsAnEmptyField", " , 5", {"", "5", ""}},
    {"QuotedFieldKeepsItsComma", "\"a,b\",c", {"a,b", "c", ""}},
    {"TextAfterClosingQuoteIgnored", "  \"x y\"  z,w", {"x y", "w", ""}},
    {"UnclosedQuoteRunsToTheEnd", "\"abc", {"abc", "", ""}},
    {"QuoteInsideAFieldIsOrdinary", "a\"b\",c", {"a\"b\"", "c", ""}},
    {"UnclosedQuoteSwallowsLaterCommas", "\"a,b", {"a,b", "", ""}},
    {"BlanksInsideAFieldKept", "a b ,c", {"a b", "c", ""}},
    {"EmptyQuotes", "\"\",x", {"", "x", ""}},
    {"TrailingComma", "1,", {"1", "", ""}},
    {"OnlyBlanks", "   ", {"", "", ""}},
    {"SemicolonDoesNotSeparate", "1;2,3", {"1;2", "3", ""}},
    {"DecimalCommaSplitsANumber", "45,5", {"45", "5", ""}},
};

INSTANTIATE_TEST_SUITE_P(Cases, AnswerFieldTest, testing::ValuesIn(answerFieldCases), ByDescription{});

TEST(AnswerField, FieldNumbersBelowOneOrBeyondTheLineGiveEmptyText) {
  const std::string_view line = "a,b,c";
  for (int number : {0, -1, INT_MIN, 4, INT_MAX}) EXPECT_EQ(answerField(line, number), "") << number;
}

struct MatchesLetterCase {
  const char* description;
  std::string_view line;
  std::string_view letter;
  bool expected;
};

class MatchesLetterTest : public testing::TestWithParam<MatchesLetterCase> {};

TEST_P(MatchesLetterTest, OfFieldOne) {
  const MatchesLetterCase& c = GetParam();
  // The whole first field, after trimming and unquoting, must be the one letter in either case:
  // "yes" fails, and so does "\"y \"" because blanks inside quotes are kept.
  EXPECT_EQ(matchesLetter(answerField(c.line, 1), c.letter), c.expected);
}

const MatchesLetterCase matchesLetterCases[] = {
    {"LowerY", "y", "Y", true},
    {"UpperY", "Y", "Y", true},
    {"BlankBefore", " y", "Y", true},
    {"BlankAfter", "Y ", "Y", true},
    {"BlanksAround", "  y  ", "Y", true},
    {"FurtherFields", "y,n", "Y", true},
    {"Quoted", "\"y\"", "Y", true},
    {"Word", "yes", "Y", false},
    {"QuotedWithBlank", "\"y \"", "Y", false},
    {"TwoWordsInOneField", " y x", "Y", false},
    {"OtherLetter", "N", "Y", false},
    {"EmptyLine", "", "Y", false},
    {"LowerX", "x", "X", true},
    {"YIsNotX", "y", "X", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, MatchesLetterTest, testing::ValuesIn(matchesLetterCases), ByDescription{});

TEST(UpperCaseWord, MapsAsciiAndTheSevenCodePageLettersAndNothingElse) {
  // ä ö ü é ñ å ç, a z, then bytes that must stay: the upper-case forms,
  // the neighbours of a-z, ß (225), NUL, 255.
  const std::string_view text("\x84\x94\x81\x82\xA4\x86\x87"
                              "az"
                              "\x8E\x99\x9A\x90\xA5\x8F\x80"
                              "AZ`{\xE1\0\xFF",
                              23);
  // Both views carry an explicit length of 23 because of the embedded NUL, where a plain C-string
  // constructor would stop.
  const std::string_view expected("\x8E\x99\x9A\x90\xA5\x8F\x80"
                                   "AZ"
                                   "\x8E\x99\x9A\x90\xA5\x8F\x80"
                                   "AZ`{\xE1\0\xFF",
                                   23);
  // The span handed over is exactly text.size() long; the '#' in the extra cell checks that
  // nothing is written past it.
  std::array<char, 24> out{};
  out[23] = '#';  // canary after the end
  upperCaseWord(text, std::span<char>(out.data(), text.size()));
  EXPECT_EQ(std::string_view(out.data(), 23), expected);
  EXPECT_EQ(out[23], '#');
  EXPECT_TRUE(matchesLetter("\x84", "\x8E"));
}

TEST(SameText, NeedsTheSameLengthAndTheSameBytes) {
  // Unlike matchesLetter, there is no case folding or trimming: the lengths and every byte, an
  // embedded NUL included, must agree.
  EXPECT_TRUE(sameText("", ""));
  EXPECT_TRUE(sameText(std::string_view("a\0b", 3), std::string_view("a\0b", 3)));
  EXPECT_FALSE(sameText(std::string_view("a\0b", 3), std::string_view("a\0c", 3)));
  EXPECT_FALSE(sameText("Y", "Y "));
  EXPECT_FALSE(sameText("y", "Y"));
}

}  // namespace
}  // namespace quelmaris
