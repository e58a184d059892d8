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

// Hands a file's lines (without their line ends) to line, in order, until
// it returns false; false when the file cannot be read.
using LineReader = bool (*)(const std::string& path, void* context, bool (*line)(void* context, std::string_view text));

struct NightPlatform {
  FileReader readFile = nullptr;                       // an objects file, whole
  LineReader readLines = nullptr;                      // an elements file, a line at a time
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

// An opened file's lines handed to line and the file closed (readLines on
// a stdio file): a 64 KiB buffer, whatever the file's length.
bool readOpenedLines(std::FILE* file, void* context, bool (*line)(void* context, std::string_view text));

// Exit statuses.
inline constexpr int nightWritten = 0;
inline constexpr int nightOutputFailed = 1;
inline constexpr int nightBadInput = 2;

// A rejection is one line on the error output ("quelmaris-night: ...") and
// nightBadInput, with nothing written to the output.
int runNightProgram(const std::vector<std::string_view>& args, const NightPlatform& platform);

}  // namespace quelmaris::night
