#include "astro/horizon.h"
namespace quelmaris {
// STUB: to be replaced.
float siderealTime(float, float, float) { return 0; }
float hourAngle(float, float) { return 0; }
HorizonResult horizonCoordinates(float, float, float) { return {}; }
}  // namespace quelmaris
