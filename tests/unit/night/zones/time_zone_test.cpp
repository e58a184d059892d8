#include "night/zones/time_zone.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quelmaris::night {
namespace {

Seconds utc(int year, int month, int day, int hour, int minute = 0) {
  return daysFromCivil({year, month, day}) * 86400 + hour * 3600 + minute * 60;
}
// A local clock's reading, counted the same way.
Seconds local(int year, int month, int day, int hour, int minute = 0) {
  return utc(year, month, day, hour, minute);
}

bool haveZoneFiles() {
  std::error_code code;
  return std::filesystem::exists(zoneDirectory() + "/America/New_York", code);
}

TimeZone load(std::string_view name) {
  TimeZoneResult result = loadTimeZone(name);
  EXPECT_TRUE(result.zone) << result.error;
  return result.zone ? *result.zone : utcZone();
}

// A scratch directory of its own for each test.
struct ScratchDirectory {
  std::filesystem::path path;
  explicit ScratchDirectory(const char* name) {
    path = std::filesystem::temp_directory_path() /
           ("quelmaris_zones_" + std::string(name) + "_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~ScratchDirectory() {
    std::error_code code;
    std::filesystem::remove_all(path, code);
  }
  std::string write(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories((path / name).parent_path());
    std::ofstream(path / name, std::ios::binary) << bytes;
    return (path / name).string();
  }
};

// Offsets from the published rules of each zone (not from the files):
// standard and daylight time in both hemispheres, half- and
// quarter-hour zones, the extremes +14 and -11, and dates after 2037,
// where Debian's files end their tables and the footer's rule goes on.
TEST(TimeZone, OffsetsOfKnownZones) {
  if (!haveZoneFiles()) GTEST_SKIP() << "no zone files in " << zoneDirectory();
  struct Case {
    const char* zone;
    Seconds instant;
    std::int32_t offset;
    int isDst;  // -1: as the files have it (Dublin's winter is "daylight" time in some)
    const char* abbreviation;
  };
  const std::vector<Case> cases = {
      {"America/New_York", utc(2020, 1, 15, 12), -5 * 3600, 0, "EST"},
      {"America/New_York", utc(2020, 7, 1, 12), -4 * 3600, 1, "EDT"},
      {"America/New_York", utc(2050, 7, 1, 12), -4 * 3600, 1, "EDT"},
      {"America/New_York", utc(2050, 1, 15, 12), -5 * 3600, 0, "EST"},
      {"America/New_York", utc(2099, 12, 31, 23), -5 * 3600, 0, "EST"},
      {"Europe/Berlin", utc(2021, 1, 10, 0), 3600, 0, "CET"},
      {"Europe/Berlin", utc(2021, 7, 10, 0), 7200, 1, "CEST"},
      {"Europe/Berlin", utc(2060, 7, 10, 0), 7200, 1, "CEST"},
      {"Australia/Sydney", utc(2021, 1, 15, 0), 11 * 3600, 1, "AEDT"},
      {"Australia/Sydney", utc(2021, 7, 15, 0), 10 * 3600, 0, "AEST"},
      {"Australia/Sydney", utc(2045, 1, 15, 0), 11 * 3600, 1, "AEDT"},
      {"Asia/Kolkata", utc(2021, 7, 15, 0), 19800, 0, "IST"},
      {"Asia/Kathmandu", utc(2021, 7, 15, 0), 20700, 0, "+0545"},
      {"Asia/Kathmandu", utc(2070, 1, 15, 0), 20700, 0, "+0545"},
      {"Australia/Adelaide", utc(2021, 1, 15, 0), 37800, 1, "ACDT"},
      {"Australia/Adelaide", utc(2021, 7, 15, 0), 34200, 0, "ACST"},
      {"America/St_Johns", utc(2021, 1, 15, 0), -12600, 0, "NST"},
      {"America/St_Johns", utc(2021, 7, 15, 0), -9000, 1, "NDT"},
      {"Pacific/Kiritimati", utc(2021, 7, 15, 0), 14 * 3600, 0, "+14"},
      {"Pacific/Pago_Pago", utc(2021, 7, 15, 0), -11 * 3600, 0, "SST"},
      {"Europe/Dublin", utc(2021, 1, 15, 0), 0, -1, "GMT"},
      {"Europe/Dublin", utc(2021, 7, 15, 0), 3600, -1, "IST"},
      {"Europe/Dublin", utc(2050, 1, 15, 0), 0, -1, "GMT"},
      {"Europe/Dublin", utc(2050, 7, 15, 0), 3600, -1, "IST"},
      {"Etc/UTC", utc(2021, 7, 15, 0), 0, 0, "UTC"},
      {"Etc/GMT+5", utc(2021, 7, 15, 0), -5 * 3600, 0, "-05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zone << " at " << c.instant);
    const ZoneOffset offset = offsetAt(load(c.zone), c.instant);
    EXPECT_EQ(offset.utcOffset, c.offset);
    if (c.isDst >= 0) {
      EXPECT_EQ(offset.isDst, c.isDst == 1);
    }
    EXPECT_EQ(offset.abbreviation, c.abbreviation);
  }
  // Dublin's two times are one standard and one daylight, whichever way
  // round the files were built.
  const TimeZone dublin = load("Europe/Dublin");
  EXPECT_NE(offsetAt(dublin, utc(2021, 1, 15, 0)).isDst, offsetAt(dublin, utc(2021, 7, 15, 0)).isDst);
}

TEST(TimeZone, TransitionsInAnInterval) {
  if (!haveZoneFiles()) GTEST_SKIP() << "no zone files in " << zoneDirectory();
  struct Change {
    Seconds instant;
    std::int32_t before, after;
    const char* beforeName;
    const char* afterName;
  };
  struct Case {
    const char* zone;
    Seconds from, to;
    std::vector<Change> changes;
  };
  const std::vector<Case> cases = {
      {"America/New_York", utc(2020, 1, 1, 0), utc(2021, 1, 1, 0),
       {{utc(2020, 3, 8, 7), -18000, -14400, "EST", "EDT"},
        {utc(2020, 11, 1, 6), -14400, -18000, "EDT", "EST"}}},
      // After the table: from the footer alone.
      {"America/New_York", utc(2050, 1, 1, 0), utc(2051, 1, 1, 0),
       {{utc(2050, 3, 13, 7), -18000, -14400, "EST", "EDT"},
        {utc(2050, 11, 6, 6), -14400, -18000, "EDT", "EST"}}},
      // Across the end of the table: 2037 from the table, 2038 from the rule.
      {"America/New_York", utc(2037, 6, 1, 0), utc(2038, 6, 1, 0),
       {{utc(2037, 11, 1, 6), -14400, -18000, "EDT", "EST"},
        {utc(2038, 3, 14, 7), -18000, -14400, "EST", "EDT"}}},
      // The interval is [from, to): a change at `from` counts, one at `to` not.
      {"America/New_York", utc(2020, 3, 8, 7), utc(2020, 11, 1, 6),
       {{utc(2020, 3, 8, 7), -18000, -14400, "EST", "EDT"}}},
      {"Europe/Berlin", utc(2021, 1, 1, 0), utc(2022, 1, 1, 0),
       {{utc(2021, 3, 28, 1), 3600, 7200, "CET", "CEST"},
        {utc(2021, 10, 31, 1), 7200, 3600, "CEST", "CET"}}},
      {"Australia/Sydney", utc(2021, 1, 1, 0), utc(2022, 1, 1, 0),
       {{utc(2021, 4, 3, 16), 39600, 36000, "AEDT", "AEST"},
        {utc(2021, 10, 2, 16), 36000, 39600, "AEST", "AEDT"}}},
      {"Australia/Sydney", utc(2045, 1, 1, 0), utc(2046, 1, 1, 0),
       {{utc(2045, 4, 1, 16), 39600, 36000, "AEDT", "AEST"},
        {utc(2045, 9, 30, 16), 36000, 39600, "AEST", "AEDT"}}},
      {"Asia/Kolkata", utc(2000, 1, 1, 0), utc(2100, 1, 1, 0), {}},
      {"America/New_York", utc(2020, 6, 1, 0), utc(2020, 6, 1, 0), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zone << " from " << c.from);
    const std::vector<ZoneTransition> changes = transitionsBetween(load(c.zone), c.from, c.to);
    ASSERT_EQ(changes.size(), c.changes.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
      EXPECT_EQ(changes[i].instant, c.changes[i].instant);
      EXPECT_EQ(changes[i].before.utcOffset, c.changes[i].before);
      EXPECT_EQ(changes[i].after.utcOffset, c.changes[i].after);
      EXPECT_EQ(changes[i].before.abbreviation, c.changes[i].beforeName);
      EXPECT_EQ(changes[i].after.abbreviation, c.changes[i].afterName);
    }
  }
}

// Local readings in a gap, a fold and ordinary time, with the planner's
// choice of one instant: the earlier in a fold, and in a gap the reading
// taken with the offset before the gap. Lord Howe moves by half an hour.
TEST(TimeZone, InstantsOfLocalReadings) {
  if (!haveZoneFiles()) GTEST_SKIP() << "no zone files in " << zoneDirectory();
  struct Case {
    const char* zone;
    Seconds reading;
    std::vector<Seconds> instants;
    Seconds chosen;
  };
  const std::vector<Case> cases = {
      {"America/New_York", local(2020, 1, 15, 12), {utc(2020, 1, 15, 17)}, utc(2020, 1, 15, 17)},
      {"America/New_York", local(2020, 3, 8, 1, 59), {utc(2020, 3, 8, 6, 59)}, utc(2020, 3, 8, 6, 59)},
      {"America/New_York", local(2020, 3, 8, 2), {}, utc(2020, 3, 8, 7)},
      {"America/New_York", local(2020, 3, 8, 2, 30), {}, utc(2020, 3, 8, 7, 30)},
      {"America/New_York", local(2020, 3, 8, 3), {utc(2020, 3, 8, 7)}, utc(2020, 3, 8, 7)},
      {"America/New_York", local(2020, 11, 1, 1),
       {utc(2020, 11, 1, 5), utc(2020, 11, 1, 6)}, utc(2020, 11, 1, 5)},
      {"America/New_York", local(2020, 11, 1, 1, 30),
       {utc(2020, 11, 1, 5, 30), utc(2020, 11, 1, 6, 30)}, utc(2020, 11, 1, 5, 30)},
      {"America/New_York", local(2020, 11, 1, 2), {utc(2020, 11, 1, 7)}, utc(2020, 11, 1, 7)},
      {"America/New_York", local(2050, 3, 13, 2, 30), {}, utc(2050, 3, 13, 7, 30)},
      {"America/New_York", local(2050, 11, 6, 1, 30),
       {utc(2050, 11, 6, 5, 30), utc(2050, 11, 6, 6, 30)}, utc(2050, 11, 6, 5, 30)},
      {"Australia/Sydney", local(2021, 10, 3, 2, 30), {}, utc(2021, 10, 2, 16, 30)},
      {"Australia/Sydney", local(2021, 4, 4, 2, 30),
       {utc(2021, 4, 3, 15, 30), utc(2021, 4, 3, 16, 30)}, utc(2021, 4, 3, 15, 30)},
      {"Australia/Lord_Howe", local(2021, 10, 3, 2, 15), {}, utc(2021, 10, 2, 15, 45)},
      {"Australia/Lord_Howe", local(2021, 4, 4, 1, 45),
       {utc(2021, 4, 3, 14, 45), utc(2021, 4, 3, 15, 15)}, utc(2021, 4, 3, 14, 45)},
      {"Asia/Kathmandu", local(2021, 7, 1, 12), {utc(2021, 7, 1, 6, 15)}, utc(2021, 7, 1, 6, 15)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zone << " reading " << c.reading);
    const TimeZone zone = load(c.zone);
    const LocalInstants found = instantsOfLocal(zone, c.reading);
    ASSERT_EQ(found.count, static_cast<int>(c.instants.size()));
    for (int i = 0; i < found.count; ++i) EXPECT_EQ(found.instants[i], c.instants[i]);
    EXPECT_EQ(instantOfLocal(zone, c.reading), c.chosen);
  }
}

TEST(TimeZone, UtcAndFixedOffsets) {
  struct Case {
    const char* name;
    std::int32_t offset;
  };
  for (const Case& c : std::vector<Case>{{"UTC", 0},           {"UTC+05:45", 20700},
                                         {"UTC-4", -14400},    {"UTC+5", 18000},
                                         {"UTC-03:30", -12600}, {"UTC+14", 50400},
                                         {"UTC-12:00", -43200}, {"UTC+18:00", 64800},
                                         {"UTC+0", 0},         {"UTC-00:00", 0}}) {
    SCOPED_TRACE(c.name);
    TimeZoneResult result = loadTimeZone(c.name, "/nonexistent");
    ASSERT_TRUE(result.zone) << result.error;
    EXPECT_EQ(result.zone->name, c.name);
    for (Seconds t : {utc(1900, 1, 1, 0), utc(2020, 7, 1, 0), utc(2200, 1, 1, 0)}) {
      const ZoneOffset offset = offsetAt(*result.zone, t);
      EXPECT_EQ(offset.utcOffset, c.offset);
      EXPECT_FALSE(offset.isDst);
      EXPECT_EQ(offset.abbreviation, c.name);
    }
    EXPECT_TRUE(transitionsBetween(*result.zone, utc(1900, 1, 1, 0), utc(2200, 1, 1, 0)).empty());
    const LocalInstants found = instantsOfLocal(*result.zone, local(2020, 7, 1, 12));
    ASSERT_EQ(found.count, 1);
    EXPECT_EQ(found.instants[0], utc(2020, 7, 1, 12) - c.offset);
  }
  for (const char* text : {"UTC+", "UTC+5:4", "UTC+5:", "UTC+123", "UTC+19", "UTC+18:01",
                           "UTC+05:60", "UTC*5", "UTC5", "UTC+0545", "UTC+05:45x", "GMT+5",
                           "utc+5"}) {
    EXPECT_FALSE(parseFixedOffsetName(text)) << text;
  }
}

TEST(TimeZone, RejectsUnsafeAndUnknownNames) {
  for (const char* name : {"", "/etc/passwd", "../etc/passwd", "America/../../etc/passwd",
                           "America/./New_York", "America//New_York", "America/", "Europe/Berlin\n",
                           "Europe/Ber lin", "tzdata.zi", "C:\\x", "Europe\\Berlin", "~/zone"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(unsafeZoneName(name));
    TimeZoneResult result = loadTimeZone(name);
    EXPECT_FALSE(result.zone);
    EXPECT_NE(result.error.find("\"" + std::string(name) + "\""), std::string::npos) << result.error;
  }
  EXPECT_TRUE(unsafeZoneName(std::string(256, 'A')));
  for (const char* name : {"America/New_York", "Etc/GMT+5", "Etc/GMT-14", "America/Port-au-Prince"})
    EXPECT_FALSE(unsafeZoneName(name)) << name;

  // Unknown, not TZif, a directory, too large: each an error naming the zone.
  ScratchDirectory scratch("names");
  scratch.write("Text/Zone", "# not a zone file\n");
  scratch.write("Large", "TZif2" + std::string(maxZoneFileBytes, '\0'));
  std::filesystem::create_directories(scratch.path / "Area");
  for (const char* name : {"Mars/Olympus_Mons", "Text/Zone", "Large", "Area"}) {
    SCOPED_TRACE(name);
    TimeZoneResult result = loadTimeZone(name, scratch.path.string());
    EXPECT_FALSE(result.zone);
    EXPECT_NE(result.error.find(std::string("\"") + name + "\""), std::string::npos) << result.error;
  }
}

TEST(TimeZone, SystemZone) {
  if (!haveZoneFiles()) GTEST_SKIP() << "no zone files in " << zoneDirectory();
  const Seconds july = utc(2020, 7, 1, 12);
  struct Case {
    std::optional<std::string> tz;
    const char* name;
    std::int32_t julyOffset;
    const char* abbreviation;
  };
  ScratchDirectory scratch("system");
  const std::string missing = (scratch.path / "missing").string();
  // TZ as the C library reads it: ':' and a name, a name, a POSIX TZ string
  // (where UTC+5 is five hours WEST), empty for UTC.
  for (const Case& c : std::vector<Case>{
           {":America/New_York", "America/New_York", -14400, "EDT"},
           {"Europe/Berlin", "Europe/Berlin", 7200, "CEST"},
           {"EST5EDT,M3.2.0,M11.1.0", "EST5EDT,M3.2.0,M11.1.0", -14400, "EDT"},
           {"<+0545>-5:45", "<+0545>-5:45", 20700, "+0545"},
           {"UTC+5", "UTC+5", -18000, "UTC"},
           {"", "UTC", 0, "UTC"},
           {":UTC", "UTC", 0, "UTC"},
           {std::nullopt, "UTC", 0, "UTC"},  // no TZ, no /etc/localtime
       }) {
    SCOPED_TRACE(c.tz.value_or("(unset)"));
    SystemZoneSources sources;
    sources.tz = c.tz;
    sources.localtimePath = missing;
    TimeZoneResult result = systemTimeZone(sources);
    ASSERT_TRUE(result.zone) << result.error;
    EXPECT_EQ(result.zone->name, c.name);
    EXPECT_EQ(offsetAt(*result.zone, july).utcOffset, c.julyOffset);
    EXPECT_EQ(offsetAt(*result.zone, july).abbreviation, c.abbreviation);
  }
  for (const char* tz : {":Nowhere/Zone", "Nowhere/Zone", "!!", ":EST5EDT,M3.2.0,M11.1.0"}) {
    SystemZoneSources sources;
    sources.tz = tz;
    TimeZoneResult result = systemTimeZone(sources);
    EXPECT_FALSE(result.zone) << tz;
    EXPECT_FALSE(result.error.empty());
  }

#ifndef _WIN32
  // /etc/localtime: a link into a zoneinfo directory is named by its
  // target; a copy by /etc/timezone, or else "localtime". (Windows takes
  // its own zone instead: night/zones/windows_zones.h.)
  std::ifstream in(zoneDirectory() + "/Asia/Kolkata", std::ios::binary);
  const std::string kolkata((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string copy = scratch.write("copy", kolkata);
  const std::string target = scratch.write("share/zoneinfo/Asia/Kolkata", kolkata);
  std::filesystem::create_symlink(target, scratch.path / "link");
  const std::string timezone = scratch.write("timezone", "Asia/Kolkata\n");
  const std::string badTimezone = scratch.write("badtimezone", "../etc\n");
  struct LocaltimeCase {
    std::string localtime, timezone;
    const char* name;
  };
  for (const LocaltimeCase& c : std::vector<LocaltimeCase>{{(scratch.path / "link").string(), missing, "Asia/Kolkata"},
                                                         {copy, timezone, "Asia/Kolkata"},
                                                         {copy, badTimezone, "localtime"},
                                                         {copy, missing, "localtime"}}) {
    SCOPED_TRACE(c.localtime + " " + c.timezone);
    SystemZoneSources sources;
    sources.localtimePath = c.localtime;
    sources.timezonePath = c.timezone;
    TimeZoneResult result = systemTimeZone(sources);
    ASSERT_TRUE(result.zone) << result.error;
    EXPECT_EQ(result.zone->name, c.name);
    EXPECT_EQ(offsetAt(*result.zone, july).utcOffset, 19800);
  }
  SystemZoneSources broken;
  broken.localtimePath = scratch.write("broken", "not a zone");
  EXPECT_FALSE(systemTimeZone(broken).zone);
#endif
}

TEST(TimeZone, DatabaseVersion) {
  ScratchDirectory scratch("version");
  const std::string dir = scratch.path.string();
  EXPECT_FALSE(zoneDatabaseVersion(dir));
  scratch.write("tzdata.zi", "# version 2025b\n# Do not edit\nR d 1916 o - May 14 23 1 S\n");
  EXPECT_EQ(zoneDatabaseVersion(dir), "2025b");
  scratch.write("tzdata.zi", "# version 2024a\r\n");
  EXPECT_EQ(zoneDatabaseVersion(dir), "2024a");
  for (const char* text : {"R d 1916 o - May 14 23 1 S\n", "# version \n", "# version 2025b\"x\n", ""}) {
    scratch.write("tzdata.zi", text);
    EXPECT_FALSE(zoneDatabaseVersion(dir)) << text;
  }
}

// Every TZif file of the system's zone directory reads, "right/" ones too,
// and their transitions agree with the ones without leap seconds.
TEST(TimeZone, EveryZoneFileOfTheSystemReads) {
  if (!haveZoneFiles()) GTEST_SKIP() << "no zone files in " << zoneDirectory();
  const std::filesystem::path root = zoneDirectory();
  int zones = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = std::filesystem::relative(entry.path(), root).generic_string();
    std::ifstream in(entry.path(), std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    if (std::string(magic, 4) != "TZif" || unsafeZoneName(name)) continue;
    TimeZoneResult result = loadTimeZone(name);
    EXPECT_TRUE(result.zone) << result.error;
    ++zones;
  }
  EXPECT_GT(zones, 300);
  std::error_code code;
  if (std::filesystem::exists(root / "right/America/New_York", code)) {
    const TimeZone right = load("right/America/New_York");
    const std::vector<ZoneTransition> changes =
        transitionsBetween(right, utc(2020, 1, 1, 0), utc(2021, 1, 1, 0));
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].instant, utc(2020, 3, 8, 7));
    EXPECT_EQ(changes[1].instant, utc(2020, 11, 1, 6));
  }
}

// A table of zones in memory looks names up as a zone directory does: links
// by their own names, UTC and fixed offsets, the same refusals and the
// same nearest names; and TZ values through it as through a directory.
TEST(TimeZone, TableOfZones) {
  if (!haveZoneFiles()) GTEST_SKIP() << "no zone files in " << zoneDirectory();
  auto bytesOf = [](const std::string& name) {
    std::ifstream in(zoneDirectory() + "/" + name, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::vector<std::uint8_t> newYork = bytesOf("America/New_York"), kolkata = bytesOf("Asia/Kolkata");
  const ZoneTableEntry entries[] = {{"America/New_York", newYork},
                                    {"Asia/Kolkata", kolkata},
                                    {"Asia/Calcutta", kolkata},
                                    {"US/Eastern", newYork}};
  const ZoneTable table{entries, "2099z"};
  ScratchDirectory scratch("table");
  scratch.write("tzdata.zi",
                "# version 2099z\nZ America/New_York -5 - EST\nZ Asia/Kolkata 5:30 - IST\n"
                "L Asia/Kolkata Asia/Calcutta\nL America/New_York US/Eastern\n");
  const std::string directory = scratch.path.string();

  const Seconds july = utc(2020, 7, 1, 12), january2050 = utc(2050, 1, 15, 12);
  struct Case {
    const char* name;
    std::int32_t july, january2050;
  };
  for (const Case& c : {Case{"America/New_York", -14400, -18000}, Case{"US/Eastern", -14400, -18000},
                        Case{"Asia/Calcutta", 19800, 19800}, Case{"UTC", 0, 0},
                        Case{"UTC-03:30", -12600, -12600}}) {
    SCOPED_TRACE(c.name);
    TimeZoneResult result = loadTimeZone(c.name, table);
    ASSERT_TRUE(result.zone) << result.error;
    EXPECT_EQ(result.zone->name, c.name);
    EXPECT_EQ(offsetAt(*result.zone, july).utcOffset, c.july);
    EXPECT_EQ(offsetAt(*result.zone, january2050).utcOffset, c.january2050);
  }
  for (const char* name : {"", "../etc/passwd", "Europe/Ber lin", "Asia/Kolkatta", "Europe/Berlin", "US"}) {
    SCOPED_TRACE(name);
    TimeZoneResult fromTable = loadTimeZone(name, table);
    EXPECT_FALSE(fromTable.zone);
    EXPECT_EQ(fromTable.error, loadTimeZone(name, directory).error);
  }
  EXPECT_EQ(loadTimeZone("Asia/Kolkatta", table).error.rfind("unknown zone \"Asia/Kolkatta\"; nearest: Asia/Kolkata, ", 0), 0u)
      << loadTimeZone("Asia/Kolkatta", table).error;

  // TZ: a name of the table, else a POSIX rule ("UTC+5" five hours WEST).
  struct TzCase {
    const char* tz;
    const char* name;
    std::int32_t july;
  };
  for (const TzCase& c : {TzCase{":Asia/Calcutta", "Asia/Calcutta", 19800}, TzCase{"US/Eastern", "US/Eastern", -14400},
                          TzCase{"EST5EDT,M3.2.0,M11.1.0", "EST5EDT,M3.2.0,M11.1.0", -14400},
                          TzCase{"UTC+5", "UTC+5", -18000}, TzCase{"", "UTC", 0}}) {
    SCOPED_TRACE(c.tz);
    TimeZoneResult result = zoneOfTzValue(c.tz, table);
    ASSERT_TRUE(result.zone) << result.error;
    EXPECT_EQ(result.zone->name, c.name);
    EXPECT_EQ(offsetAt(*result.zone, july).utcOffset, c.july);
  }
  for (const char* tz : {":Europe/Berlin", "Nowhere/Zone", ":../etc/passwd"}) {
    EXPECT_FALSE(zoneOfTzValue(tz, table).zone) << tz;
    EXPECT_FALSE(zoneOfTzValue(tz, directory).zone) << tz;
  }
}

}  // namespace
}  // namespace quelmaris::night
