// The system calls the POSIX terminal device makes, through one table, so
// that tests can put failures in their place: EINTR, EAGAIN, short writes,
// EIO, a tcsetattr that fails, an open, pipe2 or sigaltstack that fails at
// start. The table holds the real calls; a test swaps an entry and puts it
// back (SystemCallsOverride does both).
//
// The signal handlers call through the table too (the wake-up pipe's write,
// the give-back's write and tcsetattr, sigprocmask, sigaction, raise): a
// read of a function pointer from static storage is async-signal-safe, and
// every real entry they use is an async-signal-safe call. A test replaces
// the table only while no handler of the device can run.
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
  // open without a mode: nothing is created.
  int (*openFile)(const char* path, int flags);
  int (*closeFile)(int fd);
  int (*isTerminal)(int fd);
  pid_t (*processGroup)();
  int (*makePipe)(int fds[2], int flags);
  int (*maskSignals)(int how, const sigset_t* signals, sigset_t* saved);
  int (*raiseSignal)(int signalNumber);
  int (*setAlternateStack)(const stack_t* stack, stack_t* saved);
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
