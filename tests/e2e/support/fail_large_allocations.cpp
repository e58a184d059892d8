// Preloaded into the program to make every allocation of 10000 bytes or
// more fail, as on a machine out of memory: the program's working storage
// (the answer line alone is over 10000 bytes) cannot be had at start.
#include <cstddef>

extern "C" void* __libc_malloc(std::size_t size);

extern "C" void* malloc(std::size_t size) {
  constexpr std::size_t largest = 10000;
  if (size >= largest) return nullptr;
  return __libc_malloc(size);
}
