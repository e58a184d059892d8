#include "tmux_pane.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

extern char** environ;

namespace quelmaris::e2e {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* sessionName = "quelmaris";
// How often a wait looks at the pane again: tmux tells a client of a change
// in a pane only in control mode, so the waits ask with capture-pane or
// display-message until the condition holds.
constexpr milliseconds pollInterval{20};

int remaining(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

std::string uniqueSocketName() {
  static std::atomic<int> counter{0};
  return "quelmaris-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

constexpr std::string_view endedTitle = "quelmaris-ended-";

// The program run by the pane's shell, which then sets the pane's title to
// the program's exit status (OSC 2, nothing drawn, the cursor unmoved) and
// keeps the pane open. tmux handles a pane's output in order, so once the
// title shows, everything the program wrote has been drawn; and while the
// shell holds the terminal open nothing is lost. (tmux 3.3 closes a pane's
// terminal as soon as its process ends and drops output not yet read, even
// with remain-on-exit.) The sleep is bounded so that a server left behind by
// a test that died goes away with its last pane.
std::string shellCommand(const std::string& program) {
  std::string quoted = "'";
  for (char c : program) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  return quoted + "; printf '\\033]2;" + std::string(endedTitle) + "%d\\007' $?; exec sleep 600";
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> rows;
  std::istringstream stream(text);
  for (std::string row; std::getline(stream, row);) rows.push_back(trimRight(row));
  return rows;
}

// tmux reads an argument that ends in ';' as the end of a command; "\;" is
// a literal ';'.
std::string literalArgument(std::string text) {
  if (!text.empty() && text.back() == ';') text.insert(text.size() - 1, "\\");
  return text;
}

// A server that has ended but is not yet reaped (it is nobody's child here)
// counts as gone, and so does a process that is not a tmux server.
bool serverRunning(int pid) {
  if (pid <= 0) return false;
  // Read with read itself: a stream throws when the process goes while it
  // reads (ESRCH).
  std::string text;
  const int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[1024];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  auto close = text.rfind(')');
  return text.find("(tmux") != std::string::npos && close != std::string::npos && close + 2 < text.size() &&
         text[close + 2] != 'Z';
}

// A descriptor for the process (Linux 5.3 on), or -1. It stays with that
// very process: its id given to another one later changes nothing.
int processDescriptor(int pid) { return pid > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)) : -1; }

// Waits until the process has ended (a zombie counts as ended, whoever its
// parent is: the descriptor becomes readable then), at most until the
// deadline; false when it still runs.
bool waitForEnd(int process, Clock::time_point deadline) {
  pollfd watched{process, POLLIN, 0};
  int ready;
  while ((ready = ::poll(&watched, 1, remaining(deadline))) < 0 && errno == EINTR) {
  }
  return ready > 0;
}

}  // namespace

