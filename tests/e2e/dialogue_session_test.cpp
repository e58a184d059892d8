// Whole sessions of the program in a pseudo-terminal, compared with drawn
// transcripts: fixtures/sessions/NAME.keys holds the answers typed, one a
// line, and NAME.screen every row the user sees, the scrolled-off ones
// included. draw_session.py draws both apart from the program.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "terminal_harness.h"

namespace quelmaris::e2e {
namespace {

std::vector<std::string> answerLines(const std::string& name) {
  std::ifstream file(std::string(QUELMARIS_FIXTURES) + "/sessions/" + name + ".keys");
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// Everything the terminal shows, the scroll-back first.
std::vector<std::string> transcript(const TerminalSession& session) {
  std::vector<std::string> rows = session.scrollback();
  for (const std::string& row : session.screen()) rows.push_back(row);
  return rows;
}

enum class Typing {
  ahead,  // every answer at once, as soon as the continue question shows
  paced,  // one answer at a time, each once the program waits for it
};

struct SessionCase {
  const char* name;
  Typing typing;
};
void PrintTo(const SessionCase& c, std::ostream* out) { *out << c.name; }

class DialogueSession : public testing::TestWithParam<SessionCase> {};

TEST_P(DialogueSession, ShowsTheDrawnTranscriptAndEndsWithStatusZero) {
  const std::string name = GetParam().name;
  std::vector<std::string> answers = answerLines(name);
  ASSERT_FALSE(answers.empty()) << "no keys for " << name;
  ScreenFixture expected = loadScreenFixture("sessions/" + name + ".screen");

  TerminalSession session;
  ASSERT_TRUE(session.started());
  // Raw key mode is on once the question shows: no answer is echoed twice.
  ASSERT_TRUE(session.waitForText("Do you want to continue (Enter Y or N)?")) << session.picture();
  for (const std::string& answer : answers) {
    ASSERT_TRUE(session.type(answer + "\r")) << session.picture();
    if (GetParam().typing == Typing::paced) {
      ASSERT_TRUE(session.waitForKeyWait()) << session.picture();
    }
  }

  std::optional<ExitInfo> exit = session.waitExit(std::chrono::milliseconds(30000));
  ASSERT_TRUE(exit.has_value()) << "still running after the exit answer\n" << session.picture();
  EXPECT_TRUE(exit->exited()) << exit->describe();
  EXPECT_EQ(exit->exitCode(), 0);
  EXPECT_EQ(joinRows(transcript(session)), joinRows(expected.rows));
  EXPECT_EQ(session.cursor(), expected.cursor);
}

const SessionCase sessionCases[] = {
    {"one_observation", Typing::ahead},
    // Three sites, objects, dates, times and bands; region 4; it ends at
    // "Enter X to exit: ".
    {"night_at_three_sites", Typing::paced},
    // 23:00, 01:00, 02:00, then a new date; it ends at "Do another date".
    {"next_day_sequence", Typing::ahead},
    // The menu mend, 4 in the Europe submenu, 15 and 27 at the region menu,
    // lower-case, padded and short answers, the way back from the exit
    // question; it ends at "Do another object".
    {"menus_and_typing", Typing::ahead},
};

INSTANTIATE_TEST_SUITE_P(Transcripts, DialogueSession, testing::ValuesIn(sessionCases),
                         [](const testing::TestParamInfo<SessionCase>& caseInfo) {
                           return std::string(caseInfo.param.name);
                         });

// A terminal without cursor control (TERM dumb, empty or unset): the program
// writes no escape sequence at all, only text in order, and the user sees
// the same transcript, report lines included.
struct PlainCase {
  const char* description;
  std::optional<std::string> term;
  const char* name;
};
void PrintTo(const PlainCase& c, std::ostream* out) { *out << c.description; }

class PlainTerminalSession : public testing::TestWithParam<PlainCase> {};

TEST_P(PlainTerminalSession, WritesNoEscapeAndShowsTheSameTranscript) {
  const std::string name = GetParam().name;
  ScreenFixture expected = loadScreenFixture("sessions/" + name + ".screen");
  SessionOptions options;
  options.term = GetParam().term;
  TerminalSession session(options);
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.waitForText("Do you want to continue (Enter Y or N)?")) << session.picture();
  // A slip mended within the row: Backspace is BS, blank, BS.
  ASSERT_TRUE(session.type("q\x7f"));
  for (const std::string& answer : answerLines(name)) ASSERT_TRUE(session.type(answer + "\r")) << session.picture();
  ASSERT_TRUE(endsWithStatusZero(session, std::chrono::milliseconds(30000)));
  EXPECT_EQ(session.output().find('\x1b'), std::string::npos) << "an escape sequence was written";
  EXPECT_NE(session.output().find("q\b \b"), std::string::npos);
  EXPECT_EQ(joinRows(transcript(session)), joinRows(expected.rows));
  EXPECT_EQ(session.cursor(), expected.cursor);
}

INSTANTIATE_TEST_SUITE_P(Terminals, PlainTerminalSession,
                         testing::ValuesIn(std::vector<PlainCase>{
                             {"Dumb", "dumb", "one_observation"},
                             {"Unset", std::nullopt, "night_at_three_sites"},
                             {"Empty", "", "next_day_sequence"},
                         }),
                         [](const testing::TestParamInfo<PlainCase>& caseInfo) {
                           return std::string(caseInfo.param.description);
                         });

}  // namespace
}  // namespace quelmaris::e2e
