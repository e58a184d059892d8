// The POSIX terminal device: the writer.
//
// The grid operations go to the VT encoder (devices/vt/vt_encoder.h), which
// keeps the shadow grid and gathers the bytes; the VT device
// (devices/vt/vt_device.h) asks this device to act on noted signals before
// each of them. This file writes what the encoder hands over: when the
// program is about to wait for a key (nextKey), when its buffer is full, and
// when the terminal is given back. The grid size and the cursor come from
// the encoder: the window size is read at start and after SIGWINCH only.
#include <errno.h>
#include <poll.h>

#include "devices/posix/posix_terminal.h"
#include "devices/posix/system_calls.h"

namespace quelmaris {

bool writeToTerminal(int fd, const char* bytes, int length, int timeoutMilliseconds) {
  const bool limited = timeoutMilliseconds >= 0;
  while (length > 0) {
    if (limited) {
      pollfd display{fd, POLLOUT, 0};
      const int ready = systemCalls.pollFds(&display, 1, timeoutMilliseconds);
      if (ready == 0) return false;
      if (ready < 0) {
        if (errno == EINTR) continue;
        return false;
      }
    }
    const ssize_t written = systemCalls.writeBytes(fd, bytes, static_cast<std::size_t>(length));
    if (written > 0) {  // a short write goes round again with the rest
      bytes += written;
      length -= static_cast<int>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {  // someone made the descriptor non-blocking
      pollfd display{fd, POLLOUT, 0};
      if (systemCalls.pollFds(&display, 1, timeoutMilliseconds) == 0 && limited) return false;
      continue;
    }
    // EIO or EPIPE: the terminal is gone or refuses. The key wait notices a
    // hang-up.
    return false;
  }
  return true;
}

void PosixTerminal::sendBytes(void* terminal, const char* bytes, int length) {
  auto& self = *static_cast<PosixTerminal*>(terminal);
  // A refused write is dropped: the screen misses it, the program goes on.
  writeToTerminal(self.displayFd_, bytes, length, self.ending_ ? 200 : -1);
}

void PosixTerminal::flushOutput() { flushEncoder(encoder_); }

}  // namespace quelmaris
