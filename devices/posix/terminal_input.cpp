// The POSIX terminal device: keys, the cursor-position report at start, and
// the resize event.
//
// Keys are read from the keyboard descriptor in raw mode and decoded by the
// key decoder one byte at a time. The wait is a poll on the keyboard and on
// the wake-up pipe the signal handlers write to, so a stop, a continue or a
// resize is seen at once. Everything gathered for the screen is written just
// before that wait, in one write (more only when it fills the encoder's
// buffer). The bytes read and the keys kept are a TypedInput
// (devices/vt/typed_input.h), as in the browser's device.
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
namespace {

long long monotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool operator!=(GridSize a, GridSize b) { return a.columns != b.columns || a.rows != b.rows; }

}  // namespace

PosixTerminal::Wait PosixTerminal::waitForInput(int timeoutMilliseconds) {
  if (hasUndecodedBytes(input_)) return Wait::input;
  // A read without the wait would miss the signals: the poll watches the
  // wake-up pipe too.
  pollfd watched[2] = {{keyboardFd_, POLLIN, 0}, {wakePipeFd(), POLLIN, 0}};
  const int ready = systemCalls.pollFds(watched, 2, timeoutMilliseconds);
  if (ready == 0) return Wait::quiet;
  if (ready < 0) {
    if (errno == EINTR || errno == EAGAIN) return Wait::signal;
    endAsSignal(SIGHUP);
  }
  if (watched[1].revents != 0) drainWakePipe();
  if (watched[0].revents != 0) {
    const ssize_t got = systemCalls.readBytes(keyboardFd_, input_.bytes, sizeof input_.bytes);
    if (got > 0) {
      input_.start = 0;
      input_.end = static_cast<int>(got);
      return Wait::input;
    }
    // End of file or EIO: the terminal is gone. End as its hang-up would,
    // instead of polling a dead descriptor for ever.
    if (got == 0 || (errno != EINTR && errno != EAGAIN)) endAsSignal(SIGHUP);
  }
  return Wait::signal;
}

bool PosixTerminal::askCursorPosition() {
  encodeCursorRequest(encoder_);
  flushOutput();
  const long long deadline = monotonicMilliseconds() + cursorReportMilliseconds;
  for (;;) {
    const ReportSearch search = lookForCursorReport(input_, encoder_);
    if (search != ReportSearch::readMore) return search == ReportSearch::found;
    handleSignals();
    const long long remaining = deadline - monotonicMilliseconds();
    if (remaining <= 0) return false;
    const bool quietEndsEscape = needsQuietTime(input_.decoder) && remaining > escapeQuietMilliseconds;
    const int timeout = quietEndsEscape ? escapeQuietMilliseconds : static_cast<int>(remaining);
    if (waitForInput(timeout) == Wait::quiet && quietEndsEscape) noteQuietTime(input_.decoder);
  }
}

int PosixTerminal::nextKey() {
  // With no signal noted, a key already read is handed out at once.
  if (!terminalSignalNoted) {
    const int key = takeKey(input_);
    if (key != noKey) return key;
  }
  for (;;) {
    terminalSignalNoted = 0;
    handleNotedSignals();
    if (takeResize()) {
      const GridSize before = encoder_.grid;
      screen_ = readScreenSize();
      encodeResize(encoder_, screen_);
      if (encoder_.grid != before) return resizedKey;
      continue;
    }
    const int key = takeKey(input_);
    if (key != noKey) return key;
    // Started or continued in the background: raw mode once the program is
    // the foreground job.
    if (!rawModeTaken() && inForeground()) {
      takeRawMode();
      encodeRedraw(encoder_);
    }
    // About to wait: everything gathered goes out in one write.
    flushOutput();
    // Blocks without a time limit, except for the short quiet time that
    // tells a lone Esc from the start of a key's sequence.
    const bool escapePending = needsQuietTime(input_.decoder);
    if (waitForInput(escapePending ? escapeQuietMilliseconds : -1) == Wait::quiet) noteQuietTime(input_.decoder);
  }
}

}  // namespace quelmaris
