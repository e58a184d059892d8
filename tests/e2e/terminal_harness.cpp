#include "terminal_harness.h"

#include "pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

extern char** environ;

namespace quelmaris::e2e {

namespace {

using Clock = std::chrono::steady_clock;

int remainingMilliseconds(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

void appendUtf8(std::string& into, std::uint32_t c) {
  if (c < 0x80) {
    into += static_cast<char>(c);
  } else if (c < 0x800) {
    into += static_cast<char>(0xC0 | (c >> 6));
    into += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    into += static_cast<char>(0xE0 | (c >> 12));
    into += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    into += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    into += static_cast<char>(0xF0 | (c >> 18));
    into += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    into += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    into += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// One cell's text: a blank for an empty cell, nothing for the second half of
// a wide character.
void appendCell(std::string& into, const VTermScreenCell& cell) {
  if (cell.chars[0] == static_cast<std::uint32_t>(-1)) return;
  if (cell.chars[0] == 0) {
    into += ' ';
    return;
  }
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) appendUtf8(into, cell.chars[i]);
}

int paletteIndex(const VTermState* state, VTermColor colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  for (int index = 0; index < 16; ++index) {
    VTermColor entry;
    vterm_state_get_palette_color(state, index, &entry);
    vterm_state_convert_color_to_rgb(state, &entry);
    if (entry.rgb.red == colour.rgb.red && entry.rgb.green == colour.rgb.green &&
        entry.rgb.blue == colour.rgb.blue)
      return index;
  }
  return -2;
}

// Writes all bytes to a non-blocking descriptor, waiting at most a second.
void writeAll(int fd, std::string_view bytes) {
  auto deadline = Clock::now() + milliseconds(1000);
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return;
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, remainingMilliseconds(deadline)) <= 0) return;
  }
}

// A file of /proc/PID, or nothing once the process has gone. Read with read
// itself: a stream throws when the process goes while it reads (ESRCH).
std::string processFile(pid_t pid, const char* name) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/%s", static_cast<int>(pid), name);
  std::string text;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return text;
}

// The program's process state letter from /proc ('T' when stopped), or 0.
char processState(pid_t pid) {
  const std::string text = processFile(pid, "stat");
  auto close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size()) return 0;
  return text[close + 2];
}

// Signals sent to the process that it has not yet taken (pending and not
// blocked), from /proc. A fatal one counts from the moment it is sent: the
// kernel marks the process with SIGKILL at once.
bool signalsPending(pid_t pid) {
  std::istringstream file(processFile(pid, "status"));
  std::uint64_t pending = 0, blocked = 0;
  for (std::string line; std::getline(file, line);) {
    std::uint64_t mask = 0;
    if (std::sscanf(line.c_str(), "SigPnd: %" SCNx64, &mask) == 1 ||
        std::sscanf(line.c_str(), "ShdPnd: %" SCNx64, &mask) == 1)
      pending |= mask;
    else if (std::sscanf(line.c_str(), "SigBlk: %" SCNx64, &mask) == 1)
      blocked = mask;
  }
  return (pending & ~blocked) != 0;
}

// The process is blocked in poll (or ppoll) with no time limit, from
// /proc/PID/syscall: the call's number and arguments, or "running".
bool inUnlimitedPoll(pid_t pid) {
  std::istringstream file(processFile(pid, "syscall"));
  long number = -1;
  std::uint64_t arguments[3] = {};
  if (!(file >> number >> std::hex >> arguments[0] >> arguments[1] >> arguments[2])) return false;
#ifdef SYS_poll
  // The timeout is an int: the upper half of its register says nothing.
  if (number == SYS_poll) return static_cast<std::int32_t>(static_cast<std::uint32_t>(arguments[2])) < 0;
#endif
#ifdef SYS_ppoll
  if (number == SYS_ppoll) return arguments[2] == 0;
#endif
  return false;
}

// The stand-in shell's state, for its signal handlers.
volatile pid_t forwardHangupTo = 0;
volatile int shellTerminal = -1;

