// The terminal device on a pseudo-terminal: the test plays the terminal on
// the master side, the device runs on the slave side.
#include "devices/posix/posix_terminal.h"
#include "devices/posix/system_calls.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "pseudo_terminal.h"
#include "case_name.h"

#include <chrono>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace quelmaris {
namespace {

using testing_support::ByDescription;

// The shared pseudo-terminal, with what the device's bytes need kept: the
// window starts at 80x24 and everything read from the master is kept.
class PseudoTerminal {
 public:
  // If the pseudo-terminal cannot be opened, master and slave stay -1; every test checks that
  // slave is valid before going on.
  PseudoTerminal() {
    // A terminal with cursor control, whatever the test run was started in
    // (without TERM the device would write plain text).
    setenv("TERM", "xterm", 1);
    test_terminal::PseudoTerminal opened;
    // Arguments are rows then columns, giving the 80x24 window the redrawn helper assumes.
    if (!test_terminal::openPseudoTerminal(opened, 24, 80)) return;
    master = opened.master;
    slave = opened.slave;
  }
  // master may already be -1 here if a test closed it itself.
  ~PseudoTerminal() {
    test_terminal::PseudoTerminal ends{master, slave};
    test_terminal::closePseudoTerminal(ends);
  }
  // Takes columns first but passes rows first, matching setWindowSize's order.
  void resize(int columns, int rows) const { test_terminal::setWindowSize(master, rows, columns); }
  void type(const std::string& bytes) {
    // Output read from the master while typing is appended to shown, so nothing the device writes
    // meanwhile is lost.
    ASSERT_TRUE(test_terminal::typeKeys(master, bytes, std::chrono::milliseconds(2000), keep()));
  }
  // Everything the device wrote, read until the expected text has arrived or
  // the time is up.
  std::string readUntil(const std::string& expected, int milliseconds = 2000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The search covers everything kept so far, not just new bytes. On timeout the method returns
    // what it has without failing, and the caller's expectation decides.
    while (shown.find(expected) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      test_terminal::readOutput(master, std::chrono::milliseconds(20), keep());
    }
    return shown;
  }
  // Clears what has been kept so that later reads hold only later output.
  std::string takeShown() { return std::exchange(shown, {}); }

  int master = -1;
  int slave = -1;
  std::string shown;

 private:
  // The sink captures this, so it is valid only while this PseudoTerminal lives.
  test_terminal::OutputSink keep() {
    return [this](const char* bytes, std::size_t length) { shown.append(bytes, length); };
  }
};

// The ANSI device status request for the cursor position, which the device sends while opening.
constexpr char cursorRequest[] = "\x1b[6n";

// Opens the device on the slave while the test answers the cursor request
// with the given bytes (typed keys and the report, in that order).
void openAnswering(PosixTerminal& terminal, PseudoTerminal& pty, const std::string& answer) {
  // The answer must be typed while openOn is running, so a second thread waits until the request
  // has been written and then types.
  std::thread responder([&] {
    pty.readUntil(cursorRequest);
    pty.type(answer);
  });
  const DeviceOpening opening = terminal.openOn(pty.slave, pty.slave);
  // Joined before the assertion, so a failed open cannot leave the thread running with references
  // to locals.
  responder.join();
  ASSERT_TRUE(opening.opened);
  // The takeover bytes are discarded, so expectations start from the first update.
  pty.takeShown();
}

// Compares the flags and control characters only.
bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TEST(PosixTerminal, KeysTypedBeforeTheCursorReportAreKeptInOrder) {
  PseudoTerminal pty;
  ASSERT_GE(pty.slave, 0);
  PosixTerminal terminal;
  // The keys before the report, with the arrow swallowed, and the keys after it all queue in
  // order. Report 5;7 is 1-based, so the cursor becomes column 6, row 4.
  openAnswering(terminal, pty, "a\x1b[Ab\x1b[5;7Rc\r");
  EXPECT_EQ(terminal.cursorPosition().column, 6);
  EXPECT_EQ(terminal.cursorPosition().row, 4);
  EXPECT_EQ(terminal.nextKey(), 'a');
  EXPECT_EQ(terminal.nextKey(), 'b');
  EXPECT_EQ(terminal.nextKey(), 'c');
  EXPECT_EQ(terminal.nextKey(), enterKey);
  terminal.close();
}

// With no answer in a 30x7 window, the cursor falls back to column 0 of the bottom row, 6.
TEST(PosixTerminal, AnUnansweredCursorRequestLeavesTheCursorAtTheBottomRow) {
  PseudoTerminal pty;
  ASSERT_GE(pty.slave, 0);
  pty.resize(30, 7);
  PosixTerminal terminal;
  ASSERT_TRUE(terminal.openOn(pty.slave, pty.slave).opened);
  EXPECT_EQ(terminal.cursorPosition().column, 0);
  EXPECT_EQ(terminal.cursorPosition().row, 6);
  terminal.close();
}

// The whole 80x24 screen drawn again from the shadow, as after a continue:
// every row placed and written in full, then the cursor put back.
std::string redrawn(const std::vector<std::string>& rows, const std::string& cursorPlacement) {
  // Each row is placed with a 1-based cursor position sequence and padded to 80 cells, so every
  // cell is drawn.
  std::string bytes;
  for (int row = 0; row < 24; ++row) {
    std::string cells = row < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row)] : "";
    cells.resize(80, ' ');
    bytes += "\x1b[" + std::to_string(row + 1) + ";1H" + cells;
  }
  return bytes + cursorPlacement;
}

