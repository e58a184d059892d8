// The system calls the POSIX terminal device makes, through one table, so
// that tests can put failures in their place: EINTR, EAGAIN, short writes,
// EIO, a tcsetattr that fails. The table holds the real calls; a test swaps
// an entry and puts it back (SystemCallsOverride does both).
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <termios.h>

#include <cstddef>

namespace quelmaris {

struct SystemCalls {
  ssize_t (*readBytes)(int fd, void* bytes, std::size_t count);
  ssize_t (*writeBytes)(int fd, const void* bytes, std::size_t count);
  int (*pollFds)(pollfd* fds, nfds_t count, int timeoutMilliseconds);
  int (*getModes)(int fd, termios* modes);
  int (*setModes)(int fd, int when, const termios* modes);
  // ioctl with one pointer argument: TIOCGWINSZ, TIOCGPGRP.
  int (*control)(int fd, unsigned long request, void* argument);
  int (*setAction)(int signalNumber, const struct sigaction* action, struct sigaction* saved);
};

// The calls the device makes; every entry starts as the real call.
extern SystemCalls systemCalls;
// The real calls.
extern const SystemCalls realSystemCalls;

// Replaces the table for as long as it lives, then puts the real calls back.
struct SystemCallsOverride {
  explicit SystemCallsOverride(const SystemCalls& calls) { systemCalls = calls; }
  ~SystemCallsOverride() { systemCalls = realSystemCalls; }
  SystemCallsOverride(const SystemCallsOverride&) = delete;
  SystemCallsOverride& operator=(const SystemCallsOverride&) = delete;
};

}  // namespace quelmaris