// SIGUSR1: the shell takes the terminal's foreground for its own group;
// SIGUSR2: it gives it to the program's group. SIGTTOU is blocked (by the
// handlers' mask) so that the shell may do it from the background.
void shellTakesTheTerminal(int) { ::tcsetpgrp(shellTerminal, ::getpgrp()); }
void shellGivesTheTerminal(int) {
  if (forwardHangupTo > 0) ::tcsetpgrp(shellTerminal, forwardHangupTo);
}

void forwardHangup(int) {
  if (forwardHangupTo > 0) {
    ::kill(forwardHangupTo, SIGHUP);
    ::kill(forwardHangupTo, SIGCONT);
  }
}

void resetSignals() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (signal == SIGKILL || signal == SIGSTOP) continue;
    ::sigaction(signal, &action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Puts a file (or the terminal, when path is null) on a standard descriptor.
void redirect(int target, const char* path, int flags, int terminal) {
  int fd = path ? ::open(path, flags, 0644) : terminal;
  if (fd < 0) ::_exit(126);
  if (fd != target) {
    ::dup2(fd, target);
    if (path) ::close(fd);
  }
}

// Ends this process the way the program ended.
[[noreturn]] void endLike(int status) {
  if (WIFSIGNALED(status)) {
    int signal = WTERMSIG(status);
    rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::kill(::getpid(), signal);
    ::_exit(128 + signal);
  }
  ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 125);
}

}  // namespace

// ---- Terminal modes and exit status ----------------------------------------

bool TerminalModes::operator==(const TerminalModes& other) const {
  return inputFlags == other.inputFlags && outputFlags == other.outputFlags &&
         controlFlags == other.controlFlags && localFlags == other.localFlags &&
         std::memcmp(controlCharacters, other.controlCharacters, sizeof controlCharacters) == 0;
}

bool TerminalModes::raw() const { return (localFlags & (ICANON | ECHO | ISIG)) == 0; }

std::string TerminalModes::describe() const {
  char text[96];
  std::snprintf(text, sizeof text, "iflag %#o oflag %#o cflag %#o lflag %#o cc", static_cast<unsigned>(inputFlags),
                static_cast<unsigned>(outputFlags), static_cast<unsigned>(controlFlags),
                static_cast<unsigned>(localFlags));
  std::string result = text;
  for (cc_t c : controlCharacters) {
    std::snprintf(text, sizeof text, " %02x", static_cast<unsigned>(c));
    result += text;
  }
  return result;
}

bool ExitInfo::exited() const { return WIFEXITED(status); }
int ExitInfo::exitCode() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
bool ExitInfo::killedBy(int signal) const { return WIFSIGNALED(status) && WTERMSIG(status) == signal; }

std::string ExitInfo::describe() const {
  char text[96];
  if (WIFEXITED(status))
    std::snprintf(text, sizeof text, "exited with status %d", WEXITSTATUS(status));
  else if (WIFSIGNALED(status))
    std::snprintf(text, sizeof text, "killed by signal %d (%s)", WTERMSIG(status), strsignal(WTERMSIG(status)));
  else
    std::snprintf(text, sizeof text, "wait status %#x", static_cast<unsigned>(status));
  return text;
}

// ---- Fixtures ----------------------------------------------------------------

ScreenFixture loadScreenFixture(const std::string& name) {
  ScreenFixture fixture;
  std::string path = std::string(QUELMARIS_FIXTURES) + "/" + name;
  std::ifstream file(path);
  if (!file) {
    ADD_FAILURE() << "cannot read fixture " << path;
    return fixture;
  }
  bool sawCursor = false;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line == "scroll owed") {
      fixture.scrollOwed = true;
      continue;
    }
    if (line.rfind("cursor ", 0) == 0) {
      std::istringstream fields(line.substr(7));
      sawCursor = static_cast<bool>(fields >> fixture.cursor.row >> fixture.cursor.column);
      continue;
    }
    if (line.size() < 2 || line.front() != '|' || line.back() != '|') {
      ADD_FAILURE() << path << ": not a row: " << line;
      continue;
    }
    fixture.rows.push_back(line.substr(1, line.size() - 2));
  }
  if (!sawCursor) ADD_FAILURE() << path << ": no cursor line";
  return fixture;
}

