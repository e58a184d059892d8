// The POSIX terminal device: the key wait, and what comes before it.
//
// The VT device (devices/vt/vt_device.h) runs the key loop and the wait for
// the cursor-position report at start; this file gives it the wait. Keys
// are read from the keyboard descriptor in raw mode and decoded by the key
// decoder one byte at a time. The wait is a poll on the keyboard and on the
// wake-up pipe the signal handlers write to, so a stop, a continue or a
// resize is seen at once. Everything gathered for the screen is written just
// before the key wait, in one write (more only when it fills the encoder's
// buffer).
//
// The cursor-position request is made once, at start: the terminal's answer
// says where the first text goes. Keys typed before the answer are kept in
// order; an answer that comes after the time limit is swallowed like any
// other sequence. After a continue or a resize the terminal is not asked
// again: the screen is drawn from the shadow grid, whose cursor is the
// program's own.
#include <errno.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include "devices/posix/posix_terminal.h"
#include "devices/posix/system_calls.h"

namespace quelmaris {

double PosixTerminal::nowMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
}

void PosixTerminal::prepareKeyWait() {
  // Started or continued in the background: raw mode once the program is
  // the foreground job.
  if (!rawModeTaken() && inForeground()) {
    takeRawMode();
    encodeRedraw(encoder_);
  }
}

int PosixTerminal::waitForBytes(unsigned char* bytes, int capacity, int timeoutMilliseconds) {
  // A read without the wait would miss the signals: the poll watches the
  // wake-up pipe too.
  pollfd watched[2] = {{keyboardFd_, POLLIN, 0}, {wakePipeFd(), POLLIN, 0}};
  const int ready = systemCalls.pollFds(watched, 2, timeoutMilliseconds);
  if (ready == 0) return 0;
  if (ready < 0) {
    if (errno == EINTR || errno == EAGAIN) return -1;
    endAsSignal(SIGHUP);
  }
  if (watched[1].revents != 0) drainWakePipe();
  if (watched[0].revents != 0) {
    const ssize_t got = systemCalls.readBytes(keyboardFd_, bytes, static_cast<std::size_t>(capacity));
    if (got > 0) return static_cast<int>(got);
    // End of file or EIO: the terminal is gone. End as its hang-up would,
    // instead of polling a dead descriptor for ever.
    if (got == 0 || (errno != EINTR && errno != EAGAIN)) endAsSignal(SIGHUP);
  }
  return -1;
}

}  // namespace quelmaris
