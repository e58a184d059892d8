#include "tmux_pane.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

extern char** environ;

namespace quelmaris::e2e {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* sessionName = "quelmaris";
// How often a wait looks at the pane again.
constexpr milliseconds pollInterval{20};

int remaining(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

std::string uniqueSocketName() {
  static std::atomic<int> counter{0};
  return "quelmaris-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// The program as a command for the pane's shell: exec'd, so that the pane's
// process, its exit status and its signal are the program's own.
std::string shellCommand(const std::string& program) {
  std::string quoted = "'";
  for (char c : program) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return "exec " + quoted + "'";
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

bool processExists(int pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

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
  TmuxCommand start = run({"start-server", ";",                                   //
                           "set-option", "-g", "history-limit", "100000", ";",    //
                           "set-option", "-g", "remain-on-exit", "on", ";",       //
                           "set-option", "-g", "remain-on-exit-format", "", ";",  //
                           "new-session", "-d", "-s", sessionName, "-x", std::to_string(columns), "-y",
                           std::to_string(rows), shellCommand(program)});
  if (!start.succeeded()) {
    ADD_FAILURE() << "cannot start tmux: " << start.describe();
    return;
  }
  std::optional<std::string> pid = display("#{pid}");
  if (pid) serverPid_ = std::atoi(pid->c_str());
  std::optional<std::string> size = display("#{pane_width}x#{pane_height}");
  if (!size || *size != std::to_string(columns) + "x" + std::to_string(rows)) {
    ADD_FAILURE() << "the tmux pane is " << size.value_or("(unknown)") << ", not " << columns << "x" << rows;
    return;
  }
  started_ = true;
}

TmuxPane::~TmuxPane() {
  // Only this pane's server, by its own socket; if it does not go, its
  // process is killed by the id it reported.
  run({"kill-server"});
  auto deadline = Clock::now() + defaultWait;
  while (processExists(serverPid_) && remaining(deadline) > 0) std::this_thread::sleep_for(pollInterval);
  if (processExists(serverPid_)) ::kill(serverPid_, SIGKILL);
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
  for (;;) {
    pid_t done = ::waitpid(pid, &result.status, WNOHANG);
    if (done == pid) {
      result.finished = true;
      break;
    }
    if (done < 0 && errno != EINTR) break;
    if (remaining(deadline) == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &result.status, 0);
      break;
    }
    std::this_thread::sleep_for(milliseconds(2));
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
    // "1 STATUS SIGNAL" once dead; one of the two numbers is empty.
    if (std::optional<std::string> shown = display("#{pane_dead} #{pane_dead_status} #{pane_dead_signal}");
        shown && shown->rfind("1 ", 0) == 0) {
      std::istringstream fields(shown->substr(2));
      int value = 0;
      if (!(fields >> value)) return std::nullopt;
      bool bySignal = (*shown)[2] == ' ';
      return ExitInfo{bySignal ? W_EXITCODE(0, value) : W_EXITCODE(value, 0), 0};
    }
    if (remaining(deadline) == 0) return std::nullopt;
    std::this_thread::sleep_for(pollInterval);
  }
}

}  // namespace quelmaris::e2e