// What the device writes after opening, up to the giving back at close: the
// bytes of a whole update go out in one write, before a key is awaited.
struct OutputCase {
  const char* description;
  void (*steps)(PosixTerminal& terminal, PseudoTerminal& pty);
  std::string expected;
};

// In the first case only the first placement is written: after each "k" the terminal's cursor is
// already where setCursor puts it. In the second, SIGCONT makes the device turn autowrap off and
// set colours again. It then writes every shadow row and puts the cursor back at 1;3.
const OutputCase outputCases[] = {
    {"EchoedKeysAreTheirGlyphsAlone",
     [](PosixTerminal& terminal, PseudoTerminal&) {
       terminal.setCursor({5, 3});
       for (int column = 5; column < 8; ++column) {
         terminal.writeCells(column, 3, "k");
         terminal.setCursor({column + 1, 3});
       }
     },
     "\x1b[4;6Hkkk"},
    {"AContinueTakesTheTerminalAgainAndDrawsTheShadow",
     [](PosixTerminal& terminal, PseudoTerminal&) {
       terminal.writeCells(0, 0, "ab");
       terminal.setCursor({2, 0});
       raise(SIGCONT);
       terminal.setCursor({2, 0});
     },
     "\x1b[1;1Hab\x1b[?7l\x1b[37;40m" + redrawn({"ab"}, "\x1b[1;3H")},
};

// gtest then prints the description instead of the raw function pointer and bytes.
void PrintTo(const OutputCase& testCase, std::ostream* out) { *out << testCase.description; }

class OutputTest : public testing::TestWithParam<OutputCase> {};

