// Faults around the terminal: signals, stop and continue, resizes, a
// terminal that never answers or goes away, odd sizes and floods of keys.
// Each session ends with the terminal's modes compared with what they were
// before the program started.
#include <signal.h>

#include <ostream>

#include <gtest/gtest.h>

#include "terminal_harness.h"

namespace quelmaris::e2e {
namespace {

using namespace std::chrono_literals;
using e2e::PrintTo;

// Starting modes no program would guess: software flow control off, BS as
// the erase character, control characters echoed as themselves. A program
// that "restores" some usual set of modes instead of the saved ones differs.
void unusualModes(termios& modes) {
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
  modes.c_cc[VERASE] = 8;
}

// The cursor waits right after the question, on the question's row.
bool atQuestion(const TerminalSession& session) {
  ScreenPosition at = session.cursor();
  return trimRight(session.row(at.row)) == trimRight(continueQuestion) &&
         at.column == static_cast<int>(continueQuestion.size());
}

// The cursor waits after the question and the typed text, on one row.
bool echoed(const TerminalSession& session, const std::string& typed) {
  ScreenPosition at = session.cursor();
  return trimRight(session.row(at.row)) == trimRight(std::string(continueQuestion) + typed) &&
         at.column == static_cast<int>(continueQuestion.size() + typed.size());
}

// The row above the cursor holds the question and the echoed answer, and the
// cursor stands at the start of the row below: the answer was taken.
::testing::AssertionResult answered(const TerminalSession& session, const std::string& echo) {
  ScreenPosition at = session.cursor();
  if (at.row > 0 && at.column == 0 &&
      trimRight(session.row(at.row - 1)) == trimRight(std::string(continueQuestion) + echo))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "answer \"" << echo << "\" not shown as taken\n" << session.picture();
}

::testing::AssertionResult modesGivenBack(const TerminalSession& session) {
  TerminalModes now = session.modes();
  if (now == session.modesBefore()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "modes before " << session.modesBefore().describe() << "\nmodes after  "
                                       << now.describe();
}

// After the program has ended: the cursor shows, the pen is the terminal's
// own, and text written at the right edge wraps again.
void expectTerminalSettingsGivenBack(TerminalSession& session) {
  EXPECT_TRUE(session.cursorVisible());
  EXPECT_EQ(session.penColours(), (CellColours{-1, -1}));
  const int columns = session.columns();
  session.showOnTerminal("\r\n" + std::string(static_cast<std::size_t>(columns) + 5, 'z'));
  const int row = session.cursor().row;
  EXPECT_EQ(session.row(row).substr(0, 6), "zzzzz ") << "autowrap is still off\n" << session.picture();
  EXPECT_EQ(session.row(row - 1), std::string(static_cast<std::size_t>(columns), 'z')) << session.picture();
}

SessionOptions withUnusualModes(SessionOptions options = {}) {
  options.adjustModes = unusualModes;
  return options;
}

// ---- Every way to end gives the terminal back ----------------------------------

struct EndCase {
  std::string description;
  CursorReports cursorReports;
  std::string keys;  // typed at the question before the signal
  int signal;        // 0: Enter ends the answer instead
};

class EndingGivesTerminalBackTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndingGivesTerminalBackTest, ModesAndSettingsAsBefore) {
  const EndCase& test = GetParam();
  SessionOptions options = withUnusualModes();
  options.cursorReports = test.cursorReports;
  TerminalSession session(options);
  ASSERT_TRUE(session.waitForModes([](const TerminalModes& modes) { return modes.raw(); }))
      << "raw mode never set: " << session.modes().describe();
  if (test.cursorReports == CursorReports::held) {
    ASSERT_TRUE(session.waitForCursorRequests(1));
  } else {
    ASSERT_TRUE(session.waitFor([&] { return atQuestion(session); })) << session.picture();
    ASSERT_TRUE(session.type(test.keys));
    ASSERT_TRUE(session.waitFor([&] { return echoed(session, test.keys); })) << session.picture();
  }

