// quelmaris.exe under wine in a pseudo-terminal: wine's console draws the
// console's screen buffer onto the terminal with VT sequences, and libvterm
// renders them, as for the Linux program. Where a Linux run shows what the
// Windows program must show, both run side by side on the same keys and
// their screens are compared row by row.
//
// The Windows build folder comes from QUELMARIS_WINDOWS_BUILD (ctest in that
// folder sets it); wine must have a prefix ready (WINEPREFIX).
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "../terminal_harness.h"

namespace quelmaris::e2e {
namespace {

using namespace std::chrono_literals;

// Wine takes a second or more to start a program on a loaded machine.
constexpr milliseconds wineWait = 60s;

std::string windowsBuild() {
  const char* folder = std::getenv("QUELMARIS_WINDOWS_BUILD");
  return folder == nullptr ? std::string() : std::string(folder);
}

std::string wineProgram() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path == nullptr ? "/usr/bin" : path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/wine";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "/usr/bin/wine";
}

// A Windows program of the build under wine, in an 80x24 terminal.
SessionOptions underWine(const std::string& program, std::vector<std::string> arguments = {}) {
  SessionOptions options;
  options.program = wineProgram();
  options.arguments = {windowsBuild() + "/" + program};
  options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
  return options;
}

SessionOptions quelmarisExe() { return underWine("quelmaris.exe"); }

// The Linux program of this build, in the same terminal size.
SessionOptions linuxProgram() { return SessionOptions{}; }

// Wine's console turns the terminal's line editing and echo off some time
// after the program has started (it leaves ISIG on: Ctrl+C becomes SIGINT,
// which wine turns into the console's Ctrl+C request). Keys typed before
// that would be echoed by the terminal itself, something no Windows console
// does, so every test waits for it before it types.
::testing::AssertionResult keyboardTaken(TerminalSession& session) {
  const auto taken = [](const TerminalModes& modes) { return (modes.localFlags & (ICANON | ECHO)) == 0; };
  if (session.waitForModes(taken, wineWait)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the terminal never went into raw mode\n" << session.picture();
}

// Both programs have shown the continue question and read keys.
::testing::AssertionResult bothAtTheContinueQuestion(TerminalSession& windows, TerminalSession& linux) {
  if (!windows.waitForText(continueQuestion, wineWait)) return ::testing::AssertionFailure() << windows.picture();
  if (!linux.waitForText(continueQuestion)) return ::testing::AssertionFailure() << linux.picture();
  if (auto taken = keyboardTaken(windows); !taken) return taken;
  return keyboardTaken(linux);
}

class WineSession : public testing::Test {
 protected:
  void SetUp() override {
    if (windowsBuild().empty()) GTEST_SKIP() << "QUELMARIS_WINDOWS_BUILD names no Windows build";
  }
};

// The README's sample session: Vega from Pittsburgh, 14 July 2020.
const std::vector<std::string> readmeAnswers = {
    "y", "40,26,46", "-79,58,56", "1", "3", "18,36,56", "38,47,1", "7,14,2020", "22,30,0", "y", "0.2", "n", "x"};

// The rows of the sample session's report, worked out from the exact
// reference (fixtures/sample_session.report, drawn by draw_sample_report.py;
// scripts/regenerate --check holds the README's sample to them), without the
// blank at their end. Fails the calling test unless it finds the two rows.
std::vector<std::string> sampleReportLines() {
  const std::string path = std::string(QUELMARIS_FIXTURES) + "/sample_session.report";
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    if (line.size() >= 2 && line.front() == '|' && line.back() == '|') {
      lines.push_back(trimRight(std::string_view(line).substr(1, line.size() - 2)));
    }
  }
  if (lines.size() != 2) {
    ADD_FAILURE() << path << ": " << lines.size() << " report rows, not a date line and a result line";
  }
  return lines;
}

bool showsRow(const TerminalSession& session, const std::string& text) {
  for (const std::string& row : session.screen()) {
    if (trimRight(row) == text) return true;
  }
  return false;
}

::testing::AssertionResult sameScreens(const TerminalSession& windows, const TerminalSession& linux);

// Waits until wine's console shows what the Linux program shows (its
// drawing can lag by a second on a loaded machine, more when other programs
// keep it busy), once the Linux program has done with the keys typed so far
// and waits for a key again (or has ended).
::testing::AssertionResult showTheSame(TerminalSession& windows, TerminalSession& linux) {
  if (!linux.waitForKeyWait()) return ::testing::AssertionFailure() << "the Linux program does not wait for a key\n"
                                                                     << linux.picture();
  windows.waitFor([&] { return windows.screen() == linux.screen() && windows.cursor() == linux.cursor(); },
                  wineWait);
  return sameScreens(windows, linux);
}

// Types the same keys into both and waits until both show the same.
::testing::AssertionResult typedIntoBoth(TerminalSession& windows, TerminalSession& linux, const std::string& keys) {
  if (!windows.type(keys) || !linux.type(keys)) return ::testing::AssertionFailure() << "keys not taken";
  return showTheSame(windows, linux) << "after " << testing::PrintToString(keys);
}

// Types each answer into both once both show the question it answers.
::testing::AssertionResult typedPaced(TerminalSession& windows, TerminalSession& linux,
                                      const std::vector<std::string>& answers) {
  for (const std::string& answer : answers) {
    if (::testing::AssertionResult typed = typedIntoBoth(windows, linux, answer + "\r"); !typed) return typed;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameScreens(const TerminalSession& windows, const TerminalSession& linux) {
  if (windows.screen() == linux.screen() && windows.cursor() == linux.cursor()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "under wine " << windows.picture() << "on Linux " << linux.picture();
}

TEST_F(WineSession, OpeningScreenAt80x24IsTheLinuxProgramsInLightGreyOnBlack) {
  TerminalSession windows(quelmarisExe());
  TerminalSession linux(linuxProgram());
  ASSERT_TRUE(bothAtTheContinueQuestion(windows, linux));
  EXPECT_TRUE(showTheSame(windows, linux));
  EXPECT_EQ(trimRight(windows.row(23)), trimRight(std::string(continueQuestion)));
  EXPECT_TRUE(windows.cursorVisible());
  // A cell of text and a blank cell, as wine's console draws attribute 7.
  const CellColours text = windows.colours(23, 0);
  const CellColours blank = windows.colours(23, 60);
  EXPECT_TRUE(text == (CellColours{7, 0}) || text == (CellColours{-1, -1})) << text.foreground << " " << text.background;
  EXPECT_EQ(blank, text);
  ASSERT_TRUE(windows.type("n\r"));
  EXPECT_TRUE(endsWithStatusZero(windows, wineWait)) << windows.picture();
}

TEST_F(WineSession, ReadmeSampleSessionGivesTheLinuxProgramsReportLines) {
  const std::vector<std::string> report = sampleReportLines();
  ASSERT_EQ(report.size(), 2u);
  TerminalSession windows(quelmarisExe());
  TerminalSession linux(linuxProgram());
  ASSERT_TRUE(bothAtTheContinueQuestion(windows, linux));
  EXPECT_TRUE(typedPaced(windows, linux, readmeAnswers));
  EXPECT_TRUE(endsWithStatusZero(windows, wineWait)) << windows.picture();
  EXPECT_TRUE(endsWithStatusZero(linux));
  EXPECT_TRUE(sameScreens(windows, linux));
  for (const std::string& line : report) EXPECT_TRUE(showsRow(windows, line)) << line << "\n" << windows.picture();
}

// Every answer typed at once at the continue question, long before the
// questions they answer are shown: the keys wait in the console's input
// queue, in order. (Wine's console reads the terminal only from the
// program's first key wait on, so nothing can be typed before that.)
TEST_F(WineSession, AnswersTypedAheadAreTakenInOrder) {
  std::string keys;
  for (const std::string& answer : readmeAnswers) keys += answer + "\r";
  TerminalSession windows(quelmarisExe());
  TerminalSession linux(linuxProgram());
  ASSERT_TRUE(bothAtTheContinueQuestion(windows, linux));
  ASSERT_TRUE(windows.type(keys));
  ASSERT_TRUE(linux.type(keys));
  EXPECT_TRUE(endsWithStatusZero(windows, wineWait)) << windows.picture();
  EXPECT_TRUE(endsWithStatusZero(linux));
  EXPECT_TRUE(sameScreens(windows, linux));
}

// Backspace erases the last character, never the question, whether the
// terminal sends DEL for it (most do, tmux among them) or ^H (Ctrl+H);
// Ctrl+C (and the other control characters) are ignored and do not end the
// program.
TEST_F(WineSession, BackspaceAndIgnoredKeysEditTheAnswerAsOnLinux) {
  const std::vector<std::string> steps = {"abcd\x7f\x7f", "\x08", "\x03", "\x7f\x08\x7f", "\x1b\t", "y"};
  TerminalSession windows(quelmarisExe());
  TerminalSession linux(linuxProgram());
  ASSERT_TRUE(bothAtTheContinueQuestion(windows, linux));
  for (const std::string& step : steps) {
    EXPECT_TRUE(typedIntoBoth(windows, linux, step));
    EXPECT_FALSE(windows.ended()) << "ended after " << testing::PrintToString(step);
  }
  EXPECT_EQ(trimRight(windows.row(23)), std::string(continueQuestion) + "y");
  ASSERT_TRUE(windows.type("\r"));
  EXPECT_TRUE(windows.waitForText("Input the Latitude of site", wineWait)) << windows.picture();
}

// Where the file open on the process's descriptor stands ("pos" in
// /proc/PID/fdinfo/FD), or -1. The copies of the descriptor that wine hands
// to its server share it.
long long filePosition(pid_t pid, int fd) {
  std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd));
  for (std::string line; std::getline(info, line);) {
    if (line.rfind("pos:", 0) == 0) return std::atoll(line.c_str() + 4);
  }
  return -1;
}

// A standard input redirected from a file is not read: its "y" does not
// answer the continue question. (Under wine the console then has no
// keyboard at all, so the program waits; it is ended by the test.)
TEST_F(WineSession, RedirectedStandardInputIsNotRead) {
  char path[] = "/tmp/quelmaris-wine-input-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string answers = "y\r40,26,46\r";
  ASSERT_EQ(::write(fd, answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
  ::close(fd);
  SessionOptions options = quelmarisExe();
  options.standardInput = StandardInput::file;
  options.standardInputFile = path;
  TerminalSession windows(options);
  EXPECT_TRUE(windows.waitForText(continueQuestion, wineWait)) << windows.picture();
  // Nothing outside wine marks the Windows program's wait for a key when
  // wine's console has no keyboard, so this is a time: 4 s from the question
  // for the program to take the file's "y" and show the next question, or
  // only to read the file (its position moves).
  const auto fileTaken = [&] {
    for (const std::string& row : windows.screen()) {
      if (row.find("Input the Latitude of site") != std::string::npos) return true;
    }
    return filePosition(windows.programPid(), 0) != 0;
  };
  EXPECT_FALSE(windows.waitFor(fileTaken, 4s))
      << "file position " << filePosition(windows.programPid(), 0) << "\n" << windows.picture();
  EXPECT_FALSE(windows.ended());
  ::unlink(path);
}

TEST_F(WineSession, WithoutAConsoleOneLineOnStandardErrorAndStatus1) {
  SessionOptions options = quelmarisExe();
  options.noTerminal = true;
  TerminalSession windows(options);
  const std::optional<ExitInfo> exit = windows.waitExit(wineWait);
  ASSERT_TRUE(exit.has_value());
  EXPECT_TRUE(exit->exited()) << exit->describe();
  EXPECT_EQ(exit->exitCode(), 1);
  EXPECT_EQ(windows.pipedErrors(), "quelmaris: no console to run in (CONIN$ cannot be opened)\r\n");
  EXPECT_EQ(windows.pipedOutput(), "");
}

TEST_F(WineSession, WithoutWorkingStorageStatus255AndNothingShown) {
  TerminalSession windows(underWine("tests/quelmaris_without_storage.exe"));
  const std::optional<ExitInfo> exit = windows.waitExit(wineWait);
  ASSERT_TRUE(exit.has_value()) << windows.picture();
  EXPECT_TRUE(exit->exited()) << exit->describe();
  EXPECT_EQ(exit->exitCode(), 255);
  for (const std::string& row : windows.screen()) EXPECT_EQ(trimRight(row), "") << windows.picture();
  EXPECT_EQ(windows.cursor(), (ScreenPosition{0, 0}));
}

// Wine's console starts in code page 437, where the narrow (A) console
// functions and the program's bytes agree. In 65001 (UTF-8) a byte from 128
// up is no character: the program still shows and takes its bytes as code
// page 437, so é typed is é echoed, Backspace takes it away whole, and the
// session gives the same report.
TEST_F(WineSession, InCodePage65001TypedLettersEchoAndTheReportIsTheSame) {
  TerminalSession windows(underWine("tests/with_code_page.exe", {"65001", "Z:" + windowsBuild() + "/quelmaris.exe"}));
  TerminalSession linux(linuxProgram());
  ASSERT_TRUE(bothAtTheContinueQuestion(windows, linux));
  // é, ü and a full block in UTF-8, then Backspace over the block.
  const std::vector<std::string> steps = {"\xC3\xA9\xC3\xBC\xE2\x96\x88", "\x08", "\x08\x08"};
  for (const std::string& step : steps) EXPECT_TRUE(typedIntoBoth(windows, linux, step));
  EXPECT_TRUE(typedPaced(windows, linux, readmeAnswers));
  EXPECT_TRUE(endsWithStatusZero(windows, wineWait)) << windows.picture();
  EXPECT_TRUE(endsWithStatusZero(linux));
  EXPECT_TRUE(sameScreens(windows, linux));
  for (const std::string& line : sampleReportLines()) EXPECT_TRUE(showsRow(windows, line)) << line;
}

}  // namespace
}  // namespace quelmaris::e2e
