#include "dialogue/observation_report.h"
namespace quelmaris {
// STUB: to be replaced.
void printObservationReport(Console&, CalendarDate, ClockTime, HorizonResult, bool) {}
}  // namespace quelmaris