bool TmuxCommand::succeeded() const { return finished && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

std::string TmuxCommand::describe() const {
  if (!finished) return "tmux did not finish in time";
  return "tmux " + ExitInfo{status, 0}.describe() + (errors.empty() ? "" : ": " + trimRight(errors));
}

TmuxPane::TmuxPane(int columns, int rows, std::string program) : socket_(uniqueSocketName()) {
#ifdef QUELMARIS_EXECUTABLE
  if (program.empty()) program = QUELMARIS_EXECUTABLE;
#endif
  // The options come before the session, so that its pane is made with them:
  // the scroll-back limit of a pane is fixed when the pane is made.
  TmuxCommand start = run({"start-server", ";",                                 //
                           "set-option", "-g", "history-limit", "100000", ";",  //
                           "set-option", "-g", "default-shell", "/bin/sh", ";",  //
                           "new-session", "-d", "-s", sessionName, "-x", std::to_string(columns), "-y",
                           std::to_string(rows), shellCommand(program)});
  if (!start.succeeded()) {
    ADD_FAILURE() << "cannot start tmux: " << start.describe();
    return;
  }
  if (std::optional<std::string> shown = display("#{pid} #{socket_path}")) {
    std::istringstream fields(*shown);
    fields >> serverPid_ >> std::ws;
    std::getline(fields, socketPath_);
  }
  std::optional<std::string> size = display("#{pane_width}x#{pane_height}");
  if (!size || *size != std::to_string(columns) + "x" + std::to_string(rows)) {
    ADD_FAILURE() << "the tmux pane is " << size.value_or("(unknown)") << ", not " << columns << "x" << rows;
    return;
  }
  started_ = true;
}

TmuxPane::~TmuxPane() {
  // Only this pane's server, by its own socket; if it does not go, its
  // process is killed through a descriptor taken for the id it reported.
  run({"kill-server"});
  const int server = processDescriptor(serverPid_);
  if (server >= 0 && serverRunning(serverPid_) && !waitForEnd(server, Clock::now() + defaultWait)) {
    ::syscall(SYS_pidfd_send_signal, server, SIGKILL, nullptr, 0);
    waitForEnd(server, Clock::now() + defaultWait);
  }
  if (server >= 0) ::close(server);
  // tmux 3.3 leaves its socket behind when the server ends.
  if (!socketPath_.empty() && !serverRunning(serverPid_)) ::unlink(socketPath_.c_str());
}

TmuxCommand TmuxPane::run(const std::vector<std::string>& arguments, milliseconds timeout) {
  TmuxCommand result;
  std::vector<std::string> words{"tmux", "-L", socket_, "-f", "/dev/null"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // Not the tmux the tests may themselves run in.
  std::vector<char*> envp;
  for (char** entry = environ; *entry; ++entry)
    if (std::strncmp(*entry, "TMUX=", 5) != 0 && std::strncmp(*entry, "TMUX_PANE=", 10) != 0)
      envp.push_back(*entry);
  envp.push_back(nullptr);

  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return result;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  pid_t pid = -1;
  int spawned = ::posix_spawnp(&pid, "tmux", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  if (spawned != 0) {
    ::close(out[0]);
    ::close(err[0]);
    result.errors = std::string("cannot run tmux: ") + std::strerror(spawned);
    lastError_ = result.errors;
    return result;
  }

  auto deadline = Clock::now() + timeout;
  int fds[2] = {out[0], err[0]};
  std::string* into[2] = {&result.output, &result.errors};
  while ((fds[0] >= 0 || fds[1] >= 0) && remaining(deadline) > 0) {
    pollfd watched[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
    if (::poll(watched, 2, remaining(deadline)) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i] < 0 || watched[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = ::read(fds[i], buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i]);
        fds[i] = -1;
      }
    }
  }
  for (int fd : fds)
    if (fd >= 0) ::close(fd);
  // The child is not reaped before the wait: its id stays its own.
  const int child = processDescriptor(pid);
  result.finished = child >= 0 && waitForEnd(child, deadline);
  if (child >= 0) ::close(child);
  if (!result.finished) ::kill(pid, SIGKILL);
  while (::waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {
  }
  if (!result.succeeded()) lastError_ = result.describe();
  return result;
}

std::optional<std::string> TmuxPane::display(const char* format) {
  TmuxCommand shown = run({"display-message", "-p", "-t", sessionName, format});
  if (!shown.succeeded()) return std::nullopt;
  return trimRight(shown.output.substr(0, shown.output.find('\n')));
}

bool TmuxPane::type(std::string_view keys) {
  std::vector<std::string> commands;
  auto add = [&](std::vector<std::string> command) {
    if (!commands.empty()) commands.push_back(";");
    commands.insert(commands.end(), command.begin(), command.end());
  };
  std::string text;
  auto flushText = [&] {
    if (!text.empty()) add({"send-keys", "-t", sessionName, "-l", "--", literalArgument(text)});
    text.clear();
  };
  for (char key : keys) {
    if (key >= 32 && key < 127) {
      text += key;
      continue;
    }
    flushText();
    if (key == '\r') {
      add({"send-keys", "-t", sessionName, "Enter"});
    } else if (key == 127) {
      add({"send-keys", "-t", sessionName, "BSpace"});
    } else {
      ADD_FAILURE() << "no tmux key for byte " << static_cast<int>(static_cast<unsigned char>(key));
      return false;
    }
  }
  flushText();
  return commands.empty() || run(commands).succeeded();
}

std::optional<std::vector<std::string>> TmuxPane::capture(bool withScrollback) {
  std::vector<std::string> arguments{"capture-pane", "-p", "-t", sessionName};
  if (withScrollback) arguments.insert(arguments.end(), {"-S", "-", "-E", "-"});
  TmuxCommand captured = run(arguments);
  if (!captured.succeeded()) return std::nullopt;
  return lines(captured.output);
}

std::optional<ScreenPosition> TmuxPane::cursor() {
  std::optional<std::string> shown = display("#{cursor_y} #{cursor_x}");
  if (!shown) return std::nullopt;
  ScreenPosition position{};
  std::istringstream fields(*shown);
  if (!(fields >> position.row >> position.column)) return std::nullopt;
  return position;
}

std::optional<bool> TmuxPane::cursorVisible() {
  std::optional<std::string> shown = display("#{cursor_flag}");
  if (!shown) return std::nullopt;
  return *shown == "1";
}

bool TmuxPane::waitForText(std::string_view text, milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    if (std::optional<std::vector<std::string>> rows = capture(false))
      for (const std::string& row : *rows)
        if (row.find(text) != std::string::npos) return true;
    if (remaining(deadline) == 0) return false;
    std::this_thread::sleep_for(pollInterval);
  }
}

std::optional<ExitInfo> TmuxPane::waitExit(milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    if (std::optional<std::string> title = display("#{pane_title}"); title && title->rfind(endedTitle, 0) == 0) {
      // The shell's $?: 128 + N for a program ended by signal N.
      int status = std::atoi(title->c_str() + endedTitle.size());
      bool bySignal = status > 128 && status < 128 + NSIG;
      return ExitInfo{bySignal ? W_EXITCODE(0, status - 128) : W_EXITCODE(status, 0), 0};
    }
    if (remaining(deadline) == 0) return std::nullopt;
    std::this_thread::sleep_for(pollInterval);
  }
}

}  // namespace quelmaris::e2e
