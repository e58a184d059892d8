// with_code_page CODEPAGE PROGRAM: sets the console's input and output code
// page, runs the program on the same console, and ends with its exit
// status. Wine's console starts in code page 437; the tests run the program
// in 65001 (UTF-8) with this.
#include <windows.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const UINT codePage = static_cast<UINT>(std::atoi(argv[1]));
  if (SetConsoleOutputCP(codePage) == 0 || SetConsoleCP(codePage) == 0) return 3;
  std::string commandLine = std::string("\"") + argv[2] + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process) == 0) {
    return 4;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
