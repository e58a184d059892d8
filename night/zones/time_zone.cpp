/*
 * Builds TimeZone values from TZif bytes, POSIX TZ strings, UTC or fixed offsets, finds them by
 * name in a zone directory or in an in-memory ZoneTable, picks the system's zone from TZ or
 * /etc/localtime, and answers queries on them. Every loader ends in zoneFromTzif,
 * zoneFromPosixRule or a fixed-offset zone. A failure carries a message made by zoneFailure, and
 * reasonOf strips its "time zone "NAME": " prefix when a TZ value rewraps it. Of the queries,
 * offsetAt is the base: transitionsBetween checks its candidate instants with it, and
 * instantsOfLocal and instantOfLocal try the offsets that transitionsBetween reports.
 */
#include "night/zones/time_zone.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "night/numbers/nearest_names.h"

namespace quelmaris::night {
namespace {

// Local readings further from 1970 than this (some 36 billion years) are
// instants of none, so that no arithmetic on them overflows.
constexpr Seconds localLimit = Seconds{1} << 60;

ZoneOffset offsetOfType(const LocalTimeType& type) {
  return {type.utcOffset, type.isDst, type.abbreviation};
}

// posixLocalTimeAt gives only the offset and the DST flag; the abbreviation is taken from the rule
// by that flag.
ZoneOffset offsetOfRule(const PosixZoneRule& rule, Seconds instant) {
  const PosixLocalTime local = posixLocalTimeAt(rule, instant);
  return {local.utcOffset, local.isDst,
          local.isDst ? rule.dstAbbreviation : rule.standardAbbreviation};
}

// The single standard type keeps types non-empty for a zone with no transitions. It is pushed
// before rule is moved from, since it reads the rule's fields.
TimeZone zoneOfRule(std::string name, PosixZoneRule rule) {
  TimeZone zone;
  zone.name = std::move(name);
  zone.types.push_back({rule.standardOffset, false, rule.standardAbbreviation});
  zone.rule = std::move(rule);
  return zone;
}

// reasonOf and zoneOfTz rely on exactly this prefix form.
TimeZoneResult zoneFailure(std::string_view name, const std::string& message) {
  TimeZoneResult result;
  result.error = "time zone \"" + std::string(name) + "\": " + message;
  return result;
}

// Paths are UTF-8 on every platform; Windows opens them by their UTF-16
// form (its fopen would read them in the ANSI code page).
std::filesystem::path pathOf(const std::string& utf8) {
  // The bytes are handed over as char8_t, so the path takes them as UTF-8 whatever the locale.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::FILE* openForReading(const std::filesystem::path& path) {
#ifdef _WIN32
  return _wfopen(path.c_str(), L"rb");
#else
  return std::fopen(path.c_str(), "rb");
#endif
}

std::FILE* openForReading(const std::string& utf8) { return openForReading(pathOf(utf8)); }

// The whole file at path, up to maxZoneFileBytes; else a reason.
bool readSmallFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
  // Reads in 16 KiB chunks and checks the size after each append. A file of exactly
  // maxZoneFileBytes (256 full chunks, then a read of 0 bytes) is accepted. A longer one is
  // refused as soon as a chunk takes it past the limit, without reading the rest.
  std::FILE* file = openForReading(path);
  if (file == nullptr) {
    error = "cannot open " + path;
    return false;
  }
  bytes.clear();
  std::uint8_t buffer[16384];
  bool ok = true;
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
    bytes.insert(bytes.end(), buffer, buffer + got);
    if (bytes.size() > maxZoneFileBytes) {
      error = path + " is larger than " + std::to_string(maxZoneFileBytes / (1024 * 1024)) +
              " MB: not a zone file";
      ok = false;
      break;
    }
    // A short read ends the loop; ferror tells a read error from the end of the file.
    if (got < sizeof buffer) {
      if (std::ferror(file)) {
        error = "cannot read " + path;
        ok = false;
      }
      break;
    }
  }
  // Reached on every path after a successful open, so the file is closed on failure too.
  std::fclose(file);
  return ok;
}

