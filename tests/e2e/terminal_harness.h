// Runs a program in a pseudo-terminal and renders what it writes with a real
// terminal emulator (libvterm), so that a test sees the screen a user sees.
//
// The program runs as the foreground job of a small stand-in shell, as it
// would under a real shell: the shell process leads a new session with the
// pseudo-terminal as its controlling terminal, and the program has a process
// group of its own that owns the terminal. Job control then works as it does
// for a user (a process group whose parent lives outside the session is
// orphaned, and the kernel would drop the program's own SIGTSTP). The shell
// waits for the program and ends the way the program ended, exit status or
// signal, so the harness reads the program's wait status from it.
//
// The parent keeps the terminal's slave side open for the whole session, so
// its modes can be read before and after the program runs and reading the
// master never fails when the program ends.
//
// Every wait is bounded and waits for a condition (a text on the screen, the
// terminal's modes, the program's end or its wait for a key), never for a
// fixed time; a program that hangs fails the test that waits for it, and the
// session kills it when it goes out of scope.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

struct VTerm;
struct VTermScreen;

namespace quelmaris::e2e {

using std::chrono::milliseconds;

// How long a test waits for anything that should happen at once.
inline constexpr milliseconds defaultWait{5000};

enum class StandardInput { terminal, devNull, file };

// What the terminal does when the program asks where the cursor is (ESC [ 6 n).
enum class CursorReports {
  answer,  // answers at once, as a terminal does
  never,   // never answers
  held,    // keeps its answers until releaseCursorReports
};

// What the stand-in shell does when the terminal hangs up under it.
enum class OnHangup {
  forward,  // sends SIGHUP on to the program, as an interactive shell does
  ignore,   // does nothing: the program only sees its terminal go away
};

struct SessionOptions {
  int rows = 24;
  int columns = 80;
  std::string program;  // empty: the quelmaris executable
  std::vector<std::string> arguments;
  StandardInput standardInput = StandardInput::terminal;
  std::string standardInputFile;
  std::string standardOutputFile;  // empty: the terminal
  std::string standardErrorFile;   // empty: the terminal
  // No controlling terminal at all: a new session without one, standard
  // input from /dev/null, standard output and error into pipes.
  bool noTerminal = false;
  CursorReports cursorReports = CursorReports::answer;
  OnHangup onHangup = OnHangup::forward;
  // Bytes the terminal shows before the program starts (a shell prompt, say).
  std::string screenBefore;
  // Changes the terminal's modes before the program starts.
  std::function<void(termios&)> adjustModes;
  // The program's TERM; none: unset. A terminal with cursor control unless a
  // test asks otherwise, whatever the tests themselves run in.
  std::optional<std::string> term = "xterm";
};

// The terminal modes that a program must give back as it found them.
struct TerminalModes {
  tcflag_t inputFlags = 0;
  tcflag_t outputFlags = 0;
  tcflag_t controlFlags = 0;
  tcflag_t localFlags = 0;
  cc_t controlCharacters[NCCS] = {};

  bool operator==(const TerminalModes& other) const;
  bool raw() const;  // no canonical input, no echo, no signals from keys
  std::string describe() const;
};

struct ScreenPosition {
  int row;
  int column;
  bool operator==(const ScreenPosition&) const = default;
};

// A colour index of the 16-colour palette; -1 is the terminal's default.
struct CellColours {
  int foreground;
  int background;
  bool operator==(const CellColours&) const = default;
};

// How a program ended, as waitpid reports it, and the processor time it and
// its children used.
struct ExitInfo {
  int status = 0;
  double cpuSeconds = 0;

  bool exited() const;
  int exitCode() const;
  bool killedBy(int signal) const;
  std::string describe() const;
};

// A screen as a fixture file draws it: the cursor and the rows, the oldest
// first. Rows beyond the screen's height belong to the scroll-back.
struct ScreenFixture {
  ScreenPosition cursor{0, 0};
  bool scrollOwed = false;  // the bottom row was filled: the next output scrolls
  std::vector<std::string> rows;
};

// Reads a fixture from the fixtures folder. Format: lines starting with '#'
// are comments; "cursor ROW COLUMN" (0-based); "scroll owed" when the text
// filled the bottom row; then one line a row, each row between two '|' so
// that trailing blanks stand out. Fails the calling test when the file is
// missing or malformed.
ScreenFixture loadScreenFixture(const std::string& name);

// What the screen must show after an answer is typed at a question, worked
// out cell by cell from the grid rules: the echo wraps at the right edge, a
// full bottom row owes a scroll, Backspace steps back over a row start, Enter
// ends the line. Only ASCII is modelled.
struct ExpectedScreen {
  int rows = 0;
  int columns = 0;
  std::vector<std::string> scrollback;
  std::vector<std::string> screen;
  ScreenPosition cursor{0, 0};
  bool scrollOwed = false;
  int answerLength = 0;

  // The last `rows` rows of the fixture are the screen, the rest scroll-back.
  static ExpectedScreen fromFixture(const ScreenFixture& fixture, int rows, int columns);
  // Keys as the line reader takes them: 32 to 126 echoed (up to 10000 in a
  // line), CR ends the line, BS and DEL erase, other bytes ignored.
  void type(std::string_view keys);
  void print(char character);
  void newLine();
  void backspace();

 private:
  void scrollUp();
  void stepBack();
};

class TerminalSession {
 public:
  explicit TerminalSession(SessionOptions options = {});
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool started() const { return shellPid_ > 0; }
  // True once the program is known to have ended (waitFor notices it).
  bool ended() const { return exit_.has_value(); }
  pid_t programPid() const { return programPid_; }