  ASSERT_TRUE(test.signal != 0 ? session.sendSignal(test.signal) : session.type("\r"));
  auto exit = session.waitExit();
  ASSERT_TRUE(exit) << "the program did not end\n" << session.picture();
  if (test.signal != 0) {
    EXPECT_TRUE(exit->killedBy(test.signal)) << exit->describe();
  } else {
    EXPECT_EQ(exit->status, 0) << exit->describe();
  }
  EXPECT_TRUE(modesGivenBack(session));
  expectTerminalSettingsGivenBack(session);
}

INSTANTIATE_TEST_SUITE_P(Ends, EndingGivesTerminalBackTest,
                         ::testing::ValuesIn(std::vector<EndCase>{
                             {"AnswerN", CursorReports::answer, "n", 0},
                             {"HangupMidAnswer", CursorReports::answer, "ab", SIGHUP},
                             {"TerminateMidAnswer", CursorReports::answer, "ab", SIGTERM},
                             {"HangupWhileWaitingForTheCursorReport", CursorReports::held, "", SIGHUP},
                             {"TerminateWhileWaitingForTheCursorReport", CursorReports::held, "", SIGTERM},
                         }),
                         [](const auto& test) { return test.param.description; });

// Every catchable signal whose default action ends the process gives the
// terminal back and then ends the program by that same signal: sent with
// kill, it is not returned from. The faults the program could raise itself
// (SEGV, BUS, FPE, ILL, ABRT) take the same road.
struct EndingSignalCase {
  std::string description;
  int signal;
};

std::vector<EndingSignalCase> endingSignalCases() {
  std::vector<EndingSignalCase> cases = {
      {"Quit", SIGQUIT},       {"User1", SIGUSR1},       {"User2", SIGUSR2},
      {"Alarm", SIGALRM},      {"VirtualAlarm", SIGVTALRM}, {"Profiling", SIGPROF},
      {"Abort", SIGABRT},      {"Segmentation", SIGSEGV}, {"Bus", SIGBUS},
      {"FloatingPoint", SIGFPE}, {"Illegal", SIGILL},     {"Trap", SIGTRAP},
      {"BadSystemCall", SIGSYS}, {"CpuLimit", SIGXCPU},   {"FileSizeLimit", SIGXFSZ},
      {"InputOutput", SIGIO},  {"Power", SIGPWR},         {"StackFault", SIGSTKFLT},
  };
  cases.push_back({"FirstRealTime", SIGRTMIN});
  cases.push_back({"LastRealTime", SIGRTMAX});
  return cases;
}

class EndingSignalTest : public ::testing::TestWithParam<EndingSignalCase> {};

TEST_P(EndingSignalTest, GivesTheTerminalBackAndEndsByThatSignal) {
  TerminalSession session(withUnusualModes());
  ASSERT_TRUE(session.waitFor([&] { return atQuestion(session); })) << session.picture();
  ASSERT_TRUE(session.type("ab"));
  ASSERT_TRUE(session.waitFor([&] { return echoed(session, "ab"); })) << session.picture();
  ASSERT_TRUE(session.sendSignal(GetParam().signal));
  auto exit = session.waitExit();
  ASSERT_TRUE(exit) << "the program did not end\n" << session.picture();
  EXPECT_TRUE(exit->killedBy(GetParam().signal)) << exit->describe();
  EXPECT_TRUE(modesGivenBack(session));
  expectTerminalSettingsGivenBack(session);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalTest, ::testing::ValuesIn(endingSignalCases()),
                         [](const auto& test) { return test.param.description; });

// A fault of the program's own that leaves no stack to run on: the handler
// runs on the alternate stack, gives the terminal back, and the process ends
// by SIGSEGV. The stand-in takes the terminal as the program does (raw mode,
// autowrap off, its colours, the cursor hidden) and recurses without bound.
TEST(Signals, StackOverflowGivesTheTerminalBack) {
  SessionOptions options = withUnusualModes();
  options.program = QUELMARIS_STACK_OVERFLOW;
  TerminalSession session(options);
  ASSERT_TRUE(session.waitForText("overflowing on the next key")) << session.picture();
  ASSERT_TRUE(session.modes().raw()) << session.modes().describe();
  ASSERT_FALSE(session.cursorVisible());
  ASSERT_NE(session.penColours(), (CellColours{-1, -1}));
  ASSERT_TRUE(session.type("x"));
  auto exit = session.waitExit(20s);
  ASSERT_TRUE(exit) << "the stand-in did not end\n" << session.picture();
  EXPECT_TRUE(exit->killedBy(SIGSEGV)) << exit->describe();
  EXPECT_TRUE(modesGivenBack(session));
  expectTerminalSettingsGivenBack(session);
}

// Ended while another process group owns the terminal (the program is in
// the background): the restore is not stopped by SIGTTOU, the program ends
// at once by the signal, and the modes are given back.
struct BackgroundEndCase {
  std::string description;
  int signal;
};

class EndedFromTheBackgroundTest : public ::testing::TestWithParam<BackgroundEndCase> {};

TEST_P(EndedFromTheBackgroundTest, EndsWithinTwoSecondsWithItsModesGivenBack) {
  TerminalSession session(withUnusualModes());
  ASSERT_TRUE(session.waitFor([&] { return atQuestion(session); })) << session.picture();
  ASSERT_TRUE(session.type("ab"));
  ASSERT_TRUE(session.waitFor([&] { return echoed(session, "ab"); })) << session.picture();
  ASSERT_TRUE(session.moveProgramToBackground());
  ASSERT_TRUE(session.sendSignal(GetParam().signal));
  auto exit = session.waitExit(2000ms);
  ASSERT_TRUE(exit) << "the program did not end within two seconds";
  EXPECT_TRUE(exit->killedBy(GetParam().signal)) << exit->describe();
  EXPECT_TRUE(modesGivenBack(session));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedFromTheBackgroundTest,
                         ::testing::ValuesIn(std::vector<BackgroundEndCase>{
                             {"Terminate", SIGTERM},
                             {"Hangup", SIGHUP},
                         }),
                         [](const auto& test) { return test.param.description; });

// Continued in the background (bg), the program leaves the terminal's modes
// alone; brought back to the foreground (fg), it takes raw mode again, draws
// its screen, and the answer goes on.
TEST(Signals, ContinuedInTheBackgroundLeavesTheModesUntilBroughtBack) {
  TerminalSession session(withUnusualModes());
  ASSERT_TRUE(session.waitFor([&] { return atQuestion(session); })) << session.picture();
  ASSERT_TRUE(session.type("n"));
  ASSERT_TRUE(session.waitFor([&] { return echoed(session, "n"); })) << session.picture();
  const std::vector<std::string> before = session.screen();

  ASSERT_TRUE(session.sendSignal(SIGTSTP));
  ASSERT_TRUE(session.waitStopped());
  ASSERT_TRUE(session.moveProgramToBackground());
  ASSERT_TRUE(session.sendSignal(SIGCONT));  // bg
  // Continued, it waits for a key again without touching the modes.
  EXPECT_TRUE(session.waitForKeyWait()) << "the program does not wait for a key in the background\n"
                                        << session.picture();
  EXPECT_FALSE(session.ended());
  EXPECT_TRUE(session.modes() == session.modesBefore()) << session.modes().describe();

  ASSERT_TRUE(session.moveProgramToForeground());  // fg
  ASSERT_TRUE(session.sendSignal(SIGCONT));
  ASSERT_TRUE(session.waitForModes([](const TerminalModes& modes) { return modes.raw(); }))
      << "raw mode not taken again: " << session.modes().describe();
  EXPECT_TRUE(session.waitFor([&] { return session.screen() == before && echoed(session, "n"); }))
      << session.picture();
  ASSERT_TRUE(session.type("o\r"));
  ASSERT_TRUE(endsWithStatusZero(session));
  EXPECT_TRUE(answered(session, "no"));
  EXPECT_TRUE(modesGivenBack(session));
}

// An interrupt sent with kill is ignored: the answer goes on where it was.
TEST(Signals, InterruptSentByKillIsIgnored) {
  TerminalSession session(withUnusualModes());
  ASSERT_TRUE(session.waitFor([&] { return atQuestion(session); })) << session.picture();
  ASSERT_TRUE(session.type("n"));
  ASSERT_TRUE(session.waitFor([&] { return echoed(session, "n"); })) << session.picture();
  ASSERT_TRUE(session.sendSignal(SIGINT));
  ASSERT_TRUE(session.waitForKeyWait()) << session.picture();
  ASSERT_FALSE(session.ended()) << session.waitExit()->describe();
  EXPECT_TRUE(session.modes().raw());
  ASSERT_TRUE(session.type("o\r"));
  ASSERT_TRUE(endsWithStatusZero(session));
  EXPECT_TRUE(answered(session, "no"));
  EXPECT_TRUE(modesGivenBack(session));
}

// Stopped, the program gives the terminal back; continued, it takes raw mode
// again and draws its screen again over what the shell wrote meanwhile: the
// question and the answer typed so far come back, the cursor after them.
TEST(Signals, StopGivesTheTerminalBackAndContinueDrawsTheScreenAgain) {
  TerminalSession session(withUnusualModes());
  ASSERT_TRUE(session.waitFor([&] { return atQuestion(session); })) << session.picture();
  ASSERT_TRUE(session.type("n"));
  ASSERT_TRUE(session.waitFor([&] { return echoed(session, "n"); })) << session.picture();
  const std::vector<std::string> before = session.screen();

  ASSERT_TRUE(session.sendSignal(SIGTSTP));
  ASSERT_TRUE(session.waitStopped()) << "the program did not stop";
  EXPECT_TRUE(session.waitForModes([&](const TerminalModes& modes) { return modes == session.modesBefore(); }))
      << modesGivenBack(session).message();
  EXPECT_TRUE(session.cursorVisible());

  session.showOnTerminal("\x1b[2J\x1b[H[1]+  Stopped                 quelmaris\r\n$ fg\r\nquelmaris\r\n");
  ASSERT_TRUE(session.sendSignal(SIGCONT));
  ASSERT_TRUE(session.waitForModes([](const TerminalModes& modes) { return modes.raw(); }))
      << "raw mode not taken again: " << session.modes().describe();
  EXPECT_TRUE(session.waitFor([&] { return session.screen() == before && echoed(session, "n"); }))
      << "the screen was not drawn again\n"
      << session.picture();

  ASSERT_TRUE(session.type("o\r"));
  ASSERT_TRUE(endsWithStatusZero(session));
  EXPECT_TRUE(answered(session, "no"));
  EXPECT_TRUE(modesGivenBack(session));
}

// ---- Window size changes ---------------------------------------------------------

struct ResizeCase {
  std::string description;
  int rows;
  int columns;
};

class ResizeWhileTypingTest : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(ResizeWhileTypingTest, AnswerGoesOnAtTheCursor) {
  const ResizeCase& test = GetParam();
  TerminalSession session(withUnusualModes());
  ASSERT_TRUE(session.waitFor([&] { return atQuestion(session); })) << session.picture();
  ASSERT_TRUE(session.type("ab"));
  ASSERT_TRUE(session.waitFor([&] { return echoed(session, "ab"); })) << session.picture();

