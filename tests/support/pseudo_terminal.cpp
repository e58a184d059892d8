#include "pseudo_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quelmaris::test_terminal {
namespace {

using Clock = std::chrono::steady_clock;

int millisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

bool openPseudoTerminal(PseudoTerminal& terminal, int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (::openpty(&terminal.master, &terminal.slave, nullptr, nullptr, &size) != 0) {
    terminal.master = terminal.slave = -1;
    return false;
  }
  ::fcntl(terminal.master, F_SETFD, FD_CLOEXEC);
  ::fcntl(terminal.slave, F_SETFD, FD_CLOEXEC);
  ::fcntl(terminal.master, F_SETFL, ::fcntl(terminal.master, F_GETFL) | O_NONBLOCK);
  return true;
}

void closePseudoTerminal(PseudoTerminal& terminal) {
  if (terminal.slave >= 0) ::close(terminal.slave);
  if (terminal.master >= 0) ::close(terminal.master);
  terminal.master = terminal.slave = -1;
}

void setWindowSize(int master, int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (master >= 0) ::ioctl(master, TIOCSWINSZ, &size);
}

bool readOutput(int master, std::chrono::milliseconds timeout, const OutputSink& sink) {
  pollfd readable{master, POLLIN, 0};
  if (::poll(&readable, 1, static_cast<int>(timeout.count())) <= 0) return false;
  bool got = false;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    sink(buffer, static_cast<std::size_t>(n));
    got = true;
  }
  return got;
}

bool typeKeys(int master, std::string_view keys, std::chrono::milliseconds timeout, const OutputSink& sink) {
  if (master < 0) return false;
  const auto deadline = Clock::now() + timeout;
  while (!keys.empty()) {
    pollfd p{master, POLLIN | POLLOUT, 0};
    if (::poll(&p, 1, millisecondsLeft(deadline)) <= 0) return false;
    if (p.revents & POLLIN) readOutput(master, std::chrono::milliseconds(0), sink);
    if (p.revents & POLLOUT) {
      const ssize_t n = ::write(master, keys.data(), keys.size());
      if (n > 0) {
        keys.remove_prefix(static_cast<std::size_t>(n));
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        return false;
      }
    }
    if (Clock::now() >= deadline && !keys.empty()) return false;
  }
  return true;
}

}  // namespace quelmaris::test_terminal
