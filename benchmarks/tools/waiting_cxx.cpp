// Baseline for peak memory: a minimal C++ program that is linked with the
// C++ library as the program is (its operator new comes from there), says
// "ready" and waits on a read.
#include <unistd.h>

#include <memory>

int main() {
  std::unique_ptr<char[]> key(new char[1]);
  if (write(STDOUT_FILENO, "ready", 5) != 5) return 1;
  return read(STDIN_FILENO, key.get(), 1) == 1 ? 0 : 1;
}
