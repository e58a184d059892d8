// The main sessions run twice, in libvterm (the harness) and in tmux, with
// the same keys at the same size, and what the two terminals show is
// compared: every row from the oldest line of the scroll-back to the bottom
// of the screen, the cursor and the exit status. libvterm is a model of a
// terminal; tmux is a terminal people use. Where they part, one of them or
// the program is wrong, and the failure shows both screens.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "terminal_harness.h"
#include "tmux_pane.h"

namespace quelmaris::e2e {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view question = "Do you want to continue (Enter Y or N)?";
constexpr milliseconds sessionWait = 30s;

// The answers of a transcript, each ended with Enter.
std::string transcriptKeys(const std::string& name) {
  std::ifstream file(std::string(QUELMARIS_FIXTURES) + "/sessions/" + name + ".keys");
  std::string keys;
  for (std::string line; std::getline(file, line);) keys += line + "\r";
  return keys;
}

std::vector<std::string> trimmed(std::vector<std::string> rows) {
  for (std::string& row : rows) row = trimRight(row);
  return rows;
}

// Everything libvterm shows, the scroll-back first, trailing blanks trimmed
// as capture-pane trims them.
std::vector<std::string> libvtermRows(const TerminalSession& session) {
  std::vector<std::string> rows = session.scrollback();
  for (const std::string& row : session.screen()) rows.push_back(row);
  return trimmed(rows);
}

std::string at(ScreenPosition position) {
  return "row " + std::to_string(position.row) + " column " + std::to_string(position.column);
}

// What one terminal showed at the end of a session.
struct Ending {
  std::optional<ExitInfo> exit;
  std::vector<std::string> rows;
  ScreenPosition cursor{-1, -1};
};

std::string exitText(const std::optional<ExitInfo>& exit) { return exit ? exit->describe() : "still running"; }

// Types the keys once the continue question shows (before that the terminal
// still echoes by itself) and waits for the program to end.
Ending runInLibvterm(int columns, int rows, const std::string& keys) {
  Ending ending;
  SessionOptions options;
  options.columns = columns;
  options.rows = rows;
  TerminalSession session(options);
  EXPECT_TRUE(session.started());
  if (!session.started()) return ending;
  EXPECT_TRUE(session.waitForText(question)) << session.picture();
  EXPECT_TRUE(session.type(keys)) << session.picture();
  ending.exit = session.waitExit(sessionWait);
  ending.rows = libvtermRows(session);
  ending.cursor = session.cursor();
  return ending;
}

Ending runInTmux(int columns, int rows, const std::string& keys) {
  Ending ending;
  TmuxPane pane(columns, rows);
  if (!pane.started()) return ending;
  EXPECT_TRUE(pane.waitForText(question)) << pane.lastError();
  EXPECT_TRUE(pane.type(keys)) << pane.lastError();
  ending.exit = pane.waitExit(sessionWait);
  ending.rows = pane.capture(true).value_or(std::vector<std::string>{"(capture-pane failed: " + pane.lastError() + ")"});
  ending.cursor = pane.cursor().value_or(ScreenPosition{-1, -1});
  return ending;
}

// ---- Whole sessions ------------------------------------------------------------

struct SessionCase {
  const char* description;
  const char* transcript;  // fixtures/sessions/NAME.keys; null: the opening screen answered N
  int columns;
  int rows;
};
void PrintTo(const SessionCase& c, std::ostream* out) { *out << c.description; }

class TmuxComparison : public testing::TestWithParam<SessionCase> {};

TEST_P(TmuxComparison, TmuxShowsWhatLibvtermShows) {
  const SessionCase& c = GetParam();
  std::string keys = c.transcript ? transcriptKeys(c.transcript) : std::string("N\r");
  ASSERT_FALSE(keys.empty()) << "no keys for " << c.transcript;

  Ending vterm = runInLibvterm(c.columns, c.rows, keys);
  Ending tmux = runInTmux(c.columns, c.rows, keys);

  ASSERT_TRUE(vterm.exit && tmux.exit) << "libvterm: " << exitText(vterm.exit) << "; tmux: " << exitText(tmux.exit);
  EXPECT_TRUE(vterm.exit->exited() && vterm.exit->exitCode() == 0) << "libvterm: " << vterm.exit->describe();
  EXPECT_TRUE(tmux.exit->exited() && tmux.exit->exitCode() == 0) << "tmux: " << tmux.exit->describe();
  // The whole transcript: a row that one terminal scrolled away and the other
  // kept shows as a shifted block.
  EXPECT_EQ(joinRows(tmux.rows), joinRows(vterm.rows)) << "tmux rows (left) against libvterm rows (right)";
  EXPECT_EQ(tmux.rows.size(), vterm.rows.size()) << "rows including the scroll-back, tmux against libvterm";
  EXPECT_EQ(at(tmux.cursor), at(vterm.cursor));
}

const SessionCase sessionCases[] = {
    {"opening_answered_N_80x24", nullptr, 80, 24},
    {"one_observation_80x24", "one_observation", 80, 24},
    {"night_at_three_sites_80x24", "night_at_three_sites", 80, 24},
    {"next_day_sequence_80x24", "next_day_sequence", 80, 24},
    {"menus_and_typing_80x24", "menus_and_typing", 80, 24},
    // At 40 columns the help text, the menus and the report lines wrap, and
    // the continue question fills its row exactly: the scroll it owes is made
    // by the echo of the answer.
    {"opening_answered_N_40x12", nullptr, 40, 12},
    {"one_observation_40x12", "one_observation", 40, 12},
    {"menus_and_typing_40x12", "menus_and_typing", 40, 12},
};

INSTANTIATE_TEST_SUITE_P(Sessions, TmuxComparison, testing::ValuesIn(sessionCases),
                         [](const testing::TestParamInfo<SessionCase>& caseInfo) {
                           return std::string(caseInfo.param.description);
                         });

// ---- An answer edited across the right edge, step by step ------------------------

// Both terminals, side by side, with the keys typed into each.
struct SideBySide {
  TerminalSession vterm;
  TmuxPane tmux;
  ExpectedScreen expected;