// ---- The expected screen ----------------------------------------------------

ExpectedScreen ExpectedScreen::fromFixture(const ScreenFixture& fixture, int rows, int columns) {
  ExpectedScreen expected;
  expected.rows = rows;
  expected.columns = columns;
  std::size_t split = fixture.rows.size() > static_cast<std::size_t>(rows) ? fixture.rows.size() - rows : 0;
  expected.scrollback.assign(fixture.rows.begin(), fixture.rows.begin() + static_cast<std::ptrdiff_t>(split));
  expected.screen.assign(fixture.rows.begin() + static_cast<std::ptrdiff_t>(split), fixture.rows.end());
  while (expected.screen.size() < static_cast<std::size_t>(rows)) expected.screen.emplace_back(columns, ' ');
  expected.cursor = fixture.cursor;
  expected.scrollOwed = fixture.scrollOwed;
  return expected;
}

void ExpectedScreen::type(std::string_view keys) {
  for (char key : keys) {
    auto byte = static_cast<unsigned char>(key);
    if (byte == '\r') {
      newLine();
      answerLength = 0;
    } else if (byte == 8 || byte == 127) {
      if (answerLength > 0) {
        backspace();
        --answerLength;
      }
    } else if (byte >= 32 && byte < 127 && answerLength < 10000) {
      print(key);
      ++answerLength;
    }
  }
}

void ExpectedScreen::scrollUp() {
  scrollback.push_back(screen.front());
  screen.erase(screen.begin());
  screen.emplace_back(columns, ' ');
}

void ExpectedScreen::print(char character) {
  if (scrollOwed) {
    scrollOwed = false;
    scrollUp();
  }
  screen[cursor.row][cursor.column] = character;
  if (++cursor.column == columns) {
    cursor.column = 0;
    if (cursor.row == rows - 1)
      scrollOwed = true;
    else
      ++cursor.row;
  }
}

void ExpectedScreen::newLine() {
  if (cursor.row != rows - 1) {
    ++cursor.row;
  } else {
    if (scrollOwed) scrollUp();
    scrollUp();
  }
  cursor.column = 0;
  scrollOwed = false;
}

// One cell back: from an owed scroll to the last cell of the bottom row, from
// a row start to the last column of the row above (of the top row itself).
void ExpectedScreen::stepBack() {
  if (scrollOwed) {
    scrollOwed = false;
    cursor = {rows - 1, columns - 1};
  } else if (cursor.column > 0) {
    --cursor.column;
  } else {
    cursor = {cursor.row > 0 ? cursor.row - 1 : 0, columns - 1};
  }
}

void ExpectedScreen::backspace() {
  stepBack();
  print(' ');
  stepBack();
}

std::string joinRows(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += "|" + row + "|\n";
  return text;
}

std::string trimRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// ---- libvterm callbacks --------------------------------------------------------

struct SessionCallbacks {
  static int pushLine(int columns, const VTermScreenCell* cells, void* user) {
    auto& session = *static_cast<TerminalSession*>(user);
    std::string row;
    for (int column = 0; column < columns; ++column) appendCell(row, cells[column]);
    session.scrollback_.push_back(std::move(row));
    return 1;
  }

  static int setProperty(VTermProp property, VTermValue* value, void* user) {
    auto& session = *static_cast<TerminalSession*>(user);
    if (property == VTERM_PROP_CURSORVISIBLE) session.cursorVisible_ = value->boolean != 0;
    return 1;
  }

  static void output(const char* bytes, std::size_t length, void* user) {
    static_cast<TerminalSession*>(user)->answerTerminal(bytes, length);
  }
};

namespace {
const VTermScreenCallbacks screenCallbacks = {
    nullptr, nullptr, nullptr, SessionCallbacks::setProperty, nullptr, nullptr, SessionCallbacks::pushLine, nullptr,
};
}  // namespace

