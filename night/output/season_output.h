// A season written out: text (a table of nights, then the summary per
// object), JSON (the nights with the night's own keys, then the summary)
// and CSV (one line per night and object), each night written as soon as
// it is planned.
#pragma once

#include "night/output/output_writer.h"
#include "night/plan/season.h"

namespace quelmaris::night {

// false when the sink failed. night's date is moved through the season.
bool writeSeasonText(ResolvedNight& night, OutputWriter& writer);
bool writeSeasonJson(ResolvedNight& night, OutputWriter& writer);
bool writeSeasonCsv(ResolvedNight& night, OutputWriter& writer);

// The dusk and dawn of the night's chosen darkness.
std::optional<Instant> darknessDusk(const NightPlan& plan);
std::optional<Instant> darknessDawn(const NightPlan& plan);

// The longest of an object's windows of the night (the first of equals);
// none without a window.
const Window* longestWindow(const ObjectNight& object);

}  // namespace quelmaris::night
