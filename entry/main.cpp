// The program's entry on a POSIX system: the terminal device.
#include <unistd.h>

#include <cstring>

#include "devices/posix/posix_terminal.h"
#include "entry/start_program.h"

namespace {

// "quelmaris: <reason>" on standard error, in one write.
void sayOnStandardError(const char* reason) {
  char message[256] = "quelmaris: ";
  std::strncat(message, reason, sizeof message - std::strlen(message) - 2);
  std::strcat(message, "\n");
  if (write(STDERR_FILENO, message, std::strlen(message)) < 0) {
    // Nowhere left to say it.
  }
}

}  // namespace

int main() { return quelmaris::startProgram<quelmaris::PosixTerminal>(sayOnStandardError); }