// ---- The session -------------------------------------------------------------

TerminalSession::TerminalSession(SessionOptions options) { start(options); }

TerminalSession::~TerminalSession() {
  kill();
  if (shellExited_ >= 0) ::close(shellExited_);
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
  if (outPipe_ >= 0) ::close(outPipe_);
  if (errPipe_ >= 0) ::close(errPipe_);
  if (vterm_) vterm_free(vterm_);
}

void TerminalSession::start(const SessionOptions& options) {
  rows_ = options.rows;
  columns_ = options.columns;
  cursorReports_ = options.cursorReports;

  // The emulator comes first, so that a session that fails to start still
  // shows an empty screen.
  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, SessionCallbacks::output, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_set_callbacks(screen_, &screenCallbacks, this);
  vterm_screen_reset(screen_, 1);
  if (!options.screenBefore.empty()) vterm_input_write(vterm_, options.screenBefore.data(), options.screenBefore.size());

  test_terminal::PseudoTerminal pty;
  if (!test_terminal::openPseudoTerminal(pty, rows_, columns_)) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return;
  }
  master_ = pty.master;
  slave_ = pty.slave;
  if (options.adjustModes) {
    termios modes{};
    ::tcgetattr(slave_, &modes);
    options.adjustModes(modes);
    ::tcsetattr(slave_, TCSANOW, &modes);
  }
  modesBefore_ = this->modes();

  // Everything the children need is prepared here: after fork they only make
  // system calls.
  std::string program = options.program;
#ifdef QUELMARIS_EXECUTABLE
  if (program.empty()) program = QUELMARIS_EXECUTABLE;