// A name looked up as a file of directory only (no UTC or fixed offsets).
TimeZoneResult loadZoneFile(std::string_view name, const std::string& directory) {
  // The name is checked before it is joined to the directory: absolute names, empty, "." and ".."
  // components and other characters are refused.
  if (std::optional<std::string> reason = unsafeZoneName(name)) return zoneFailure(name, *reason);
  const std::string path = (directory.empty() ? zoneDirectory() : directory) + "/" + std::string(name);
  std::vector<std::uint8_t> bytes;
  std::string error;
  // Any open or read failure becomes "no such zone"; loadTimeZone may replace it with the
  // unknown-zone message.
  if (!readSmallFile(path, bytes, error)) return zoneFailure(name, "no such zone (" + error + ")");
  return zoneFromTzif(std::string(name), bytes);
}

// Linear search in table order: with duplicate names the first entry wins, and nullptr means none.
const ZoneTableEntry* entryOf(const ZoneTable& table, std::string_view name) {
  for (const ZoneTableEntry& entry : table.entries)
    if (entry.name == name) return &entry;
  return nullptr;
}

// A name looked up in a table only.
TimeZoneResult loadTableZone(std::string_view name, const ZoneTable& table) {
  // The same name check as for files, so a table and a directory refuse the same names.
  if (std::optional<std::string> reason = unsafeZoneName(name)) return zoneFailure(name, *reason);
  if (const ZoneTableEntry* entry = entryOf(table, name)) return zoneFromTzif(std::string(name), entry->bytes);
  return zoneFailure(name, "no such zone in the zone data built in");
}

// UTC or a fixed offset named as the planner names them.
std::optional<TimeZone> namedOffsetZone(std::string_view name) {
  // Only the exact text "UTC". "UTC+5" and the like go through parseFixedOffsetName, and anything
  // else is left for a file or table lookup.
  if (name == "UTC") return utcZone();
  if (std::optional<std::int32_t> offset = parseFixedOffsetName(name))
    return fixedOffsetZone(std::string(name), *offset);
  return std::nullopt;
}

// The reason of a failure without its "time zone "NAME": " prefix.
std::string reasonOf(const std::string& error, std::string_view name) {
  // For name Foo, the error 'time zone "Foo": no such zone (cannot open ...)' gives 'no such zone
  // (cannot open ...)'; an error without this prefix is returned whole.
  const std::string prefix = "time zone \"" + std::string(name) + "\": ";
  return error.compare(0, prefix.size(), prefix) == 0 ? error.substr(prefix.size()) : error;
}

// A zone file named by its absolute path, as TZ may name one
// (":/etc/localtime"): named by what follows "zoneinfo/" in the path it
// resolves to ("Europe/Berlin"), else by the path.
TimeZoneResult zoneOfPath(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  // The bytes come from path as given, and the error names the path.
  if (!readSmallFile(path, bytes, error)) return zoneFailure(path, error);
  std::error_code code;
  // weakly_canonical follows links, so an /etc/localtime linked to
  // /usr/share/zoneinfo/Europe/Berlin resolves to a path ending in Europe/Berlin. On an error, at
  // stays npos and the name stays the path.
  const std::string resolved = std::filesystem::weakly_canonical(pathOf(path), code).generic_string();
  const std::size_t at = code ? std::string::npos : resolved.rfind("zoneinfo/");
  std::string name = path;
  // 9 is the length of "zoneinfo/"; what follows must also pass unsafeZoneName to become the name.
  if (at != std::string::npos && !unsafeZoneName(resolved.substr(at + 9))) name = resolved.substr(at + 9);
  return zoneFromTzif(std::move(name), bytes);
}