TEST_P(OutputTest, WritesOnlyWhatChangesTheScreen) {
  PseudoTerminal pty;
  ASSERT_GE(pty.slave, 0);
  PosixTerminal terminal;
  // The report puts the cursor at the top-left, which the expected placements assume.
  openAnswering(terminal, pty, "\x1b[1;1R");
  GetParam().steps(terminal, pty);
  terminal.close();
  // Resets attributes, turns autowrap on and shows the cursor: the standard sequences for giving
  // the terminal back.
  const std::string givenBack = "\x1b[0m\x1b[?7h\x1b[?25h";
  const std::string shown = pty.readUntil(givenBack);
  ASSERT_GE(shown.size(), givenBack.size());
  // The output must end with the give-back, and everything before it must equal the expected bytes
  // exactly, so any extra byte fails.
  EXPECT_EQ(shown.substr(shown.size() - givenBack.size()), givenBack);
  // PrintToString escapes control bytes, so a mismatch reads legibly.
  EXPECT_EQ(testing::PrintToString(shown.substr(0, shown.size() - givenBack.size())),
            testing::PrintToString(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Updates, OutputTest, testing::ValuesIn(outputCases), ByDescription{});

TEST(PosixTerminal, AResizeIsAnEventAndTheGridFollowsTheWindowDownToOneCell) {
  PseudoTerminal pty;
  ASSERT_GE(pty.slave, 0);
  PosixTerminal terminal;
  openAnswering(terminal, pty, "\x1b[24;80R");
  // A 1x1 window plus SIGWINCH must surface as resizedKey, and the cursor is pulled inside the one
  // cell.
  pty.resize(1, 1);
  raise(SIGWINCH);
  EXPECT_EQ(terminal.nextKey(), resizedKey);
  EXPECT_EQ(terminal.gridSize().columns, 1);
  EXPECT_EQ(terminal.gridSize().rows, 1);
  // The cursor stays inside the smaller grid.
  EXPECT_EQ(terminal.cursorPosition().column, 0);
  EXPECT_EQ(terminal.cursorPosition().row, 0);
  // A 0x0 size is treated as unknown, and the grid goes back to 80x24.
  pty.resize(0, 0);  // unknown
  raise(SIGWINCH);
  EXPECT_EQ(terminal.nextKey(), resizedKey);
  EXPECT_EQ(terminal.gridSize().columns, 80);
  EXPECT_EQ(terminal.gridSize().rows, 24);
  // A SIGWINCH that changes nothing is no event.
  raise(SIGWINCH);
  pty.type("k");
  EXPECT_EQ(terminal.nextKey(), 'k');
  terminal.close();
}

TEST(PosixTerminal, CloseGivesBackTheModesAutowrapColoursAndCursor) {
  PseudoTerminal pty;
  ASSERT_GE(pty.slave, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
  PosixTerminal terminal;
  openAnswering(terminal, pty, "\x1b[1;1R");
  termios during{};
  tcgetattr(pty.slave, &during);
  EXPECT_FALSE(sameModes(before, during));
  // While open, line editing, echo, signal keys and extended input processing must all be off.
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  // Hiding the cursor puts \x1b[?25l just before the give-back sequence, which the last check
  // looks for.
  terminal.setCursorVisible(false);
  terminal.close();
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
  EXPECT_TRUE(sameModes(before, after));
  EXPECT_NE(pty.readUntil("\x1b[?25h").find("\x1b[?25l\x1b[0m\x1b[?7h\x1b[?25h"), std::string::npos);
}

// Runs the device in a child process on the slave and returns its wait
// status after the parent's action.
template <typename Action>
int statusOfChild(PseudoTerminal& pty, Action action) {
  // The child opens on the slave and waits for keys forever. It ends only by a signal, or with
  // status 90 if opening fails.
  const pid_t child = fork();
  if (child == 0) {
    ::close(pty.master);
    PosixTerminal terminal;
    if (!terminal.openOn(pty.slave, pty.slave).opened) _exit(90);
    for (;;) terminal.nextKey();
  }
  // The parent answers the child's cursor request, so the child finishes opening before the action
  // runs.
  pty.readUntil(cursorRequest);
  pty.type("\x1b[1;1R");
  action(child);
  int status = 0;
  // Collects how the child ended, for WIFSIGNALED and WTERMSIG.
  waitpid(child, &status, 0);
  return status;
}

// Closing the parent's master, with the child's copy already closed, hangs up the slave, and the
// child must die by SIGHUP.
TEST(PosixTerminal, TheTerminalClosingEndsTheProgramAsAHangUp) {
  PseudoTerminal pty;
  ASSERT_GE(pty.slave, 0);
  const int status = statusOfChild(pty, [&](pid_t) {
    pty.type("ab");
    ::close(pty.master);
    // Marked closed so the destructor is not handed the descriptor again.
    pty.master = -1;
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGHUP);
}

TEST(PosixTerminal, SigtermGivesTheModesBackAndEndsAsSigterm) {
  PseudoTerminal pty;
  ASSERT_GE(pty.slave, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
  const int status = statusOfChild(pty, [&](pid_t child) {
    pty.type("ab");
    // The device ignores SIGINT; if it did not, the child would end by SIGINT and the status check
    // would fail.
    kill(child, SIGINT);  // ignored
    // The pause lets SIGINT be delivered before SIGTERM.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(child, SIGTERM);
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
  EXPECT_TRUE(sameModes(before, after));
  // On SIGTERM the child restores the modes and writes the give-back, yet still ends as signalled
  // by SIGTERM.
  EXPECT_NE(pty.readUntil("\x1b[?25h").find("\x1b[0m\x1b[?7h\x1b[?25h"), std::string::npos);
}

}  // namespace
}  // namespace quelmaris

// ---- Failures put in place of the system calls --------------------------------

namespace quelmaris {
namespace {

// A scripted write: each call takes the next step; a step of n > 0 takes at
// most n bytes, a negative step fails with that errno. After the script,
// every write takes everything.
struct WriteScript {
  std::vector<int> steps;
  std::size_t next = 0;
  std::string taken;
  int polls = 0;
};
// A global, because scriptedWrite must be a plain function and so cannot capture state.
WriteScript writeScript;

ssize_t scriptedWrite(int, const void* bytes, std::size_t count) {
  // Past the end of the script a step of 1 << 30 lets a write take everything.
  int step = writeScript.next < writeScript.steps.size() ? writeScript.steps[writeScript.next++] : 1 << 30;
  if (step < 0) {
    // The negative step carries the errno, so -EINTR fails with EINTR.
    errno = -step;
    return -1;
  }
  // A partial write takes at most step bytes, and they are recorded in taken.
  const std::size_t length = std::min(count, static_cast<std::size_t>(step));
  writeScript.taken.append(static_cast<const char*>(bytes), length);
  return static_cast<ssize_t>(length);
}

int readyPoll(pollfd* fds, nfds_t count, int) {
  ++writeScript.polls;
  // Every descriptor is reported ready for what it asked, and each call is counted.
  for (nfds_t i = 0; i < count; ++i) fds[i].revents = fds[i].events;
  return static_cast<int>(count);
}
// Always 0, the value poll returns when its time ran out.
int silentPoll(pollfd*, nfds_t, int) { return 0; }

struct WriterCase {
  const char* description;
  std::vector<int> steps;
  int timeoutMilliseconds;
  bool pollsNeverAnswer;
  bool allWritten;
  std::string taken;
};
void PrintTo(const WriterCase& test, std::ostream* out) { *out << test.description; }

class WriterTest : public testing::TestWithParam<WriterCase> {};

TEST_P(WriterTest, WritesEverythingOrSaysItCouldNot) {
  const WriterCase& test = GetParam();
  // Only write and poll are replaced; every other call stays real.
  SystemCalls calls = realSystemCalls;
  calls.writeBytes = scriptedWrite;
  calls.pollFds = test.pollsNeverAnswer ? silentPoll : readyPoll;
  // The override lasts to the end of the test, and writeScript is reset after it is set so no
  // earlier case's steps remain.
  SystemCallsOverride override(calls);
  writeScript = WriteScript{};
  writeScript.steps = test.steps;
  const std::string bytes = "0123456789";
  // Ten bytes go to descriptor 1. The result says whether all were written, and taken shows
  // exactly what the scripted writes accepted.
  EXPECT_EQ(writeToTerminal(1, bytes.data(), static_cast<int>(bytes.size()), test.timeoutMilliseconds), test.allWritten);
  EXPECT_EQ(writeScript.taken, test.taken);
}

// Short writes, EINTR and EAGAIN lead to further writes until all ten bytes are in. EIO, EPIPE and
// a write of zero stop with failure, keeping what was taken. With a 200 ms limit and a poll that
// never answers, nothing is taken and the call fails.
INSTANTIATE_TEST_SUITE_P(
    Failures, WriterTest,
    testing::ValuesIn(std::vector<WriterCase>{
        {"ShortWritesGoRoundAgain", {3, 1, 4}, -1, false, true, "0123456789"},
        {"InterruptedWriteIsMadeAgain", {-EINTR, 5, -EINTR}, -1, false, true, "0123456789"},
        {"WouldBlockWaitsForRoomThenWrites", {-EAGAIN, 2, -EAGAIN}, -1, false, true, "0123456789"},
        {"TerminalGoneDropsTheRest", {4, -EIO}, -1, false, false, "0123"},
        {"BrokenPipeDropsTheRest", {-EPIPE}, -1, false, false, ""},
        {"WriteOfNothingIsNoProgress", {0}, -1, false, false, ""},
        {"ATerminalThatTakesNothingInTimeIsLeft", {}, 200, true, false, ""},
    }), ByDescription{});

// Every setModes call fails with EIO.
int failingSetModes(int, int, const termios*) {
  errno = EIO;
  return -1;
}

// Giving back with a tcsetattr that fails still writes the give-back
// sequence, puts the signal dispositions back and closes.
TEST(PosixTerminal, CloseGoesOnWhenTheModesCannotBeSetBack) {
  // The device installs its own SIGUSR1 disposition while open; close must restore it even when
  // the modes cannot be set back.
  PseudoTerminal pty;
  ASSERT_GE(pty.slave, 0);
  struct sigaction before {};
  sigaction(SIGUSR1, nullptr, &before);
  PosixTerminal terminal;
  openAnswering(terminal, pty, "\x1b[1;1R");
  struct sigaction during {};
  sigaction(SIGUSR1, nullptr, &during);
  EXPECT_NE(during.sa_handler, before.sa_handler);
  {
    SystemCalls calls = realSystemCalls;
    calls.setModes = failingSetModes;
    // Scoped so only close sees the failing setModes.
    SystemCallsOverride override(calls);
    terminal.close();
  }
  struct sigaction after {};
  sigaction(SIGUSR1, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  EXPECT_NE(pty.readUntil("\x1b[?25h").find("\x1b[0m\x1b[?7h\x1b[?25h"), std::string::npos);
}

}  // namespace
}  // namespace quelmaris

// ---- A start that fails changes nothing ----------------------------------------

namespace quelmaris {
namespace {

// Makes opening /dev/tty fail with ENXIO.
int failingOpen(const char*, int) {
  errno = ENXIO;
  return -1;
}
// Makes pipe2 fail with EMFILE.
int failingPipe(int*, int) {
  errno = EMFILE;
  return -1;
}
int failingAlternateStack(const stack_t* stack, stack_t* saved) {
  // A query (a null new stack) still reaches the real sigaltstack, so saving the old stack works
  // and only installing a new one fails.
  if (stack == nullptr) return sigaltstack(nullptr, saved);
  errno = ENOMEM;
  return -1;
}

// Counts descriptors 0..1023 that fcntl accepts; a changed count after a failed start shows a
// descriptor left open or closed.
int openDescriptors() {
  int count = 0;
  for (int fd = 0; fd < 1024; ++fd)
    if (fcntl(fd, F_GETFD) != -1) ++count;
  return count;
}

struct StartFailureCase {
  const char* description;
  void (*fail)(SystemCalls& calls);
  bool throughOpen;  // open() on /dev/tty, else openOn the pseudo-terminal
  std::string failure;
};
void PrintTo(const StartFailureCase& test, std::ostream* out) { *out << test.description; }

class StartFailureTest : public testing::TestWithParam<StartFailureCase> {};

TEST_P(StartFailureTest, SaysWhyAndLeavesEverythingAsItWas) {
  const StartFailureCase& test = GetParam();
  PseudoTerminal pty;
  ASSERT_GE(pty.slave, 0);
  termios modesBefore{};
  ASSERT_EQ(tcgetattr(pty.slave, &modesBefore), 0);
  struct sigaction actionBefore {};
  sigaction(SIGTERM, nullptr, &actionBefore);
  stack_t stackBefore{};
  sigaltstack(nullptr, &stackBefore);
  // The modes, the SIGTERM disposition, the alternate stack and the descriptor count are taken
  // before the start and compared after it.
  const int descriptorsBefore = openDescriptors();

  DeviceOpening opening;
  {
    // The failing call is in place for both the start and the destructor, since the terminal is
    // made and destroyed inside the block.
    SystemCalls calls = realSystemCalls;
    test.fail(calls);
    SystemCallsOverride override(calls);
    PosixTerminal terminal;
    opening = test.throughOpen ? terminal.open() : terminal.openOn(pty.slave, pty.slave);
  }
  EXPECT_FALSE(opening.opened);
  EXPECT_EQ(std::string(opening.failure), test.failure);
  termios modesAfter{};
  ASSERT_EQ(tcgetattr(pty.slave, &modesAfter), 0);
  EXPECT_TRUE(sameModes(modesBefore, modesAfter));
  // Nothing at all may have been written to the terminal, not even the cursor request, within 200
  // ms.
  EXPECT_EQ(testing::PrintToString(pty.readUntil(cursorRequest, 200)), testing::PrintToString(std::string()));
  struct sigaction actionAfter {};
  sigaction(SIGTERM, nullptr, &actionAfter);
  EXPECT_EQ(actionAfter.sa_handler, actionBefore.sa_handler);
  stack_t stackAfter{};
  sigaltstack(nullptr, &stackAfter);
  EXPECT_EQ(stackAfter.ss_sp, stackBefore.ss_sp);
  EXPECT_EQ(stackAfter.ss_flags, stackBefore.ss_flags);
  EXPECT_EQ(openDescriptors(), descriptorsBefore);
}

// Opening /dev/tty fails through open(), while the pipe2 and sigaltstack failures go through
// openOn on the pseudo-terminal. Each must give its own failure text.
INSTANTIATE_TEST_SUITE_P(
    Start, StartFailureTest,
    testing::ValuesIn(std::vector<StartFailureCase>{
        {"OpenOfDevTty", [](SystemCalls& calls) { calls.openFile = failingOpen; }, true,
         "no terminal to run in (/dev/tty cannot be opened)"},
        {"Pipe2", [](SystemCalls& calls) { calls.makePipe = failingPipe; }, false,
         "the terminal's wake-up pipe cannot be made (pipe2 failed)"},
        {"Sigaltstack", [](SystemCalls& calls) { calls.setAlternateStack = failingAlternateStack; }, false,
         "the signal handlers' own stack cannot be set up (sigaltstack failed)"},
    }), ByDescription{});

}  // namespace
}  // namespace quelmaris
