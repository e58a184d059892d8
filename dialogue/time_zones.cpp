#include "dialogue/time_zones.h"
namespace quelmaris {
// STUB: to be replaced.
float timeZoneOffset(int) { return 0; }
float chooseTimeZone(Console&) { return 0; }
}  // namespace quelmaris
