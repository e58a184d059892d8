// The records the observation dialogue holds from one question to the next.
#pragma once

#include <string_view>

#include "astro/day_count.h"
#include "astro/observation.h"
#include "astro/sexagesimal.h"

namespace quelmaris {

// Everything the dialogue keeps for the whole run. Each answer overwrites its
// own part; nothing else is reset but previousUT, at every new date.
struct DialogueRecords {
  ObservingSite site;
  SkyObject object;
  CalendarDate date;
  ClockTime time;
  // Universal Time of the current observation time, hours, not brought into
  // 0..24; every band of that time reuses it.
  float UT = 0;
  // UT of the time reported just before the current one on this date, or
  // noPreviousUT; read by the next-day rule of the day count.
  float previousUT = noPreviousUT;
  bool transmissivityRequested = false;
  float k = 0;  // extinction coefficient of the latest band
  // Field 1 of the latest yes/no answer as typed: a view into the console's
  // answer line, valid until the next question reads a line.
  std::string_view lastAnswer;
};

}  // namespace quelmaris
