#include "devices/posix/system_calls.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quelmaris {
namespace {

int controlCall(int fd, unsigned long request, void* argument) { return ::ioctl(fd, request, argument); }
int openCall(const char* path, int flags) { return ::open(path, flags); }

constexpr SystemCalls realCalls = {
    ::read,   ::write,  ::poll,        ::tcgetattr, ::tcsetattr, controlCall,  ::sigaction, openCall,
    ::close,  ::isatty, ::getpgrp,     ::pipe2,     ::sigprocmask, ::raise,    ::sigaltstack,
};

}  // namespace

// Both set before any code runs, so a signal handler never finds them empty.
constinit const SystemCalls realSystemCalls = realCalls;
constinit SystemCalls systemCalls = realCalls;

}  // namespace quelmaris
