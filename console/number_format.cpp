#include "console/number_format.h"
namespace quelmaris {
// STUB: to be replaced.
NumberText formatNumber(Extended) { return {}; }
void printNumber(Console&, Extended) {}
}  // namespace quelmaris