// TZ as the C library reads it: an optional ':' (then a zone file only), an
// absolute path to a zone file, a zone of the database (lookup), else a
// POSIX TZ string, where "UTC+5" is five hours WEST of Greenwich. A
// failure names TZ and its value, in one short line.
template <typename Lookup>
TimeZoneResult zoneOfTz(std::string_view value, Lookup lookup) {
  TimeZoneResult result;
  std::string_view tz = value;
  // The ':' is stripped but remembered: only after it is the POSIX fallback skipped.
  const bool fileOnly = !tz.empty() && tz.front() == ':';
  if (fileOnly) tz.remove_prefix(1);
  // "", ":", "UTC" and ":UTC" all give UTC without any lookup.
  if (tz.empty() || tz == "UTC") {
    result.zone = utcZone();
    return result;
  }
  // The whole value, ':' included, heads every error below.
  const std::string shown = "TZ=\"" + std::string(value) + "\": ";
  if (tz.front() == '/') {
    // A leading '/' (after any ':') is a file path; its error's "time zone "PATH": " prefix is
    // swapped for the TZ one.
    result = zoneOfPath(std::string(tz));
    if (!result.zone) result.error = shown + reasonOf(result.error, tz);
    return result;
  }
  // lookup applies unsafeZoneName, so a rule such as "EST5EDT,M3.2.0,M11.1.0" (with ',' and '.')
  // fails here and reaches the parser below, while "EST5EDT" is first tried as a file.
  TimeZoneResult file = lookup(tz);
  if (file.zone) return file;
  if (fileOnly) {
    result.error = shown + reasonOf(file.error, tz);
    return result;
  }
  // Unlike loadTimeZone, this path never tries parseFixedOffsetName. "UTC+5" with no such file is
  // read as a POSIX rule: standard time 5 h west, standardOffset -18000.
  TimeZoneResult rule = zoneFromPosixRule(tz);
  if (rule.zone) return rule;
  // The lookup's own error is dropped here; only the TZ value is named.
  result.error = shown + "no zone of that name, nor a POSIX TZ rule";
  return result;
}

std::string_view trimmed(std::string_view text) {
  // Trailing newline, CR, space and tab are removed, but only space and tab from the front.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                           text.back() == '\t'))
    text.remove_suffix(1);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

std::string firstLine(const std::string& path, std::size_t limit) {
  std::FILE* file = openForReading(path);
  // An unopenable file gives an empty line, which each caller treats as absent.
  if (file == nullptr) return {};
  // Room for limit bytes, then cut to what was read. A read error just gives fewer bytes, and a
  // line longer than limit is cut at limit.
  std::string text(limit, '\0');
  text.resize(std::fread(text.data(), 1, limit, file));
  std::fclose(file);
  const std::size_t end = text.find('\n');
  if (end != std::string::npos) text.resize(end);
  return std::string(trimmed(text));
}

}  // namespace

TimeZoneResult zoneFromTzif(std::string name, std::span<const std::uint8_t> bytes) {
  TzifResult parsed = parseTzif(bytes);
  if (!parsed.data) return zoneFailure(name, parsed.error);
  TzifData& data = *parsed.data;
  TimeZone zone;
  zone.name = std::move(name);
  zone.transitions = std::move(data.transitions);
  zone.transitionTypes = std::move(data.transitionTypes);
  zone.types = std::move(data.types);
  // An empty footer leaves rule empty, so offsetAt keeps the last transition's type past the
  // table.
  if (!data.footer.empty()) zone.rule = parsePosixZoneRule(data.footer).rule;  // parseTzif checked it
  TimeZoneResult result;
  result.zone = std::move(zone);
  return result;
}

TimeZoneResult zoneFromPosixRule(std::string_view text) {
  PosixRuleResult parsed = parsePosixZoneRule(text);
  // The error names the zone by the rule text itself.
  if (!parsed.rule) return zoneFailure(text, parsed.error);
  TimeZoneResult result;
  result.zone = zoneOfRule(std::string(text), std::move(*parsed.rule));
  return result;
}

TimeZone utcZone() { return fixedOffsetZone("UTC", 0); }

TimeZone fixedOffsetZone(std::string text, std::int32_t offsetSeconds) {
  TimeZone zone;
  // The type is pushed before name takes text by move, since both use it.
  zone.types.push_back({offsetSeconds, false, text});
  zone.name = std::move(text);
  return zone;
}

