// Preloaded into the program to make one system call fail, as on a machine
// that refuses it: QUELMARIS_FAILING_CALL names it.
//
//   open          an open of /dev/tty fails with ENXIO (no terminal)
//   pipe2         pipe2 fails with EMFILE (no descriptor left)
//   sigaltstack   setting an alternate signal stack fails with ENOMEM
//
// Every other call goes on to the C library.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

namespace {

bool failing(const char* call) {
  const char* name = getenv("QUELMARIS_FAILING_CALL");
  return name != nullptr && strcmp(name, call) == 0;
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int openPassingOn(const char* symbol, const char* path, int flags, va_list rest) {
  if (failing("open") && strcmp(path, "/dev/tty") == 0) {
    errno = ENXIO;
    return -1;
  }
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(rest, mode_t) : 0;
  return next<int (*)(const char*, int, ...)>(symbol)(path, flags, mode);
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const int fd = openPassingOn("open", path, flags, rest);
  va_end(rest);
  return fd;
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const int fd = openPassingOn("open64", path, flags, rest);
  va_end(rest);
  return fd;
}

extern "C" int pipe2(int fds[2], int flags) {
  if (failing("pipe2")) {
    errno = EMFILE;
    return -1;
  }
  return next<int (*)(int*, int)>("pipe2")(fds, flags);
}

extern "C" int sigaltstack(const stack_t* stack, stack_t* saved) {
  if (failing("sigaltstack") && stack != nullptr) {
    errno = ENOMEM;
    return -1;
  }
  return next<int (*)(const stack_t*, stack_t*)>("sigaltstack")(stack, saved);
}
