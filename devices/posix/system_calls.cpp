#include "devices/posix/system_calls.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace quelmaris {
namespace {

int controlCall(int fd, unsigned long request, void* argument) { return ::ioctl(fd, request, argument); }

constexpr SystemCalls realCalls = {::read, ::write, ::poll, ::tcgetattr, ::tcsetattr, controlCall, ::sigaction};

}  // namespace

// Both set before any code runs, so a signal handler never finds them empty.
constinit const SystemCalls realSystemCalls = realCalls;
constinit SystemCalls systemCalls = realCalls;

}  // namespace quelmaris
