// quelmaris-night from its arguments to its exit status, on any platform:
// what differs between platforms (files, output, the zone data, the
// system's zone, the clock) comes in through one record of functions.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "night/program/command_line.h"
#include "night/zones/civil_time.h"
#include "night/zones/time_zone.h"

namespace quelmaris::night {

struct NightPlatform {
  FileReader readFile = nullptr;                       // an objects file, whole
  bool (*writeOutput)(std::string_view text) = nullptr;  // standard output
  void (*writeError)(std::string_view line) = nullptr;   // standard error
  TimeZoneResult (*loadZone)(std::string_view name) = nullptr;
  TimeZoneResult (*systemZone)() = nullptr;
  std::optional<std::string> (*zoneDataVersion)() = nullptr;
  Seconds (*now)() = nullptr;
};

// An opened objects file read whole and closed; false when reading failed
// or the file is larger than any list of 100000 objects needs.
bool readOpenedFile(std::FILE* file, std::string& text);

// Exit statuses.
inline constexpr int nightWritten = 0;
inline constexpr int nightOutputFailed = 1;
inline constexpr int nightBadInput = 2;

// A rejection is one line on the error output ("quelmaris-night: ...") and
// nightBadInput, with nothing written to the output.
int runNightProgram(const std::vector<std::string_view>& args, const NightPlatform& platform);

}  // namespace quelmaris::night