std::optional<std::int32_t> parseFixedOffsetName(std::string_view name) {
  // At least "UTC", a sign and one digit: "UTC+5" is the shortest name accepted.
  if (name.size() < 5 || name.substr(0, 3) != "UTC") return std::nullopt;
  const int sign = name[3] == '+' ? 1 : name[3] == '-' ? -1 : 0;
  if (sign == 0) return std::nullopt;
  std::string_view rest = name.substr(4);
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t hourDigits = 0;
  while (hourDigits < rest.size() && digit(rest[hourDigits])) ++hourDigits;
  // One or two hour digits: "UTC+123" and "UTC+:30" are refused.
  if (hourDigits < 1 || hourDigits > 2) return std::nullopt;
  int hours = rest[0] - '0';
  if (hourDigits == 2) hours = hours * 10 + (rest[1] - '0');
  int minutes = 0;
  rest.remove_prefix(hourDigits);
  // Whatever follows the hours must be exactly ":MM", so "UTC+5:3" and "UTC+05:" are refused.
  if (!rest.empty()) {
    if (rest.size() != 3 || rest[0] != ':' || !digit(rest[1]) || !digit(rest[2])) return std::nullopt;
    minutes = (rest[1] - '0') * 10 + (rest[2] - '0');
  }
  // "UTC+05:45" gives 5*3600 + 45*60 = 20700, and "UTC-03:30" gives -12600. "UTC+18:01" (1081
  // minutes) and "UTC+19" exceed 18*60 = 1080 and are refused.
  if (minutes > 59 || hours * 60 + minutes > 18 * 60) return std::nullopt;
  return sign * (hours * 3600 + minutes * 60);
}

std::optional<std::string> unsafeZoneName(std::string_view name) {
  if (name.empty()) return "an empty zone name";
  if (name.size() > 255) return "a zone name longer than 255 characters";
  if (name.front() == '/') return "an absolute path is not a zone name";
  std::size_t start = 0;
  for (;;) {
    // find gives npos past the last '/', which min turns into the end of name.
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view component = name.substr(start, end - start);
    // Catches "a//b" and a trailing '/' as in "a/".
    if (component.empty()) return "an empty component in a zone name";
    if (component == "." || component == "..") return "\".\" and \"..\" are not parts of zone names";
    for (char c : component) {
      const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-' || c == '+';
      if (!allowed) return "a zone name holds only letters, digits and \"/_-+\"";
    }
    // nullopt only once the last component has passed.
    if (end == name.size()) return std::nullopt;
    start = end + 1;
  }
}

std::string zoneDirectory() {
#ifdef _WIN32
  // An empty value counts as unset on both platforms. The wide value is turned into UTF-8 through
  // path, the form pathOf reads back.
  const wchar_t* tzdir = _wgetenv(L"TZDIR");
  if (tzdir != nullptr && *tzdir != L'\0') {
    const std::u8string text = std::filesystem::path(tzdir).u8string();
    return std::string(text.begin(), text.end());
  }
#else
  const char* tzdir = std::getenv("TZDIR");
  if (tzdir != nullptr && *tzdir != '\0') return tzdir;
#endif
  return "/usr/share/zoneinfo";
}

TimeZoneResult loadTimeZone(std::string_view name, const std::string& directory) {
  TimeZoneResult result;
  // UTC or a fixed offset needs no file, whatever the directory.
  if ((result.zone = namedOffsetZone(name))) return result;
  TimeZoneResult file = loadZoneFile(name, directory);
  // Applies to a safe name whose file is missing, or whose existence cannot be checked: the open
  // error is replaced by the unknown-zone message with the nearest names. A file that exists but
  // is unreadable or not TZif keeps its own error.
  if (!file.zone && !unsafeZoneName(name)) {
    std::error_code code;
    const std::string dir = directory.empty() ? zoneDirectory() : directory;
    if (!std::filesystem::exists(pathOf(dir + "/" + std::string(name)), code))
      file.error = unknownZoneMessage(name, zoneNames(dir));
  }
  return file;
}

TimeZoneResult loadTimeZone(std::string_view name, const ZoneTable& table) {
  TimeZoneResult result;
  if ((result.zone = namedOffsetZone(name))) return result;
  // Unsafe names and names of the table go to loadTableZone, which reports the unsafe reason or
  // parses the bytes. Only a safe name absent from the table gets the nearest-names message, built
  // from every name in table order.
  if (unsafeZoneName(name) || entryOf(table, name)) return loadTableZone(name, table);
  std::vector<std::string> names;
  names.reserve(table.entries.size());
  for (const ZoneTableEntry& entry : table.entries) names.emplace_back(entry.name);
  result.error = unknownZoneMessage(name, names);
  return result;
}

