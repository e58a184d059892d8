// The TZif format of the zone database's compiled files (RFC 8536, versions
// 1 to 4), read from bytes wherever they come from: a file of the system's
// zoneinfo directory, or zone data built into the program.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "night/zones/civil_time.h"

namespace quelmaris::night {

struct LocalTimeType {
  std::int32_t utcOffset = 0;  // seconds east of UTC
  bool isDst = false;
  std::string abbreviation;
};

struct TzifData {
  int version = 1;  // 1 for the version byte NUL, else 2, 3 or 4
  // Strictly ascending instants (leap seconds already taken out, for the
  // "right/" files), each with the index in `types` of the local time that
  // starts there.
  std::vector<Seconds> transitions;
  std::vector<std::uint8_t> transitionTypes;
  std::vector<LocalTimeType> types;  // at least one; types[0] holds before the first transition
  // The footer's POSIX TZ string (version 2 and later), the local time
  // after the last transition; empty when the file has none.
  std::string footer;
};

struct TzifResult {
  std::optional<TzifData> data;
  std::string error;  // why data is empty
};

// Every count, index and offset is checked against the bytes before any
// storage is taken, so the storage is bounded by the input's size; the
// footer must be a valid POSIX TZ string (posix_zone_rule.h).
TzifResult parseTzif(std::span<const std::uint8_t> bytes);

}  // namespace quelmaris::night
