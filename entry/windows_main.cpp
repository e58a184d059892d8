// The Windows program's entry: the console device.
#include <cstring>

#include "devices/windows/windows_console.h"
#include "entry/start_program.h"

namespace {

// "quelmaris: <reason>" on the standard error handle, in one write.
void sayOnStandardError(const char* reason) {
  char message[256] = "quelmaris: ";
  std::strncat(message, reason, sizeof message - std::strlen(message) - 3);
  std::strcat(message, "\r\n");
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), message, static_cast<DWORD>(std::strlen(message)), &written, nullptr);
}

}  // namespace

int main() { return quelmaris::startProgram<quelmaris::WindowsConsole>(sayOnStandardError); }