  session.resize(test.rows, test.columns);
  // The keys come after the resize has been dealt with.
  ASSERT_TRUE(session.waitForKeyWait()) << "the program does not wait for a key after the resize\n"
                                        << session.picture();
  ASSERT_TRUE(session.type("\x7f" "c\r"));
  ASSERT_TRUE(endsWithStatusZero(session));
  EXPECT_TRUE(answered(session, "ac"));
  EXPECT_TRUE(modesGivenBack(session));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizeWhileTypingTest,
                         ::testing::ValuesIn(std::vector<ResizeCase>{
                             {"NarrowerAndShorter", 20, 60},
                             {"WiderAndTaller", 30, 100},
                             {"NarrowerOnly", 24, 50},
                         }),
                         [](const auto& test) { return test.param.description; });

// The answer as the screen shows it: every cell from the end of the last
// question on the screen (scroll-back included) up to the cursor, with the
// blanks between question and answer left out. The typed answers hold no
// blanks, so this is exactly the line when screen and answer are in step.
::testing::AssertionResult answerShownAs(const TerminalSession& session, const std::string& line) {
  std::vector<std::string> all = session.scrollback();
  const std::vector<std::string> screen = session.screen();
  all.insert(all.end(), screen.begin(), screen.end());
  const std::size_t cursorRow = session.scrollback().size() + static_cast<std::size_t>(session.cursor().row);
  // The question as far as it fits in a row: a narrower window cuts it.
  const std::string_view question = continueQuestion.substr(0, static_cast<std::size_t>(session.columns()));
  std::size_t questionRow = all.size();
  for (std::size_t row = 0; row <= cursorRow && row < all.size(); ++row)
    if (all[row].rfind(question, 0) == 0) questionRow = row;
  if (questionRow == all.size())
    return ::testing::AssertionFailure() << "no question on the screen\n" << session.picture();
  std::string shown;
  for (std::size_t row = questionRow; row < cursorRow; ++row) shown += all[row];
  shown += all[cursorRow].substr(0, static_cast<std::size_t>(session.cursor().column));
  shown.erase(0, std::min(shown.size(), question.size()));
  shown.erase(0, std::min(shown.size(), shown.find_first_not_of(' ')));
  if (shown == line) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the screen shows \"" << shown << "\" for the line \"" << line << "\"\n"
                                       << session.picture();
}

struct ResizeMidAnswerCase {
  std::string description;
  int columns, rows;          // at start
  std::string typedBefore;
  int newColumns, newRows;    // the resize
  int backspaces;
  std::string typedAfter;
  std::string line;           // what the reader returns
};

class ResizeMidAnswerTest : public ::testing::TestWithParam<ResizeMidAnswerCase> {};

// After a resize the answer is laid out again in the new width, so that
// Backspace and new keys act where the answer stands on the screen.
TEST_P(ResizeMidAnswerTest, ScreenAndAnswerStayInStep) {
  const ResizeMidAnswerCase& test = GetParam();
  SessionOptions options = withUnusualModes();
  options.columns = test.columns;
  options.rows = test.rows;
  TerminalSession session(options);
  ASSERT_TRUE(session.waitFor([&] { return atQuestion(session) || session.cursor().column == 0; }));
  ASSERT_TRUE(session.waitForText(trimRight(continueQuestion))) << session.picture();
  ASSERT_TRUE(session.type(test.typedBefore));
  ASSERT_TRUE(session.waitFor([&] { return answerShownAs(session, test.typedBefore); }))
      << answerShownAs(session, test.typedBefore).message();
  session.resize(test.newRows, test.newColumns);
  ASSERT_TRUE(session.waitFor([&] { return answerShownAs(session, test.typedBefore); }))
      << "after the resize: " << answerShownAs(session, test.typedBefore).message();
  ASSERT_TRUE(session.type(std::string(static_cast<std::size_t>(test.backspaces), '\x7f') + test.typedAfter));
  EXPECT_TRUE(session.waitFor([&] { return answerShownAs(session, test.line); }))
      << answerShownAs(session, test.line).message();
  ASSERT_TRUE(session.type("\r"));
  ASSERT_TRUE(endsWithStatusZero(session));
  EXPECT_TRUE(modesGivenBack(session));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ResizeMidAnswerTest,
    ::testing::ValuesIn(std::vector<ResizeMidAnswerCase>{
        {"Widened", 40, 12, std::string(50, '7'), 80, 24, 12, "AB", std::string(38, '7') + "AB"},
        {"WidenedFar", 40, 12, std::string(50, '7'), 200, 24, 12, "AB", std::string(38, '7') + "AB"},
        {"Narrowed", 80, 24, std::string(100, '5'), 30, 10, 45, "XY", std::string(55, '5') + "XY"},
        {"NarrowedBelowTheQuestion", 80, 24, "12345", 20, 6, 2, "67", "12367"},
        {"Shortened", 80, 24, std::string(100, '4'), 80, 8, 3, "Z", std::string(97, '4') + "Z"},
        {"EmptyAnswer", 80, 24, "", 40, 12, 1, "Q", "Q"},
    }),
    [](const auto& test) { return test.param.description; });

// Resized while the opening screen prints: the answer typed then is in step.
TEST(Resize, WhileTheOpeningScreenIsPrintedTheAnswerIsInStep) {
  TerminalSession session(withUnusualModes());
  ASSERT_TRUE(session.waitFor([&] { return session.output().size() > 200; }));
  session.resize(12, 40);
  ASSERT_TRUE(session.waitForText(trimRight(continueQuestion).substr(0, 30))) << session.picture();
  ASSERT_TRUE(session.type(std::string(60, '8') + "\x7f\x7f" + "C"));
  EXPECT_TRUE(session.waitFor([&] { return answerShownAs(session, std::string(58, '8') + "C"); }))
      << answerShownAs(session, std::string(58, '8') + "C").message();
  ASSERT_TRUE(session.type("\r"));
  ASSERT_TRUE(endsWithStatusZero(session));
}

TEST(Resize, WhileTheOpeningScreenIsPrinted) {
  TerminalSession session(withUnusualModes());
  ASSERT_TRUE(session.waitFor([&] { return session.output().size() > 200; }));
  session.resize(30, 100);
  ASSERT_TRUE(session.waitFor([&] { return atQuestion(session); })) << session.picture();
  ASSERT_TRUE(session.type("n\r"));
  ASSERT_TRUE(endsWithStatusZero(session));
  EXPECT_TRUE(answered(session, "n"));
  EXPECT_TRUE(modesGivenBack(session));
}

// ---- The cursor-position report --------------------------------------------------

struct UnansweredCase {
  std::string description;
  bool typeWhileWaiting;
};

class UnansweredCursorRequestTest : public ::testing::TestWithParam<UnansweredCase> {};

// The program waits only so long for the report and then starts anyway;
// keys typed meanwhile are kept for the answer.
TEST_P(UnansweredCursorRequestTest, ProgramStartsAfterItsTimeLimit) {
  SessionOptions options = withUnusualModes();
  options.cursorReports = CursorReports::never;
  TerminalSession session(options);
  if (GetParam().typeWhileWaiting) {
    ASSERT_TRUE(session.waitForCursorRequests(1));
    ASSERT_TRUE(session.waitForModes([](const TerminalModes& modes) { return modes.raw(); }));
    ASSERT_TRUE(session.type("n\r"));
  } else {
    ASSERT_TRUE(session.waitFor([&] { return atQuestion(session); }, 10000ms)) << session.picture();
    ASSERT_TRUE(session.type("n\r"));
  }
  ASSERT_TRUE(endsWithStatusZero(session, 10000ms));
  EXPECT_TRUE(answered(session, "n"));
  EXPECT_TRUE(modesGivenBack(session));
}

INSTANTIATE_TEST_SUITE_P(Keys, UnansweredCursorRequestTest,
                         ::testing::ValuesIn(std::vector<UnansweredCase>{
                             {"KeysAfterTheQuestion", false},
                             {"KeysTypedWhileItWaits", true},
                         }),
                         [](const auto& test) { return test.param.description; });

// A report that comes after the program stopped waiting for it is swallowed
// like any other sequence: it shows nothing and is not part of the answer.
TEST(CursorReport, LateReportIsSwallowed) {
  SessionOptions options;
  options.cursorReports = CursorReports::held;
  TerminalSession session(options);
  ASSERT_TRUE(session.waitForCursorRequests(1));
  ASSERT_TRUE(session.waitFor([&] { return atQuestion(session); }, 10000ms)) << session.picture();
  const std::vector<std::string> before = session.screen();
  session.releaseCursorReports();
  ASSERT_TRUE(session.waitForKeyWait()) << "the late report was not read\n" << session.picture();
  EXPECT_EQ(joinRows(session.screen()), joinRows(before));
  EXPECT_TRUE(atQuestion(session)) << session.picture();
  ASSERT_TRUE(session.type("n\r"));
  ASSERT_TRUE(endsWithStatusZero(session));
  EXPECT_TRUE(answered(session, "n"));
}

// ---- The terminal goes away --------------------------------------------------------

struct CloseCase {
  std::string description;
  OnHangup onHangup;
  bool whileWaitingForTheReport;
};

class TerminalClosesTest : public ::testing::TestWithParam<CloseCase> {};

// Closing the window ends the program quickly, whether or not a hangup
// signal reaches it; it must not keep reading a terminal that is gone.
TEST_P(TerminalClosesTest, ProgramEndsQuickly) {
  const CloseCase& test = GetParam();
  SessionOptions options;
  options.onHangup = test.onHangup;
  if (test.whileWaitingForTheReport) options.cursorReports = CursorReports::never;
  TerminalSession session(options);
  if (test.whileWaitingForTheReport) {
    ASSERT_TRUE(session.waitForCursorRequests(1));
  } else {
    ASSERT_TRUE(session.waitFor([&] { return atQuestion(session); })) << session.picture();
    ASSERT_TRUE(session.type("ab"));
    ASSERT_TRUE(session.waitFor([&] { return echoed(session, "ab"); })) << session.picture();
  }
  session.closeTerminal();
  auto exit = session.waitExit(2000ms);
  ASSERT_TRUE(exit) << "the program is still running two seconds after its terminal closed";
  EXPECT_TRUE(exit->exited() || exit->killedBy(SIGHUP)) << exit->describe();
}

INSTANTIATE_TEST_SUITE_P(Hangups, TerminalClosesTest,
                         ::testing::ValuesIn(std::vector<CloseCase>{
                             {"HangupSignalPassedOn", OnHangup::forward, false},
                             {"NoSignalOnlyTheTerminalGone", OnHangup::ignore, false},
                             {"HangupWhileWaitingForTheReport", OnHangup::forward, true},
                             {"TerminalGoneWhileWaitingForTheReport", OnHangup::ignore, true},
                         }),
                         [](const auto& test) { return test.param.description; });

// ---- Odd sizes ----------------------------------------------------------------------

struct SizeCase {
  std::string description;
  int columns;
  int rows;
  // The rows up to the cursor's row, the oldest first, with trailing blanks
  // removed (earlier rows may be in the scroll-back), once "n" is typed and
  // again after Enter.
  std::vector<std::string> rowsAfterN;
  ScreenPosition cursorAfterN;
  std::vector<std::string> rowsAfterEnter;
  ScreenPosition cursorAfterEnter;
};

std::vector<std::string> rowsUpToCursor(const TerminalSession& session, std::size_t count) {
  std::vector<std::string> all = session.scrollback();
  const std::vector<std::string> screen = session.screen();
  all.insert(all.end(), screen.begin(), screen.begin() + session.cursor().row + 1);
  if (all.size() > count) all.erase(all.begin(), all.end() - static_cast<std::ptrdiff_t>(count));
  for (std::string& row : all) row = trimRight(row);
  return all;
}

class OddSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(OddSizeTest, StartsAndEndsCleanly) {
  const SizeCase& test = GetParam();
  SessionOptions options = withUnusualModes();
  options.rows = test.rows;
  options.columns = test.columns;
  TerminalSession session(options);
  // Typed ahead, once raw mode is on, so that the terminal does not echo it.
  ASSERT_TRUE(session.waitForModes([](const TerminalModes& modes) { return modes.raw(); }));
  ASSERT_TRUE(session.type("n"));
  EXPECT_TRUE(session.waitFor([&] {
    return session.cursor() == test.cursorAfterN && rowsUpToCursor(session, test.rowsAfterN.size()) == test.rowsAfterN;
  })) << joinRows(rowsUpToCursor(session, test.rowsAfterN.size()))
      << session.picture();
  ASSERT_TRUE(session.type("\r"));
  ASSERT_TRUE(endsWithStatusZero(session));
  EXPECT_EQ(session.cursor(), test.cursorAfterEnter) << session.picture();
  EXPECT_EQ(joinRows(rowsUpToCursor(session, test.rowsAfterEnter.size())), joinRows(test.rowsAfterEnter));
  EXPECT_TRUE(modesGivenBack(session));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, OddSizeTest,
    ::testing::ValuesIn(std::vector<SizeCase>{
        // One cell: the question's last blank fills the only row and owes a
        // scroll, so "n" scrolls first and fills the row in turn; Enter pays
        // that scroll and its own. libvterm keeps no scroll-back for a screen
        // of one row, so only the screen itself is seen.
        {"OneColumnOneRow", 1, 1, {"n"}, {0, 0}, {""}, {0, 0}},
        {"TwoColumnsThreeRows", 2, 3, {" o", "r", "N)", "?", "n"}, {2, 1}, {"N)", "?", "n", ""}, {2, 0}},
        {"ThreeHundredColumnsHundredRows",
         300,
         100,
         {"", std::string(continueQuestion) + "n"},
         {57, static_cast<int>(continueQuestion.size()) + 1},
         {"", std::string(continueQuestion) + "n", ""},
         {58, 0}},
    }),
    [](const auto& test) { return test.param.description; });

// ---- Floods of keys ---------------------------------------------------------------------

// A paste far longer than an answer can hold: the first 10000 characters are
// kept and echoed, the rest dropped, and Enter still ends the line.
TEST(Paste, KeptToTheAnswerCapacity) {
  TerminalSession session;
  ASSERT_TRUE(session.waitFor([&] { return atQuestion(session); })) << session.picture();
  ASSERT_TRUE(session.type(std::string(12000, 'a') + "\r", 20000ms)) << session.picture();
  ASSERT_TRUE(endsWithStatusZero(session));

  std::vector<std::string> all = session.scrollback();
  const std::vector<std::string> screen = session.screen();
  all.insert(all.end(), screen.begin(), screen.end());
  std::size_t start = all.size();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].rfind(continueQuestion, 0) == 0) start = i;
  ASSERT_LT(start, all.size()) << "the question is not on the screen";
  std::size_t echoed = 0;
  for (std::size_t i = start; i < all.size(); ++i)
    for (std::size_t column = i == start ? continueQuestion.size() : 0; column < all[i].size(); ++column)
      echoed += all[i][column] == 'a';
  EXPECT_EQ(echoed, 10000u);
  // 40 characters after the question, then 124 full rows and 40 more.
  EXPECT_EQ(session.cursor(), (ScreenPosition{23, 0}));
  EXPECT_EQ(trimRight(session.row(22)), std::string(40, 'a')) << session.picture();
}

}  // namespace
}  // namespace quelmaris::e2e
