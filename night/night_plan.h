// One night's plan written as JSON: the request resolved to a zone and a
// date, the night's events and windows from the modern model, and its rows
// from the chosen model.
#pragma once

#include <optional>
#include <string>

#include "night/civil_time.h"
#include "night/command_line.h"
#include "night/json_writer.h"
#include "night/time_zone.h"

namespace quelmaris::night {

struct ResolvedNight {
  NightRequest request;
  std::string zoneName;
  TimeZone zone;
  CivilDate date;                       // the evening's date
  std::optional<std::string> tzdataVersion;
  std::string programVersion;
};

// The evening date of the night that holds `now`: today from local noon on,
// yesterday before it.
CivilDate tonight(const TimeZone& zone, Seconds now);

// The whole JSON document, ending in a line break; false when the sink
// failed.
bool writeNightJson(const ResolvedNight& night, JsonWriter& writer);

}  // namespace quelmaris::night
