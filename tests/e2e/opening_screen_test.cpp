// The opening screen and the continue question, run in a pseudo-terminal and
// rendered by libvterm: what the user sees, how the answer is typed and
// edited, and where keys and output go when the standard streams are
// redirected.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>

#include <gtest/gtest.h>

#include "terminal_harness.h"

namespace quelmaris::e2e {
namespace {

using namespace std::chrono_literals;
using e2e::PrintTo;

constexpr std::string_view firstDialogueQuestion = "Input the Latitude of site";

struct Size {
  int columns;
  int rows;
};

void PrintTo(const Size& size, std::ostream* out) { *out << size.columns << "x" << size.rows; }

std::string fixtureName(Size size) {
  return "opening_" + std::to_string(size.columns) + "x" + std::to_string(size.rows) + ".screen";
}

SessionOptions sized(Size size) {
  SessionOptions options;
  options.columns = size.columns;
  options.rows = size.rows;
  return options;
}

// The screen shows the whole opening screen and the cursor waits after the
// question.
bool showsOpeningScreen(const TerminalSession& session, const ScreenFixture& fixture) {
  ExpectedScreen expected = ExpectedScreen::fromFixture(fixture, session.rows(), session.columns());
  return session.screen() == expected.screen && session.cursor() == expected.cursor;
}

::testing::AssertionResult sameScreen(const TerminalSession& session, const ExpectedScreen& expected) {
  if (session.screen() == expected.screen && session.cursor() == expected.cursor)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected cursor " << expected.cursor.row << " " << expected.cursor.column
                                       << "\n"
                                       << joinRows(expected.screen) << "shown " << session.picture();
}

// A session that has drawn the whole opening screen and waits after the
// question; `expected` is that screen, for the keys a test types next.
// Base is ::testing::Test or a ::testing::TestWithParam.
template <class Base = ::testing::Test>
class AtTheQuestion : public Base {
 protected:
  explicit AtTheQuestion(Size size = {80, 24})
      : fixture(loadScreenFixture(fixtureName(size))),
        session(sized(size)),
        expected(ExpectedScreen::fromFixture(fixture, size.rows, size.columns)) {}

  void SetUp() override {
    ASSERT_FALSE(fixture.rows.empty());
    ASSERT_TRUE(session.waitFor([&] { return showsOpeningScreen(session, fixture); })) << session.picture();
  }