#endif
  std::vector<std::string> words{program};
  words.insert(words.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const char* inputPath = options.standardInput == StandardInput::devNull ? "/dev/null"
                          : options.standardInput == StandardInput::file  ? options.standardInputFile.c_str()
                                                                          : nullptr;
  const char* outputPath = options.standardOutputFile.empty() ? nullptr : options.standardOutputFile.c_str();
  const char* errorPath = options.standardErrorFile.empty() ? nullptr : options.standardErrorFile.c_str();
  const bool forward = options.onHangup == OnHangup::forward;
  // The program's environment: this one with TERM as the options say.
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (std::strncmp(*entry, "TERM=", 5) != 0) environment.emplace_back(*entry);
  if (options.term) environment.push_back("TERM=" + *options.term);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int pidPipe[2];
  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  if (::pipe2(pidPipe, O_CLOEXEC) != 0 ||
      (options.noTerminal && (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0))) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return;
  }

  pid_t shell = ::fork();
  if (shell < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return;
  }
  if (shell == 0) {
    resetSignals();
    ::close(master_);
    ::close(pidPipe[0]);
    if (options.noTerminal) {
      // A new session that never opens a terminal has no controlling one.
      ::setsid();
      redirect(0, "/dev/null", O_RDONLY, -1);
      ::dup2(outPipe[1], 1);
      ::dup2(errPipe[1], 2);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ::setsid();
    ::ioctl(slave_, TIOCSCTTY, 0);
    // The shell's own answer to a hangup is in place before the program can
    // run, so that the shell never dies of a hangup itself.
    struct sigaction hangup {};
    hangup.sa_handler = forward ? forwardHangup : SIG_IGN;
    sigemptyset(&hangup.sa_mask);
    ::sigaction(SIGHUP, &hangup, nullptr);
    shellTerminal = slave_;
    struct sigaction jobControl {};
    sigfillset(&jobControl.sa_mask);
    jobControl.sa_handler = shellTakesTheTerminal;
    ::sigaction(SIGUSR1, &jobControl, nullptr);
    jobControl.sa_handler = shellGivesTheTerminal;
    ::sigaction(SIGUSR2, &jobControl, nullptr);
    pid_t child = ::fork();
    if (child == 0) {
      resetSignals();
      ::setpgid(0, 0);
      // Taking the terminal from the background would stop us with SIGTTOU.
      sigset_t ttou;
      sigemptyset(&ttou);
      sigaddset(&ttou, SIGTTOU);
      ::sigprocmask(SIG_BLOCK, &ttou, nullptr);
      ::tcsetpgrp(slave_, ::getpid());
      ::sigprocmask(SIG_UNBLOCK, &ttou, nullptr);
      redirect(0, inputPath, O_RDONLY, slave_);
      redirect(1, outputPath, O_WRONLY | O_CREAT | O_TRUNC, slave_);
      redirect(2, errorPath, O_WRONLY | O_CREAT | O_TRUNC, slave_);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    if (child < 0) ::_exit(124);
    ::setpgid(child, child);
    forwardHangupTo = child;
    if (::write(pidPipe[1], &child, sizeof child) != sizeof child) ::_exit(122);
    ::close(pidPipe[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) != child) {
      if (errno != EINTR) ::_exit(123);
    }
    endLike(status);
  }

  shellPid_ = shell;
  // Lets a wait wake when the shell ends, the way output wakes it. Without
  // pidfds (before Linux 5.3) the waits look for the end between reads.
  shellExited_ = static_cast<int>(::syscall(SYS_pidfd_open, shell, 0));
  if (shellExited_ >= 0) ::fcntl(shellExited_, F_SETFD, FD_CLOEXEC);
  ::close(pidPipe[1]);
  if (options.noTerminal) {
    programPid_ = shell;
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    outPipe_ = outPipe[0];
    errPipe_ = errPipe[0];
    ::fcntl(outPipe_, F_SETFL, O_NONBLOCK);
    ::fcntl(errPipe_, F_SETFL, O_NONBLOCK);
  } else {
    pollfd p{pidPipe[0], POLLIN, 0};
    pid_t child = -1;
    if (::poll(&p, 1, static_cast<int>(defaultWait.count())) == 1 &&
        ::read(pidPipe[0], &child, sizeof child) == static_cast<ssize_t>(sizeof child))
      programPid_ = child;
    else
      ADD_FAILURE() << "the stand-in shell did not start the program";
  }
  ::close(pidPipe[0]);
}

namespace {

// The foreground process group of the process's controlling terminal, from
// /proc (field 8 of stat), or 0.
pid_t terminalForeground(pid_t pid) {
  const std::string text = processFile(pid, "stat");
  auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string state;
  long parent = 0, group = 0, session = 0, terminal = 0, foreground = 0;
  fields >> state >> parent >> group >> session >> terminal >> foreground;
  return static_cast<pid_t>(foreground);
}

}  // namespace

bool TerminalSession::moveProgramToBackground(milliseconds timeout) {
  if (shellPid_ <= 0 || programPid_ <= 0) return false;
  ::kill(shellPid_, SIGUSR1);
  return waitFor([&] { return terminalForeground(shellPid_) == shellPid_; }, timeout);
}

bool TerminalSession::moveProgramToForeground(milliseconds timeout) {
  if (shellPid_ <= 0 || programPid_ <= 0) return false;
  ::kill(shellPid_, SIGUSR2);
  return waitFor([&] { return terminalForeground(shellPid_) == programPid_; }, timeout);
}

void TerminalSession::kill() {
  if (shellPid_ <= 0 || exit_) return;
  if (programPid_ > 0) {
    ::kill(-programPid_, SIGKILL);
    ::kill(programPid_, SIGKILL);
  }
  ::kill(shellPid_, SIGKILL);
  int status = 0;
  ::waitpid(shellPid_, &status, 0);
  exit_ = ExitInfo{status, 0};
}

void TerminalSession::answerTerminal(const char* bytes, std::size_t length) {
  terminalAnswer_.append(bytes, length);
  // Hand on each complete sequence; count the cursor-position reports.
  while (!terminalAnswer_.empty()) {
    std::size_t end = 0;
    if (terminalAnswer_.size() >= 2 && terminalAnswer_[0] == '\x1b' && terminalAnswer_[1] == '[') {
      std::size_t i = 2;
      while (i < terminalAnswer_.size() && !(terminalAnswer_[i] >= 0x40 && terminalAnswer_[i] <= 0x7e)) ++i;
      if (i == terminalAnswer_.size()) return;
      end = i + 1;
    } else if (terminalAnswer_[0] == '\x1b' && terminalAnswer_.size() == 1) {
      return;
    } else {
      end = 1;
    }
    std::string sequence = terminalAnswer_.substr(0, end);
    terminalAnswer_.erase(0, end);
    bool report = sequence.size() > 2 && sequence.back() == 'R';
    if (report) ++cursorRequests_;
    if (!report || cursorReports_ == CursorReports::answer) {
      if (master_ >= 0) writeAll(master_, sequence);
    } else if (cursorReports_ == CursorReports::held) {
      heldReports_ += sequence;
    }
  }
}

void TerminalSession::releaseCursorReports() {
  if (master_ >= 0) writeAll(master_, heldReports_);
  heldReports_.clear();
}

void TerminalSession::feed(const char* bytes, std::size_t length) {
  output_.append(bytes, length);
  vterm_input_write(vterm_, bytes, length);
  vterm_screen_flush_damage(screen_);
}

void TerminalSession::readPipe(int& fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) {
      ::close(fd);
      fd = -1;
    }
    return;
  }
}

