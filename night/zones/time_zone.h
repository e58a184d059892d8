// Time zones of the planner: a zone read from TZif data, UTC or a fixed
// offset, found by name; the system's zone; and the local time of any
// instant, the changes in an interval, and the instants of a local reading.
//
// A zone is its table of transitions (from the file) and, after the last of
// them, the POSIX rule of the file's footer, which carries the zone past
// the table (Debian's files list transitions only up to 2037).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "night/zones/civil_time.h"
#include "night/zones/posix_zone_rule.h"
#include "night/zones/tzif.h"

namespace quelmaris::night {

struct TimeZone {
  std::string name;  // what the planner prints: "Europe/Berlin", "UTC", "UTC+05:45", ...
  // Strictly ascending; transitionTypes[i] indexes types. types[0] holds
  // before the first transition; after the last, the rule if there is one,
  // else the last transition's type.
  std::vector<Seconds> transitions;
  std::vector<std::uint8_t> transitionTypes;
  std::vector<LocalTimeType> types;  // never empty
  std::optional<PosixZoneRule> rule;
};

struct TimeZoneResult {
  std::optional<TimeZone> zone;
  std::string error;  // names the zone
};

// The zone of TZif bytes, named name.
TimeZoneResult zoneFromTzif(std::string name, std::span<const std::uint8_t> bytes);
// A zone that is a POSIX TZ string alone ("EST5EDT,M3.2.0,M11.1.0"), named
// by the string.
TimeZoneResult zoneFromPosixRule(std::string_view text);
TimeZone utcZone();
// offsetSeconds east of UTC; abbreviation and name are the given text.
TimeZone fixedOffsetZone(std::string text, std::int32_t offsetSeconds);

// "UTC+05:45", "UTC-4", "UTC+5", "UTC-03:30": ISO sign (east positive, the
// opposite of POSIX TZ), hours 0..18 in one or two digits, minutes 00..59
// in two, at most 18:00 in all; the offset in seconds east of UTC.
std::optional<std::int32_t> parseFixedOffsetName(std::string_view name);

// Whether name may be looked up under a zone directory: relative, made of
// non-empty components of letters, digits and "/_-+", no "." or "..",
// at most 255 characters. Else the reason.
std::optional<std::string> unsafeZoneName(std::string_view name);

// $TZDIR if set and not empty, else /usr/share/zoneinfo. (On Windows the
// variable is read as UTF-16 and given as UTF-8; every path here is UTF-8,
// opened there with _wfopen.)
std::string zoneDirectory();

// Files larger than this are not zone files.
inline constexpr std::size_t maxZoneFileBytes = 4 * 1024 * 1024;

// "UTC", a fixed offset, or an IANA name read from directory (zoneDirectory()
// when empty). Errors name the zone: unknown (with the nearest names of
// zoneNames(directory)), unsafe, unreadable, not TZif.
TimeZoneResult loadTimeZone(std::string_view name, const std::string& directory = {});

// A zone database held in memory, as a build without a zone directory
// compiles it in: every zone and link name of tzdata.zi, in that file's
// order, with its TZif bytes (a link's are its target's), and the
// database's version.
struct ZoneTableEntry {
  std::string_view name;
  std::span<const std::uint8_t> bytes;
};
struct ZoneTable {
  std::span<const ZoneTableEntry> entries;
  std::string_view version;
};

// As loadTimeZone, from the table: "UTC", a fixed offset, or a name of the
// table, with the same checks of the name and the same message for one the
// table has not (its nearest names taken from the table).
TimeZoneResult loadTimeZone(std::string_view name, const ZoneTable& table);

// The names of the zone database under directory (zoneDirectory() when
// empty): the zones ("Z name") and links ("L target name") of its
// tzdata.zi, in that file's order, when it can be read; else every TZif
// file found under directory, but for posix/ and right/, sorted.
std::vector<std::string> zoneNames(const std::string& directory = {});

// `unknown zone "NAME"; nearest: A, B, C`, the three of candidates nearest
// to name (a build with its zones built in passes its own list).
std::string unknownZoneMessage(std::string_view name, const std::vector<std::string>& candidates);

// Where the system's zone is found; systemTimeZone() fills it from the
// environment and the usual files.
struct SystemZoneSources {
  std::optional<std::string> tz;            // the TZ variable, if set
  std::string localtimePath = "/etc/localtime";
  std::string timezonePath = "/etc/timezone";
  std::string directory;                    // zone directory (zoneDirectory() when empty)
};

// The zone when none is given:
// - TZ set: empty is UTC; ":name" and "name" are looked up as loadTimeZone
//   does; a TZ that names no zone file may be a POSIX TZ string instead
//   (not after ':').
// - else /etc/localtime: named by its link's target after "zoneinfo/", or
//   else by the first line of /etc/timezone when that names a zone, or else
//   "localtime"; its bytes are the zone.
// - else UTC.
TimeZoneResult systemTimeZone(const SystemZoneSources& sources);
TimeZoneResult systemTimeZone();

// The zone of a TZ value, as systemTimeZone reads one, its names looked up
// under directory (zoneDirectory() when empty) or in table.
TimeZoneResult zoneOfTzValue(std::string_view tz, const std::string& directory = {});
TimeZoneResult zoneOfTzValue(std::string_view tz, const ZoneTable& table);

// The database's version from the first line of <directory>/tzdata.zi
// ("# version 2025b" gives "2025b"); nothing when absent or unreadable.
std::optional<std::string> zoneDatabaseVersion(const std::string& directory = {});

// Queries ----------------------------------------------------------------

struct ZoneOffset {
  std::int32_t utcOffset = 0;  // seconds east of UTC
  bool isDst = false;
  std::string abbreviation;
  bool operator==(const ZoneOffset&) const = default;
};

// The local time in effect at instant (binary search of the table, or the
// rule evaluated for the years around the instant).
ZoneOffset offsetAt(const TimeZone& zone, Seconds instant);

struct ZoneTransition {
  Seconds instant = 0;  // the first second of `after`
  ZoneOffset before, after;
};

// The changes of local time at instants in [from, to), in order. Only real
// changes: a table entry that changes neither offset, DST flag nor
// abbreviation is left out.
std::vector<ZoneTransition> transitionsBetween(const TimeZone& zone, Seconds from, Seconds to);

// The instants whose local reading is `local` (seconds of the local clock
// since its 1970-01-01 00:00): none in a gap (clocks forward), one, or two
// in a fold (clocks back), earlier first. (A zone whose clock reads the same
// more than twice within a day keeps the earliest and the latest.) A
// reading more than 2^60 seconds from 1970 has none.
struct LocalInstants {
  int count = 0;
  std::array<Seconds, 2> instants{};
};
LocalInstants instantsOfLocal(const TimeZone& zone, Seconds local);

// One instant for a local reading, the planner's choice: in a fold the
// earlier; in a gap the reading taken with the offset in effect before the
// gap, which lands after the gap by the gap's length (02:30 on a night
// New York springs forward is 07:30Z, 03:30 EDT). Python's zoneinfo gives the
// same with fold=0.
Seconds instantOfLocal(const TimeZone& zone, Seconds local);

}  // namespace quelmaris::night
