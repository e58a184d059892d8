// The two-line report of one observation pass.
#pragma once

#include "astro/day_count.h"
#include "astro/horizon.h"
#include "astro/sexagesimal.h"
#include "console/console.h"

namespace quelmaris {

void printObservationReport(Console& console, CalendarDate date, ClockTime time,
                            HorizonResult result, bool transmissivityRequested);

}  // namespace quelmaris
