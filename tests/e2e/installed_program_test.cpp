// The program as a user starts it: the opening screen, N at the continue
// question, the end. The install check runs this same test against the
// installed executable (QUELMARIS_PROGRAM=/usr/bin/quelmaris); otherwise it
// runs against the one just built.
#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "terminal_harness.h"

namespace quelmaris::e2e {
namespace {

TEST(InstalledProgram, ShowsTheBannerAndEndsOnN) {
  SessionOptions options;
  if (const char* program = getenv("QUELMARIS_PROGRAM"); program != nullptr && program[0] != '\0') {
    options.program = program;
  }
  TerminalSession session(options);
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.waitForText(trimRight(continueQuestion))) << session.picture();
  // The framed title, scrolled off the top by the help text that follows it.
  bool titleShown = false;
  for (const std::string& row : session.scrollback())
    titleShown = titleShown || row.find("*            QUELMARIS            *") != std::string::npos;
  EXPECT_TRUE(titleShown) << joinRows(session.scrollback());
  ASSERT_TRUE(session.waitForModes([](const TerminalModes& modes) { return modes.raw(); }));
  ASSERT_TRUE(session.type("N"));
  ASSERT_TRUE(session.waitForText(std::string(continueQuestion) + "N")) << session.picture();
  ASSERT_TRUE(session.type("\r"));
  ASSERT_TRUE(endsWithStatusZero(session));
  EXPECT_TRUE(session.modes() == session.modesBefore()) << session.modes().describe();
  EXPECT_TRUE(session.cursorVisible());
}

}  // namespace
}  // namespace quelmaris::e2e
