#include "console/extended.h"
namespace quelmaris {
// STUB: to be replaced.
void setFloatingPointEnvironment() {}
}  // namespace quelmaris