std::vector<std::string> zoneNames(const std::string& directory) {
  const std::string dir = directory.empty() ? zoneDirectory() : directory;
  std::vector<std::string> names;
  std::FILE* file = openForReading(dir + "/tzdata.zi");
  if (file != nullptr) {
    std::string text;
    char buffer[16384];
    std::size_t got = 0;
    // Reading stops once text exceeds maxZoneFileBytes (it may pass it by up to one chunk), and
    // the names come from what was read so far.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() <= maxZoneFileBytes)
      text.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    // A read error drops the file's names and falls to the directory walk below.
    if (!failed) {
      std::size_t start = 0;
      while (start < text.size()) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        // "Z name ..." and "L target name": the name is the second or third word.
        const bool separated = line.size() > 1 && (line[1] == ' ' || line[1] == '\t');
        // Only lines whose first word is exactly Z or L count. "Z Europe/Berlin 0:53:28 ..." gives
        // word 1 (Europe/Berlin), and an "L target name" line gives word 2 (name).
        const int word = !separated ? 0 : line[0] == 'Z' ? 1 : line[0] == 'L' ? 2 : 0;
        if (word == 0) continue;
        std::size_t from = 0;
        for (int i = 0; i < word && from != std::string_view::npos; ++i) {
          // Each pass skips to the next run of blanks and past it; an npos from either find stays
          // npos and ends the loop.
          from = line.find_first_not_of(" \t", line.find_first_of(" \t", from));
        }
        if (from == std::string_view::npos) continue;
        // The name ends at a blank, a CR (CRLF files) or the line's end, since npos - from makes
        // substr take the rest.
        std::string_view name = line.substr(from, line.find_first_of(" \t\r", from) - from);
        if (!name.empty()) names.emplace_back(name);
      }
      // Names from the file keep its order and are not sorted; an empty list falls to the walk.
      if (!names.empty()) return names;
    }
  }
  std::error_code code;
  const std::filesystem::path root = pathOf(dir);
  std::filesystem::recursive_directory_iterator walk(
      root, std::filesystem::directory_options::skip_permission_denied, code);
  // The walk stops at its first error, keeping the names found so far; directories it may not
  // enter are skipped.
  for (; !code && walk != std::filesystem::recursive_directory_iterator(); walk.increment(code)) {
    const std::filesystem::path relative = walk->path().lexically_relative(root);
    const std::string name = relative.generic_string();
    // Only the top-level posix and right directories are pruned; a deeper directory of either name
    // is still walked.
    if (walk.depth() == 0 && (name == "posix" || name == "right")) {
      walk.disable_recursion_pending();
      continue;
    }
    std::error_code kind;
    // is_regular_file follows links, so a link to a zone file is listed under the link's own name;
    // directories and other entries are skipped.
    if (!walk->is_regular_file(kind)) continue;
    std::FILE* zone = openForReading(walk->path());
    if (zone == nullptr) continue;
    char magic[4] = {};
    // Only files starting with the TZif magic count; the directory's text files are dropped.
    const bool tzif = std::fread(magic, 1, 4, zone) == 4 && std::string_view(magic, 4) == "TZif";
    std::fclose(zone);
    // Unsafe names are dropped, so each listed name passes the checks loadTimeZone applies.
    if (tzif && !unsafeZoneName(name)) names.push_back(name);
  }
  // Sorted because the walk's order is unspecified.
  std::sort(names.begin(), names.end());
  return names;
}

std::string unknownZoneMessage(std::string_view name, const std::vector<std::string>& candidates) {
  // Views of the candidates' strings, valid for this call only.
  std::vector<std::string_view> views(candidates.begin(), candidates.end());
  return "unknown zone \"" + std::string(name) + "\"" + nearestNamesText(name, views);
}

TimeZoneResult zoneOfTzValue(std::string_view tz, const std::string& directory) {
  // The lambda holds directory by reference and is used only within zoneOfTz.
  return zoneOfTz(tz, [&](std::string_view name) { return loadZoneFile(name, directory); });
}

TimeZoneResult zoneOfTzValue(std::string_view tz, const ZoneTable& table) {
  return zoneOfTz(tz, [&](std::string_view name) { return loadTableZone(name, table); });
}

