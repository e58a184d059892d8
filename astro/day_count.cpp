#include "astro/day_count.h"
namespace quelmaris {
// STUB: to be replaced.
bool isLeapYear(int) { return false; }
float dayNumber(CalendarDate, float, float, float) { return 0; }
float daysFromJ2000(float, float, CalendarDate) { return 0; }
}  // namespace quelmaris