  SideBySide(int columns, int rows, const ScreenFixture& opening)
      : vterm(sized(columns, rows)), tmux(columns, rows),
        expected(ExpectedScreen::fromFixture(opening, rows, columns)) {}

  static SessionOptions sized(int columns, int rows) {
    SessionOptions options;
    options.columns = columns;
    options.rows = rows;
    return options;
  }

  void type(std::string_view keys) {
    expected.type(keys);
    EXPECT_TRUE(vterm.type(keys)) << vterm.picture();
    EXPECT_TRUE(tmux.type(keys)) << tmux.lastError();
  }

  // Waits until libvterm shows what the grid rules draw, then until tmux
  // shows what libvterm shows (bounded both), and compares the three.
  void compare(const char* step) {
    SCOPED_TRACE(step);
    bool drawn = vterm.waitFor([&] { return vterm.screen() == expected.screen && vterm.cursor() == expected.cursor; });
    EXPECT_TRUE(drawn) << "libvterm shows " << vterm.picture() << "the grid rules draw cursor " << at(expected.cursor)
                       << "\n"
                       << joinRows(expected.screen);
    std::vector<std::string> wanted = trimmed(vterm.screen());
    std::optional<std::vector<std::string>> shown;
    std::optional<ScreenPosition> cursor;
    auto deadline = std::chrono::steady_clock::now() + defaultWait;
    do {
      shown = tmux.capture(false);
      cursor = tmux.cursor();
      if (shown == wanted && cursor == vterm.cursor()) break;
      // tmux tells of no change: it is asked again until it shows the same.
      std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < deadline);
    ASSERT_TRUE(shown && cursor) << tmux.lastError();
    EXPECT_EQ(joinRows(*shown), joinRows(wanted)) << "tmux screen (left) against libvterm screen (right)";
    EXPECT_EQ(at(*cursor), at(vterm.cursor()));
    EXPECT_EQ(tmux.cursorVisible(), std::optional<bool>(vterm.cursorVisible()));
  }
};

// The edges where terminals are known to part: text that fills the bottom
// row (the scroll is owed, the cursor waits in the first column), the last
// column of a row (where a terminal's own pending wrap would show), and
// Backspace back over a row start.
TEST(TmuxComparisonEditing, AnswerEditedAcrossTheRightEdgeShowsTheSameAt40x12) {
  ScreenFixture opening = loadScreenFixture("opening_40x12.screen");
  SideBySide terminals(40, 12, opening);
  ASSERT_TRUE(terminals.vterm.started());
  ASSERT_TRUE(terminals.tmux.started());
  ASSERT_TRUE(terminals.vterm.waitForText(question)) << terminals.vterm.picture();
  ASSERT_TRUE(terminals.tmux.waitForText(question)) << terminals.tmux.lastError();
  terminals.compare("the continue question fills the bottom row");

  // "y," and 38 more: the answer fills the new bottom row exactly.
  terminals.type("y," + std::string(38, 'x'));
  terminals.compare("the answer fills the bottom row");
  terminals.type("zz");
  terminals.compare("two more characters scroll and start a row");
  terminals.type("\x7f\x7f\x7f");
  terminals.compare("Backspace back over the row start to the last column");
  terminals.type("\x7f");
  terminals.compare("one more Backspace within the row");

  // The rest of a whole observation, typed ahead; the screens at the end
  // include the scroll-back.
  std::string rest = "\r";
  std::string keys = transcriptKeys("one_observation");
  rest += keys.substr(keys.find('\r') + 1);
  EXPECT_TRUE(terminals.vterm.type(rest)) << terminals.vterm.picture();
  EXPECT_TRUE(terminals.tmux.type(rest)) << terminals.tmux.lastError();
  std::optional<ExitInfo> vtermExit = terminals.vterm.waitExit(sessionWait);
  std::optional<ExitInfo> tmuxExit = terminals.tmux.waitExit(sessionWait);
  ASSERT_TRUE(vtermExit && tmuxExit) << "libvterm: " << exitText(vtermExit) << "; tmux: " << exitText(tmuxExit);
  EXPECT_EQ(tmuxExit->describe(), vtermExit->describe());
  std::optional<std::vector<std::string>> tmuxRows = terminals.tmux.capture(true);
  ASSERT_TRUE(tmuxRows) << terminals.tmux.lastError();
  EXPECT_EQ(joinRows(*tmuxRows), joinRows(libvtermRows(terminals.vterm)));
}

}  // namespace
}  // namespace quelmaris::e2e
