// When the terminal cannot be set up, the program says what failed in one
// line on standard error and ends with status 1, having written nothing to
// the terminal and left its modes as they were. Each case makes one system
// call of the start fail (tests/e2e/support/fail_system_call.cpp).
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "terminal_harness.h"

namespace quelmaris::e2e {
namespace {

using e2e::PrintTo;

struct FailingCallCase {
  std::string description;
  std::string call;   // as QUELMARIS_FAILING_CALL names it
  std::string error;  // the whole of standard error
};

class FailingCallTest : public ::testing::TestWithParam<FailingCallCase> {};

TEST_P(FailingCallTest, SaysWhatFailedAndLeavesTheTerminalAlone) {
#ifdef QUELMARIS_SANITIZED
  GTEST_SKIP() << "the sanitizer runtime must be the first library loaded";
#endif
  const FailingCallCase& test = GetParam();
  std::string errorPath = "/tmp/quelmaris-e2e-errors-XXXXXX";
  const int fd = ::mkstemp(errorPath.data());
  ASSERT_GE(fd, 0);
  ::close(fd);

  SessionOptions options;
  // Modes a program would not guess, so that "given back" cannot be a
  // usual set of modes set anew.
  options.adjustModes = [](termios& modes) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    modes.c_cc[VERASE] = 8;
  };
  options.program = "/usr/bin/env";
  options.arguments = {std::string("LD_PRELOAD=") + QUELMARIS_FAIL_SYSTEM_CALL, "QUELMARIS_FAILING_CALL=" + test.call,
                       QUELMARIS_EXECUTABLE};
  options.standardErrorFile = errorPath;
  {
    TerminalSession session(options);
    const std::optional<ExitInfo> exit = session.waitExit();
    ASSERT_TRUE(exit.has_value()) << session.picture();
    EXPECT_TRUE(exit->exited()) << exit->describe();
    EXPECT_EQ(exit->exitCode(), 1);
    EXPECT_EQ(session.output(), "");
    EXPECT_EQ(session.cursorRequests(), 0);
    EXPECT_TRUE(session.modes() == session.modesBefore())
        << "before " << session.modesBefore().describe() << "\nafter  " << session.modes().describe();
  }
  std::ifstream file(errorPath, std::ios::binary);
  const std::string errors{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  EXPECT_EQ(errors, test.error);
  ::unlink(errorPath.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Start, FailingCallTest,
    ::testing::ValuesIn(std::vector<FailingCallCase>{
        {"OpenOfDevTty", "open", "quelmaris: no terminal to run in (/dev/tty cannot be opened)\n"},
        {"Pipe2", "pipe2", "quelmaris: the terminal's wake-up pipe cannot be made (pipe2 failed)\n"},
        {"Sigaltstack", "sigaltstack",
         "quelmaris: the signal handlers' own stack cannot be set up (sigaltstack failed)\n"},
    }),
    [](const auto& test) { return test.param.description; });

}  // namespace
}  // namespace quelmaris::e2e