  const ScreenFixture fixture;
  TerminalSession session;
  ExpectedScreen expected;
};

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string temporaryPath(const char* stem) {
  std::string path = std::string("/tmp/quelmaris-e2e-") + stem + "-XXXXXX";
  int fd = ::mkstemp(path.data());
  if (fd >= 0) ::close(fd);
  return path;
}

// ---- The opening screen ------------------------------------------------------

class OpeningScreenTest : public AtTheQuestion<::testing::TestWithParam<Size>> {
 protected:
  OpeningScreenTest() : AtTheQuestion(GetParam()) {}
};

TEST_P(OpeningScreenTest, ShowsBannerAndHelpThenWaitsAfterTheQuestion) {
  const Size size = GetParam();
  EXPECT_EQ(joinRows(session.scrollback()), joinRows(expected.scrollback));
  EXPECT_TRUE(session.cursorVisible());
  // Everything on the screen was written or scrolled in by the program.
  for (int row = 0; row < size.rows; ++row)
    for (int column = 0; column < size.columns; ++column)
      ASSERT_EQ(session.colours(row, column), (CellColours{7, 0})) << "cell " << row << " " << column;

  ASSERT_TRUE(session.type("n\r"));
  ASSERT_TRUE(endsWithStatusZero(session));
  expected.type("n\r");
  EXPECT_TRUE(sameScreen(session, expected));
}

INSTANTIATE_TEST_SUITE_P(Sizes, OpeningScreenTest, ::testing::Values(Size{80, 24}, Size{40, 12}),
                         [](const auto& test) {
                           return "Columns" + std::to_string(test.param.columns) + "Rows" +
                                  std::to_string(test.param.rows);
                         });

TEST(OpeningScreen, StartsWhereTheCursorStands) {
  SessionOptions options;
  options.screenBefore = "$ quelmaris\r\n";
  TerminalSession session(options);
  const ScreenFixture fixture = loadScreenFixture(fixtureName({80, 24}));
  ASSERT_TRUE(session.waitFor([&] { return showsOpeningScreen(session, fixture); })) << session.picture();
  // Nothing is cleared: the shell's line is still there, above the banner.
  ExpectedScreen expected = ExpectedScreen::fromFixture(fixture, 24, 80);
  expected.scrollback.insert(expected.scrollback.begin(), "$ quelmaris" + std::string(69, ' '));
  EXPECT_EQ(joinRows(session.scrollback()), joinRows(expected.scrollback));
}

// ---- Answers to the continue question ----------------------------------------

struct AnswerCase {
  std::string description;
  std::string answer;
};

class ContinuingAnswerTest : public AtTheQuestion<::testing::TestWithParam<AnswerCase>> {};

// Field 1 is y or Y: the program hands over to the dialogue, which begins
// with an empty line and then its first question, on the row below the
// answer's empty row.
TEST_P(ContinuingAnswerTest, EchoesTheAnswerAndGoesOnToTheDialogue) {
  const std::string answer = GetParam().answer;
  ASSERT_TRUE(session.type(answer + "\r"));
  // The answer's line and the dialogue's empty line, then its question with
  // the cursor on the row below it.
  ASSERT_TRUE(session.waitFor([&] {
    return session.cursor() == ScreenPosition{23, 0} && session.row(22).rfind(firstDialogueQuestion, 0) == 0;
  })) << session.picture();
  EXPECT_FALSE(session.ended()) << session.picture();
  expected.type(answer + "\r\r");
  EXPECT_EQ(session.row(20), expected.screen[21]) << session.picture();
  EXPECT_EQ(trimRight(session.row(21)), "") << session.picture();
}

INSTANTIATE_TEST_SUITE_P(Answers, ContinuingAnswerTest,
                         ::testing::ValuesIn(std::vector<AnswerCase>{
                             {"LowerCaseY", "y"},
                             {"UpperCaseY", "Y"},
                             {"BlankThenY", " y"},
                             {"YThenBlanks", "Y  "},
                             {"YAndAFurtherField", "Y,foo"},
                         }),
                         [](const auto& test) { return test.param.description; });

class EndingAnswerTest : public AtTheQuestion<::testing::TestWithParam<AnswerCase>> {};

// Any other field 1 ends the program at once, status 0, nothing more printed.
TEST_P(EndingAnswerTest, EndsWithStatusZeroAndPrintsNothingMore) {
  const std::string answer = GetParam().answer;
  ASSERT_TRUE(session.type(answer + "\r"));
  ASSERT_TRUE(endsWithStatusZero(session));
  expected.type(answer + "\r");
  EXPECT_TRUE(sameScreen(session, expected));
}

INSTANTIATE_TEST_SUITE_P(Answers, EndingAnswerTest,
                         ::testing::ValuesIn(std::vector<AnswerCase>{
                             {"Yes", "Yes"},
                             {"N", "N"},
                             {"LowerCaseX", "x"},
                             {"EmptyLine", ""},
                             {"YInQuotesWithABlank", "\"y \""},
                             {"YThenAnotherWord", " y x"},
                         }),
                         [](const auto& test) { return test.param.description; });

// ---- Typing and editing the answer -------------------------------------------

struct EditingCase {
  std::string description;
  Size size;
  std::string keys;  // typed at the question; the answer must not be y
};

class AnswerEditingTest : public AtTheQuestion<::testing::TestWithParam<EditingCase>> {
 protected:
  AnswerEditingTest() : AtTheQuestion(GetParam().size) {}
};

TEST_P(AnswerEditingTest, ScreenFollowsTheGridRules) {
  const EditingCase& test = GetParam();
  // Everything but the final Enter, so that the screen can be seen mid-answer.
  const std::string editing = test.keys.substr(0, test.keys.size() - 1);
  ASSERT_TRUE(session.type(editing));
  expected.type(editing);
  EXPECT_TRUE(session.waitFor([&] { return sameScreen(session, expected); })) << sameScreen(session, expected).message();

  ASSERT_TRUE(session.type("\r"));
  ASSERT_TRUE(endsWithStatusZero(session));
  expected.type("\r");
  EXPECT_TRUE(sameScreen(session, expected));
}

const std::string fullRow40(40, 'a');

INSTANTIATE_TEST_SUITE_P(
    Keys, AnswerEditingTest,
    ::testing::ValuesIn(std::vector<EditingCase>{
        {"DeleteErasesTheLastCharacter", {80, 24}, "nox\x7f\r"},
        {"BackspaceErasesTheLastCharacter", {80, 24}, "nox\b\r"},
        {"EraseEverythingAndRetype", {80, 24}, "abc\x7f\x7f\x7fno\r"},
        {"BackspaceOnAnEmptyAnswerKeepsTheQuestion", {80, 24}, "\x7f\b\x7fn\r"},
        {"AnswerWrapsAtTheRightEdge", {80, 24}, std::string(45, 'n') + "\r"},
        // At 40 columns the question fills the bottom row: the first typed
        // character scrolls the screen and starts a new row.
        {"FirstKeyAfterAFullBottomRow", {40, 12}, "n\r"},
        {"BackspaceToTheStartOfTheRow", {40, 12}, "no\x7f\x7f\x7fn\r"},
        {"BackspaceWithAScrollOwed", {40, 12}, fullRow40 + "\x7f" + "n\r"},
        {"BackspaceOverARowStart", {40, 12}, fullRow40 + "bc\x7f\x7f\x7f" + "d\r"},
        {"AnswerFillingTheRowLeavesAnEmptyRow", {40, 12}, fullRow40 + "\r"},
        {"LongAnswerScrollsTheScreen", {40, 12}, std::string(130, 'n') + "\x7f\x7f\r"},
    }),
    [](const auto& test) { return test.param.description; });

struct IgnoredKeyCase {
  std::string description;
  std::string bytes;
};

class IgnoredKeyTest : public AtTheQuestion<::testing::TestWithParam<IgnoredKeyCase>> {};

// A key without a character, typed between two letters, changes neither the
// screen nor the answer.
TEST_P(IgnoredKeyTest, ChangesNeitherScreenNorAnswer) {
  ASSERT_TRUE(session.type("n"));
  ASSERT_TRUE(session.type(GetParam().bytes));
  ASSERT_TRUE(session.type("o"));
  expected.type("no");
  EXPECT_TRUE(session.waitFor([&] { return sameScreen(session, expected); })) << sameScreen(session, expected).message();
  // Backspace takes away exactly the two letters: nothing else was stored.
  ASSERT_TRUE(session.type("\x7f\x7f\x7f" "x\r"));
  expected.type("\x7f\x7f\x7f" "x\r");
  ASSERT_TRUE(endsWithStatusZero(session));
  EXPECT_TRUE(sameScreen(session, expected));
}

INSTANTIATE_TEST_SUITE_P(Keys, IgnoredKeyTest,
                         ::testing::ValuesIn(std::vector<IgnoredKeyCase>{
                             {"CtrlC", "\x03"},
                             {"CtrlZ", "\x1a"},
                             {"CtrlBackslash", "\x1c"},
                             {"CtrlD", "\x04"},
                             {"Tab", "\t"},
                             {"Nul", std::string(1, '\0')},
                             {"UpArrow", "\x1b[A"},
                             {"LeftArrowApplicationMode", "\x1bOD"},
                             {"CtrlRightArrow", "\x1b[1;5C"},
                             {"Home", "\x1b[H"},
                             {"Delete", "\x1b[3~"},
                             {"PageDown", "\x1b[6~"},
                             {"F1", "\x1bOP"},
                             {"F5", "\x1b[15~"},
                             {"ShiftF12", "\x1b[24;2~"},
                             {"AltX", "\x1bx"},
                             {"AltShiftY", "\x1bY"},
                             {"SeveralKeysInARow", "\x1b[B\x1b[C\t\x03\x1bOQ"},
                             {"EuroSignOutsideTheCodePage", "\xe2\x82\xac"},
                             {"InvalidByte", "\xff"},
                             {"StrayContinuationByte", "\x80"},
                         }),
                         [](const auto& test) { return test.param.description; });

class AnswerEditing : public AtTheQuestion<> {};

// A lone Esc is told from the start of a sequence by the quiet after it; the
// key typed after that pause (once the program, done with the Esc, waits for
// keys with no time limit again) is not taken as part of it.
TEST_F(AnswerEditing, LoneEscapeIsIgnoredAndLosesNoKey) {
  ASSERT_TRUE(session.type("n\x1b"));
  ASSERT_TRUE(session.waitForKeyWait()) << "the program never stopped waiting for the rest of a sequence\n"
                                        << session.picture();
  ASSERT_TRUE(session.type("o"));
  expected.type("no");
  EXPECT_TRUE(session.waitFor([&] { return sameScreen(session, expected); })) << sameScreen(session, expected).message();
  ASSERT_TRUE(session.type("\r"));
  ASSERT_TRUE(session.waitExit());
}

// The tests take waitForKeyWait as the sign that the program is done with
// every key typed and has drawn all it will. Straight after it, with no wait
// for the screen, a paste of 3000 keys ending in an Esc shows whole: every
// key was read, the Esc's quiet time had passed and the echo was drawn.
TEST_F(AnswerEditing, WaitForAKeyComesOnlyOnceEveryKeyTypedIsEchoed) {
  const std::string paste(3000, 'n');
  ASSERT_TRUE(session.type(paste + "\x1b"));
  ASSERT_TRUE(session.waitForKeyWait()) << session.picture();
  expected.type(paste);
  EXPECT_TRUE(sameScreen(session, expected));
  ASSERT_TRUE(session.type("\r"));
  ASSERT_TRUE(endsWithStatusZero(session));
}

// A letter of the code page typed in UTF-8 is one character: echoed as
// itself and erased by one Backspace.
TEST_F(AnswerEditing, CodePageLetterIsOneCharacter) {
  const int row = session.cursor().row;
  const int column = static_cast<int>(continueQuestion.size());
  ASSERT_TRUE(session.type("n\xc3\xa9\xc3\xb1"));  // n, e acute, n tilde
  EXPECT_TRUE(session.waitFor([&] {
    return trimRight(session.row(row)) == std::string(continueQuestion) + "n\xc3\xa9\xc3\xb1" &&
           session.cursor() == ScreenPosition{row, column + 3};
  })) << session.picture();
  ASSERT_TRUE(session.type("\x7f"));
  EXPECT_TRUE(session.waitFor([&] {
    return trimRight(session.row(row)) == std::string(continueQuestion) + "n\xc3\xa9" &&
           session.cursor() == ScreenPosition{row, column + 2};
  })) << session.picture();
  ASSERT_TRUE(session.type("\x7f\x7f" "x\r"));
  auto exit = session.waitExit();
  ASSERT_TRUE(exit);
  EXPECT_EQ(trimRight(session.row(row - 1)), std::string(continueQuestion) + "x") << session.picture();
}

// ---- Type-ahead ----------------------------------------------------------------

// Keys typed before the question is shown are the answer, in order: those
// that arrive while the program waits for the terminal's cursor report, and
// those typed while the opening screen is being printed.
TEST(TypeAhead, KeysTypedBeforeTheCursorReportAreTheAnswer) {
  SessionOptions options;
  options.cursorReports = CursorReports::held;
  TerminalSession session(options);
  ASSERT_TRUE(session.waitForCursorRequests(1)) << "the program never asked where the cursor is";
  ASSERT_TRUE(session.waitForModes([](const TerminalModes& modes) { return modes.raw(); }));
  ASSERT_TRUE(session.type("ab\x7fn\r"));
  session.releaseCursorReports();
  ASSERT_TRUE(endsWithStatusZero(session));
  ExpectedScreen expected = ExpectedScreen::fromFixture(loadScreenFixture(fixtureName({80, 24})), 24, 80);
  expected.type("ab\x7fn\r");
  EXPECT_TRUE(sameScreen(session, expected));
}

TEST(TypeAhead, KeysTypedWhileTheScreenIsPrintedAreTheAnswer) {
  TerminalSession session(sized({40, 12}));
  ASSERT_TRUE(session.waitForModes([](const TerminalModes& modes) { return modes.raw(); }));
  ASSERT_TRUE(session.waitFor([&] { return !session.output().empty(); }));
  ASSERT_TRUE(session.type("xyz\x7f\x7f\x7fno\r"));
  ASSERT_TRUE(endsWithStatusZero(session));
  ExpectedScreen expected = ExpectedScreen::fromFixture(loadScreenFixture(fixtureName({40, 12})), 12, 40);
  expected.type("xyz\x7f\x7f\x7fno\r");
  EXPECT_TRUE(sameScreen(session, expected));
}

// ---- Redirected standard streams ---------------------------------------------

struct RedirectCase {
  std::string description;
  StandardInput input;
  bool outputToFile;
  bool errorsToFile;
};

class RedirectedStreamsTest : public ::testing::TestWithParam<RedirectCase> {};

// Answers come from the terminal whatever standard input is, and the screen
// goes to the terminal whatever standard output and error are.
TEST_P(RedirectedStreamsTest, TerminalStillShowsAndAnswers) {
  const RedirectCase& test = GetParam();
  SessionOptions options;
  options.standardInput = test.input;
  std::string inputPath, outputPath, errorPath;
  if (test.input == StandardInput::file) {
    inputPath = temporaryPath("input");
    std::ofstream(inputPath) << "y\nYes\n";
    options.standardInputFile = inputPath;
  }
  if (test.outputToFile) options.standardOutputFile = outputPath = temporaryPath("output");
  if (test.errorsToFile) options.standardErrorFile = errorPath = temporaryPath("errors");

  const ScreenFixture fixture = loadScreenFixture(fixtureName({80, 24}));
  {
    TerminalSession session(options);
    ASSERT_TRUE(session.waitFor([&] { return showsOpeningScreen(session, fixture); })) << session.picture();
    // Nothing is taken from standard input: the program waits for a key
    // with the screen as it was.
    ASSERT_TRUE(session.waitForKeyWait()) << "the program does not wait for a key\n" << session.picture();
    ExpectedScreen expected = ExpectedScreen::fromFixture(fixture, 24, 80);
    EXPECT_TRUE(sameScreen(session, expected));
    ASSERT_TRUE(session.type("n\r"));
    ASSERT_TRUE(endsWithStatusZero(session));
    expected.type("n\r");
    EXPECT_TRUE(sameScreen(session, expected));
  }
  if (!outputPath.empty()) {
    EXPECT_EQ(readFile(outputPath), "");
  }
  if (!errorPath.empty()) {
    EXPECT_EQ(readFile(errorPath), "");
  }
  for (const std::string& path : {inputPath, outputPath, errorPath})
    if (!path.empty()) ::unlink(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Streams, RedirectedStreamsTest,
                         ::testing::ValuesIn(std::vector<RedirectCase>{
                             {"InputFromAFile", StandardInput::file, false, false},
                             {"InputFromDevNull", StandardInput::devNull, false, false},
                             {"OutputToAFile", StandardInput::terminal, true, false},
                             {"OutputAndErrorsToFiles", StandardInput::terminal, true, true},
                             {"AllThreeRedirected", StandardInput::devNull, true, true},
                         }),
                         [](const auto& test) { return test.param.description; });

// Without any terminal the program says so in one line and fails, with a
// status that is not the one kept for missing working storage.
TEST(NoTerminal, OneLineOnStandardErrorAndAFailureStatus) {
  SessionOptions options;
  options.noTerminal = true;
  TerminalSession session(options);
  auto exit = session.waitExit();
  ASSERT_TRUE(exit) << "the program did not end without a terminal";
  ASSERT_TRUE(exit->exited()) << exit->describe() << "\n" << session.pipedErrors();
  EXPECT_NE(exit->exitCode(), 0);
  EXPECT_NE(exit->exitCode(), 255);
  EXPECT_EQ(session.pipedOutput(), "");
  const std::string& errors = session.pipedErrors();
  ASSERT_GT(errors.size(), 1u);
  EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
}

}  // namespace
}  // namespace quelmaris::e2e