  // Writes the bytes to the terminal as keys, reading the program's output
  // while the terminal's input queue is full.
  bool type(std::string_view keys, milliseconds timeout = defaultWait);
  // Reads and renders output until the condition holds or the time is up.
  bool waitFor(const std::function<bool()>& condition, milliseconds timeout = defaultWait);
  // Waits until some row of the screen shows the text.
  bool waitForText(std::string_view text, milliseconds timeout = defaultWait);
  // Waits until the program has asked for the cursor position this often.
  bool waitForCursorRequests(int count, milliseconds timeout = defaultWait);
  // Waits until the program has read every key typed so far, has dealt with
  // every signal sent to it and waits for the next key with no time limit,
  // or until it has ended; everything it wrote before that wait is then on
  // the screen. For things that must not happen: once the program waits
  // again, nothing more comes of the keys or the signal.
  bool waitForKeyWait(milliseconds timeout = defaultWait);
  // Sends the answers to cursor-position requests held so far.
  void releaseCursorReports();

  // The screen: one string a row, each cell's character in UTF-8 and every
  // row the full width of the screen.
  std::vector<std::string> screen() const;
  std::string row(int row) const;
  // Rows scrolled off the top, oldest first, in the same form.
  const std::vector<std::string>& scrollback() const { return scrollback_; }
  ScreenPosition cursor() const;
  bool cursorVisible() const { return cursorVisible_; }
  CellColours colours(int row, int column) const;
  // The pen the terminal would write new text with.
  CellColours penColours() const;
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // Every byte the program wrote to the terminal.
  const std::string& output() const { return output_; }
  int cursorRequests() const { return cursorRequests_; }
  // Standard output and error when there is no terminal.
  const std::string& pipedOutput() const { return pipedOutput_; }
  const std::string& pipedErrors() const { return pipedErrors_; }

  // Shows the bytes on the terminal as if some other program wrote them.
  void showOnTerminal(std::string_view bytes);
  // Changes the window size; the kernel sends SIGWINCH to the program.
  void resize(int rows, int columns);
  bool sendSignal(int signal);
  // The terminal's modes now, read on the slave side.
  TerminalModes modes() const;
  const TerminalModes& modesBefore() const { return modesBefore_; }
  // Waits until the terminal's modes satisfy the condition.
  bool waitForModes(const std::function<bool(const TerminalModes&)>& condition,
                    milliseconds timeout = defaultWait);
  // Waits until the program is stopped by a signal; true when it is.
  bool waitStopped(milliseconds timeout = defaultWait);
  // Job control as a shell does it: the stand-in shell makes its own process
  // group the terminal's foreground (the program is then in the background),
  // or gives the terminal back to the program's group. Waits until done.
  bool moveProgramToBackground(milliseconds timeout = defaultWait);
  bool moveProgramToForeground(milliseconds timeout = defaultWait);
  // Closes the master side, as a terminal window that is closed does.
  void closeTerminal();
  // Waits for the program to end, rendering its output meanwhile.
  std::optional<ExitInfo> waitExit(milliseconds timeout = defaultWait);

  // A readable picture of the screen and cursor, for failure messages.
  std::string picture() const;

 private:
  void start(const SessionOptions& options);
  bool pump(milliseconds timeout);
  void drain();
  bool waitingForKey() const;
  void feed(const char* bytes, std::size_t length);
  void answerTerminal(const char* bytes, std::size_t length);
  void readPipe(int& fd, std::string& into);
  void kill();

  friend struct SessionCallbacks;

  int rows_ = 0;
  int columns_ = 0;
  int master_ = -1;
  int slave_ = -1;
  int outPipe_ = -1;
  int errPipe_ = -1;
  pid_t shellPid_ = -1;
  pid_t programPid_ = -1;
  int shellExited_ = -1;  // the stand-in shell's pidfd: readable once it has ended
  std::optional<ExitInfo> exit_;
  CursorReports cursorReports_ = CursorReports::answer;
  std::string heldReports_;
  int cursorRequests_ = 0;
  std::string terminalAnswer_;  // the terminal's answer being assembled
  bool cursorVisible_ = true;
  TerminalModes modesBefore_;
  std::string output_;
  std::string pipedOutput_;
  std::string pipedErrors_;
  std::vector<std::string> scrollback_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
};

// The rows between bars, one a line, as fixtures draw them: for comparisons
// whose failure message should show the screen.
std::string joinRows(const std::vector<std::string>& rows);
// The text with trailing blanks removed.
std::string trimRight(std::string_view text);

// ---- Shared by the tests ------------------------------------------------------

// The question the opening screen ends with; the cursor waits after its blank.
inline constexpr std::string_view continueQuestion = "Do you want to continue (Enter Y or N)? ";

// Table cases print as their description in test names and messages. Cases
// declared in an unnamed namespace need `using e2e::PrintTo;` there, since
// argument-dependent lookup searches only the case's own namespace.
template <class Case>
  requires requires(const Case& test) { test.description; }
void PrintTo(const Case& test, std::ostream* out) {
  *out << test.description;
}

// Waits for the program to end; fails with the screen when it does not,
// with how it ended when that was not status 0.
inline ::testing::AssertionResult endsWithStatusZero(TerminalSession& session,
                                                     milliseconds timeout = defaultWait) {
  std::optional<ExitInfo> exit = session.waitExit(timeout);
  if (!exit) return ::testing::AssertionFailure() << "the program did not end\n" << session.picture();
  if (exit->status != 0) return ::testing::AssertionFailure() << exit->describe();
  return ::testing::AssertionSuccess();
}

}  // namespace quelmaris::e2e
