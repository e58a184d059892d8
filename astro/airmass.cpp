#include "astro/airmass.h"
namespace quelmaris {
// STUB: to be replaced.
float airmass(float) { return 0; }
float transmissivity(float, float) { return 0; }
}  // namespace quelmaris