// Waits at most the timeout for output or the shell's end, and reads what
// output there is. True when some was read.
bool TerminalSession::pump(milliseconds timeout) {
  pollfd fds[4];
  int count = 0;
  if (master_ >= 0) fds[count++] = {master_, POLLIN, 0};
  if (outPipe_ >= 0) fds[count++] = {outPipe_, POLLIN, 0};
  if (errPipe_ >= 0) fds[count++] = {errPipe_, POLLIN, 0};
  if (shellExited_ >= 0 && !exit_) fds[count++] = {shellExited_, POLLIN, 0};
  if (count == 0) {
    ::poll(nullptr, 0, static_cast<int>(timeout.count()));
    return false;
  }
  if (::poll(fds, static_cast<nfds_t>(count), static_cast<int>(timeout.count())) <= 0) return false;
  const std::size_t before = output_.size() + pipedOutput_.size() + pipedErrors_.size();
  if (master_ >= 0) test_terminal::readOutput(master_, milliseconds(0), [this](const char* bytes, std::size_t length) {
    feed(bytes, length);
  });
  if (outPipe_ >= 0) readPipe(outPipe_, pipedOutput_);
  if (errPipe_ >= 0) readPipe(errPipe_, pipedErrors_);
  return output_.size() + pipedOutput_.size() + pipedErrors_.size() != before;
}

// Reads everything written so far, without waiting. What the program wrote
// may still be on its way to the master (in the kernel's flip buffer), but a
// poll on the master moves it there first, so once the writer has returned
// from its write, its bytes are read here; a pipe's bytes are there at once.
void TerminalSession::drain() {
  while (pump(milliseconds(0))) {
  }
}

bool TerminalSession::type(std::string_view keys, milliseconds timeout) {
  return test_terminal::typeKeys(master_, keys, timeout,
                                 [this](const char* bytes, std::size_t length) { feed(bytes, length); });
}

