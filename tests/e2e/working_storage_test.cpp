// Without its working storage the program ends at once: status 255, nothing
// on the screen, the terminal as it was.
#include <gtest/gtest.h>

#include "terminal_harness.h"

namespace quelmaris::e2e {
namespace {

TEST(WorkingStorage, MissingStorageEndsWithStatus255AndPrintsNothing) {
#ifdef QUELMARIS_SANITIZED
  GTEST_SKIP() << "the sanitizer runtime must be the first library loaded";
#endif
  SessionOptions options;
  options.program = "/usr/bin/env";
  options.arguments = {std::string("LD_PRELOAD=") + QUELMARIS_FAIL_LARGE_ALLOCATIONS,
                       QUELMARIS_EXECUTABLE};
  TerminalSession session(options);
  const std::optional<ExitInfo> exit = session.waitExit();
  ASSERT_TRUE(exit.has_value());
  EXPECT_TRUE(exit->exited()) << exit->describe();
  EXPECT_EQ(exit->exitCode(), 255);
  EXPECT_EQ(session.output(), "");
  EXPECT_EQ(session.cursorRequests(), 0);
  EXPECT_EQ(session.modes(), session.modesBefore());
}

}  // namespace
}  // namespace quelmaris::e2e
