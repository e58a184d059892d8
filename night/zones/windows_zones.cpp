/*
 * Maps a Windows zone name to the database's name by binary search over the sorted generated
 * table, and for a name the table lacks builds a fixed-offset zone labelled with its offset.
 */
#include "night/zones/windows_zones.h"

#include <algorithm>
#include <string>

namespace quelmaris::night {

std::optional<std::string_view> ianaNameOfWindowsZone(std::string_view windowsName) {
  const std::span<const WindowsZoneName> names = windowsZoneNames();
  const auto found = std::lower_bound(names.begin(), names.end(), windowsName,
                                      [](const WindowsZoneName& entry, std::string_view name) {
                                        return entry.windows < name;
                                      });
  // lower_bound returns the first entry not less than the name, so an exact comparison is still
  // needed.
  if (found == names.end() || found->windows != windowsName) return std::nullopt;
  return found->iana;
}

TimeZone unknownWindowsZone(std::string_view windowsName, std::int32_t offsetSeconds) {
  // Negated in 64 bits so the lowest int32 offset cannot overflow.
  const std::int64_t magnitude = offsetSeconds < 0 ? -std::int64_t{offsetSeconds} : offsetSeconds;
  // For -18000: hours 5, minutes 0, giving "UTC-05:00"; leftover seconds are dropped.
  const std::int64_t hours = magnitude / 3600, minutes = magnitude % 3600 / 60;
  std::string offset = offsetSeconds < 0 ? "UTC-" : "UTC+";
  if (hours < 10) offset += '0';
  offset += std::to_string(hours) + ':';
  offset += static_cast<char>('0' + minutes / 10);
  offset += static_cast<char>('0' + minutes % 10);
  TimeZone zone = fixedOffsetZone(offset, offsetSeconds);
  zone.name = offset + " (Windows zone \"" + std::string(windowsName) + "\" unknown)";
  return zone;
}

}  // namespace quelmaris::night