bool TerminalSession::waitFor(const std::function<bool()>& condition, milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  // Output and the shell's end wake the wait; a condition on the process
  // (its state, the terminal's modes) is looked at again after 1 ms, then
  // less often while nothing happens, at least every 20 ms.
  int interval = 1;
  for (;;) {
    if (condition()) return true;
    if (exit_) {
      drain();
      return condition();
    }
    int left = remainingMilliseconds(deadline);
    if (left == 0) return false;
    interval = pump(milliseconds(left < interval ? left : interval)) ? 1 : std::min(2 * interval, 20);
    if (!exit_) {
      int status = 0;
      rusage usage{};
      if (shellPid_ > 0 && ::wait4(shellPid_, &status, WNOHANG, &usage) == shellPid_)
        exit_ = ExitInfo{status, usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                                     (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6};
    }
  }
}

bool TerminalSession::waitForText(std::string_view text, milliseconds timeout) {
  return waitFor(
      [&] {
        for (const std::string& line : screen())
          if (line.find(text) != std::string::npos) return true;
        return false;
      },
      timeout);
}

bool TerminalSession::waitForCursorRequests(int count, milliseconds timeout) {
  return waitFor([&] { return cursorRequests_ >= count; }, timeout);
}

// In this order: a signal already taken, keys already read (a poll on the
// slave moves keys still on their way from the master to where the program
// reads them, so none is missed), then the program seen in its wait. That
// wait began after the reads and the signals, since a key or a signal ends
// the wait it finds.
bool TerminalSession::waitingForKey() const {
  if (programPid_ <= 0 || slave_ < 0) return false;
  if (signalsPending(programPid_)) return false;
  pollfd unread{slave_, POLLIN, 0};
  if (::poll(&unread, 1, 0) != 0) return false;
  return processState(programPid_) == 'S' && inUnlimitedPoll(programPid_);
}

bool TerminalSession::waitForKeyWait(milliseconds timeout) {
  if (!waitFor([&] { return exit_.has_value() || waitingForKey(); }, timeout)) return false;
  // The program writes all it has before it waits.
  drain();
  return true;
}

std::optional<ExitInfo> TerminalSession::waitExit(milliseconds timeout) {
  if (!waitFor([&] { return exit_.has_value(); }, timeout)) return std::nullopt;
  drain();
  return exit_;
}

bool TerminalSession::waitStopped(milliseconds timeout) {
  return waitFor([&] { return programPid_ > 0 && processState(programPid_) == 'T'; }, timeout);
}

std::vector<std::string> TerminalSession::screen() const {
  std::vector<std::string> rows;
  for (int r = 0; r < rows_; ++r) rows.push_back(row(r));
  return rows;
}

std::string TerminalSession::row(int row) const {
  std::string text;
  for (int column = 0; column < columns_; ++column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    appendCell(text, cell);
  }
  return text;
}

ScreenPosition TerminalSession::cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return {position.row, position.col};
}

CellColours TerminalSession::colours(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
  const VTermState* state = vterm_obtain_state(vterm_);
  return {paletteIndex(state, cell.fg, true), paletteIndex(state, cell.bg, false)};
}

CellColours TerminalSession::penColours() const {
  const VTermState* state = vterm_obtain_state(vterm_);
  VTermValue foreground{}, background{};
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &foreground);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &background);
  return {paletteIndex(state, foreground.color, true), paletteIndex(state, background.color, false)};
}

void TerminalSession::showOnTerminal(std::string_view bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void TerminalSession::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vterm_, rows, columns);
  vterm_screen_flush_damage(screen_);
  test_terminal::setWindowSize(master_, rows, columns);
}

bool TerminalSession::sendSignal(int signal) { return programPid_ > 0 && ::kill(programPid_, signal) == 0; }

TerminalModes TerminalSession::modes() const {
  TerminalModes result;
  termios modes{};
  if (slave_ < 0 || ::tcgetattr(slave_, &modes) != 0) return result;
  result.inputFlags = modes.c_iflag;
  result.outputFlags = modes.c_oflag;
  result.controlFlags = modes.c_cflag;
  result.localFlags = modes.c_lflag;
  std::memcpy(result.controlCharacters, modes.c_cc, sizeof result.controlCharacters);
  return result;
}

bool TerminalSession::waitForModes(const std::function<bool(const TerminalModes&)>& condition,
                                   milliseconds timeout) {
  return waitFor([&] { return condition(modes()); }, timeout);
}

void TerminalSession::closeTerminal() {
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
  master_ = -1;
  slave_ = -1;
}

std::string TerminalSession::picture() const {
  ScreenPosition at = cursor();
  return "cursor " + std::to_string(at.row) + " " + std::to_string(at.column) + "\n" + joinRows(screen());
}

}  // namespace quelmaris::e2e