TimeZoneResult systemTimeZone(const SystemZoneSources& sources) {
  TimeZoneResult result;
  // A set TZ wins even when empty (which gives UTC); the files below are then never read.
  if (sources.tz) return zoneOfTzValue(*sources.tz, sources.directory);

  std::vector<std::uint8_t> bytes;
  std::string error;
  std::error_code code;
  // A missing /etc/localtime, or one whose existence cannot be checked, means UTC; one that exists
  // but cannot be read is an error.
  if (!std::filesystem::exists(sources.localtimePath, code)) {
    result.zone = utcZone();
    return result;
  }
  if (!readSmallFile(sources.localtimePath, bytes, error)) {
    result.error = "the system's zone, " + sources.localtimePath + ": " + error;
    return result;
  }

  std::string name;
  // read_symlink takes one level only, so only the direct target's text is searched. A relative
  // target such as ../usr/share/zoneinfo/Europe/Berlin still gives Europe/Berlin.
  if (std::filesystem::is_symlink(sources.localtimePath, code)) {
    const std::string target = std::filesystem::read_symlink(sources.localtimePath, code).generic_string();
    const std::size_t at = target.rfind("zoneinfo/");
    if (!code && at != std::string::npos) {
      std::string candidate = target.substr(at + 9);
      if (!unsafeZoneName(candidate)) name = std::move(candidate);
    }
  }
  if (name.empty()) {
    // Up to 256 bytes of the first line are read: a file holding Europe/Berlin and a newline gives
    // Europe/Berlin.
    std::string candidate = firstLine(sources.timezonePath, 256);
    if (!candidate.empty() && !unsafeZoneName(candidate)) name = std::move(candidate);
  }
  // The name only labels the zone; the data always comes from the localtime bytes.
  if (name.empty()) name = "localtime";
  return zoneFromTzif(std::move(name), bytes);
}

TimeZoneResult systemTimeZone() {
  SystemZoneSources sources;
  // An unset TZ leaves tz empty, so the files decide.
  if (const char* tz = std::getenv("TZ")) sources.tz = tz;
  return systemTimeZone(sources);
}

std::optional<std::string> zoneDatabaseVersion(const std::string& directory) {
  const std::string line =
      firstLine((directory.empty() ? zoneDirectory() : directory) + "/tzdata.zi", 128);
  constexpr std::string_view prefix = "# version ";
  // The line must be longer than the prefix, so a bare "# version " gives nothing.
  if (line.size() <= prefix.size() || line.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  std::string version = std::string(trimmed(line.substr(prefix.size())));
  // At most 32 characters, all letters, digits or ".-+_"; anything else gives nothing rather than
  // a partial version.
  if (version.empty() || version.size() > 32) return std::nullopt;
  for (char c : version) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                         c == '.' || c == '-' || c == '+' || c == '_';
    if (!allowed) return std::nullopt;
  }
  return version;
}

// Queries ------------------------------------------------------------------

ZoneOffset offsetAt(const TimeZone& zone, Seconds instant) {
  // At or after the last transition the rule decides when there is one, else the last transition's
  // type; with no transitions and no rule, types[0] holds.
  if (zone.transitions.empty() || instant >= zone.transitions.back()) {
    if (zone.rule) return offsetOfRule(*zone.rule, instant);
    if (zone.transitions.empty()) return offsetOfType(zone.types.front());
    return offsetOfType(zone.types[zone.transitionTypes.back()]);
  }
  // upper_bound finds the first transition after instant, so one at instant itself has already
  // taken effect. With transitions {100, 200}, instant 150 takes transitionTypes[0], 50 takes
  // types[0], and 200 goes to the branch above.
  const auto after = std::upper_bound(zone.transitions.begin(), zone.transitions.end(), instant);
  if (after == zone.transitions.begin()) return offsetOfType(zone.types.front());
  const std::size_t index = static_cast<std::size_t>(after - zone.transitions.begin()) - 1;
  return offsetOfType(zone.types[zone.transitionTypes[index]]);
}

