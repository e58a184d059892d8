// Windows' own zone names and the zone database's: what the Windows program
// takes for the system's zone (GetDynamicTimeZoneInformation's
// TimeZoneKeyName, "Eastern Standard Time") mapped to a zone of the database
// by the Unicode CLDR's table (night/zones/generate_windows_zones.py).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "night/zones/time_zone.h"

namespace quelmaris::night {

struct WindowsZoneName {
  std::string_view windows;  // "Eastern Standard Time"
  std::string_view iana;     // "America/New_York"
};

// CLDR's territory "001" entries, sorted by Windows name (generated).
std::span<const WindowsZoneName> windowsZoneNames();

// The database's name of a Windows zone; nothing for one the table has not.
std::optional<std::string_view> ianaNameOfWindowsZone(std::string_view windowsName);

// The zone of a Windows zone the table has not: its offset now (seconds east
// of UTC) for all time, named so that the output says what happened,
// `UTC-05:00 (Windows zone "Name" unknown)`, its abbreviation "UTC-05:00".
TimeZone unknownWindowsZone(std::string_view windowsName, std::int32_t offsetSeconds);

}  // namespace quelmaris::night
