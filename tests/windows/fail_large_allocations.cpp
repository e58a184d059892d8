// Linked into a test variant of quelmaris.exe to make every allocation of
// 10000 bytes or more fail, as on a machine out of memory: the program's
// working storage (the answer line alone is over 10000 bytes) cannot be had
// at start. A Windows program cannot be given a preloaded library, so the
// replaceable global allocation functions are replaced instead.
#include <cstdlib>
#include <new>

namespace {
constexpr std::size_t largest = 10000;
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (size >= largest) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

void* operator new(std::size_t size) {
  void* storage = operator new(size, std::nothrow);
  if (storage == nullptr) throw std::bad_alloc();
  return storage;
}

void operator delete(void* storage) noexcept { std::free(storage); }
void operator delete(void* storage, std::size_t) noexcept { std::free(storage); }
void operator delete(void* storage, const std::nothrow_t&) noexcept { std::free(storage); }