// The candidates are the table's entries and the rule's changes in
// [from, to); each is kept when the local time one second before differs.
std::vector<ZoneTransition> transitionsBetween(const TimeZone& zone, Seconds from, Seconds to) {
  std::vector<ZoneTransition> changes;
  // An empty or reversed interval has no changes.
  if (from >= to) return changes;
  std::vector<Seconds> candidates;
  // lower_bound includes a transition exactly at from.
  for (auto it = std::lower_bound(zone.transitions.begin(), zone.transitions.end(), from);
       it != zone.transitions.end() && *it < to; ++it)
    candidates.push_back(*it);
  // A rule without DST has no changes of its own.
  if (zone.rule && zone.rule->hasDst) {
    // Rule changes count only from the last table transition on, where offsetAt stops using the
    // table.
    const Seconds ruleFrom = zone.transitions.empty() ? from : std::max(from, zone.transitions.back());
    if (ruleFrom < to) {
      const int lastYear = posixYearOf(to) + 1;
      // One year is taken on either side. A year's changes are set by its local dates, with times
      // up to 167 h and the zone's offsets, so they can fall in the neighbouring UTC year.
      for (int year = posixYearOf(ruleFrom) - 1; year <= lastYear; ++year) {
        const PosixYearChanges year_changes = posixChangesOfYear(*zone.rule, year);
        for (Seconds t : {year_changes.dstStart, year_changes.dstEnd})
          if (t >= ruleFrom && t < to) candidates.push_back(t);
      }
    }
  }
  // Table and rule can give the same instant, so duplicates are removed.
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  for (Seconds t : candidates) {
    // A candidate is kept only if offset, DST flag or abbreviation differ between the second
    // before and t; at the last table transition, t - 1 reads the table and t reads the rule.
    ZoneTransition change{t, offsetAt(zone, t - 1), offsetAt(zone, t)};
    if (!(change.before == change.after)) changes.push_back(std::move(change));
  }
  return changes;
}

// Every offset in effect within two days of the reading is tried: the
// reading minus the offset is an instant of it when that offset is in
// effect there.
LocalInstants instantsOfLocal(const TimeZone& zone, Seconds local) {
  LocalInstants found;
  // Beyond the limit no offset arithmetic is tried.
  if (local < -localLimit || local > localLimit) return found;
  // Any instant of the reading is local minus an offset under 26 h, so it lies within two days of
  // local. The offset two days before and each change's new offset in that window cover every
  // offset in effect there.
  std::vector<std::int32_t> offsets = {offsetAt(zone, local - 2 * secondsPerDay).utcOffset};
  for (const ZoneTransition& change :
       transitionsBetween(zone, local - 2 * secondsPerDay, local + 2 * secondsPerDay))
    offsets.push_back(change.after.utcOffset);
  std::vector<Seconds> instants;
  for (std::int32_t offset : offsets) {
    const Seconds instant = local - offset;
    // Take the New York spring night, change at 07:00Z from -18000 to -14400. 01:30 gives 06:30Z
    // with EST (in effect) and 05:30Z with EDT (not): one instant. 02:30 gives 07:30Z (EDT there)
    // and 06:30Z (EST there): none.
    if (offsetAt(zone, instant).utcOffset == offset) instants.push_back(instant);
  }
  std::sort(instants.begin(), instants.end());
  instants.erase(std::unique(instants.begin(), instants.end()), instants.end());
  // With more than two matches only the earliest and the latest are kept, with count 2.
  if (!instants.empty()) {
    found.count = instants.size() == 1 ? 1 : 2;
    found.instants = {instants.front(), instants.back()};
  }
  return found;
}

Seconds instantOfLocal(const TimeZone& zone, Seconds local) {
  const LocalInstants found = instantsOfLocal(zone, local);
  // In a fold this is the earlier instant.
  if (found.count > 0) return found.instants[0];
  // Clamped because readings past the limit have no instants, and their window arithmetic could
  // overflow.
  local = std::clamp(local, -localLimit, localLimit);
  for (const ZoneTransition& change :
       transitionsBetween(zone, local - 2 * secondsPerDay, local + 2 * secondsPerDay)) {
    // A gap runs from the change read in the old local time up to the same change read in the new
    // one. The New York change at 07:00Z gives 02:00 to 03:00, and 02:30 minus -18000 is 07:30Z.
    const Seconds gapStart = change.instant + change.before.utcOffset;
    const Seconds gapEnd = change.instant + change.after.utcOffset;
    if (local >= gapStart && local < gapEnd) return local - change.before.utcOffset;
  }
  return local - offsetAt(zone, local).utcOffset;  // not reached: a reading is in a gap or not
}

}  // namespace quelmaris::night
