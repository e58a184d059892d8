#include "astro/sexagesimal.h"
namespace quelmaris {
// STUB: to be replaced.
float angleFromDms(SexagesimalTriple) { return 0; }
float hoursFromHms(SexagesimalTriple) { return 0; }
float universalTime(ClockTime, float) { return 0; }
}  // namespace quelmaris
