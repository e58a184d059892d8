// The zone data compiled into the builds that have no zone directory
// (quelmaris_night_zones: Windows, WebAssembly), and on Windows the table of
// Windows zone names. Other builds compile nothing here.
#ifdef QUELMARIS_EMBEDDED_ZONES

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "night/zones/embedded_zones.h"
#ifdef _WIN32
#include "night/zones/windows_zones.h"
#endif

namespace quelmaris::night {
namespace {

Seconds utc(int year, int month, int day, int hour) {
  return daysFromCivil({year, month, day}) * 86400 + hour * 3600;
}

const ZoneTableEntry* entryOf(std::string_view name) {
  for (const ZoneTableEntry& entry : embeddedZoneTable().entries)
    if (entry.name == name) return &entry;
  return nullptr;
}

TEST(EmbeddedZones, EveryZoneReadsAndLinksShareTheirBytes) {
  const ZoneTable& table = embeddedZoneTable();
  // "2025b": four digits and a letter.
  ASSERT_EQ(table.version.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(table.version[i]))) << table.version;
  EXPECT_TRUE(std::islower(static_cast<unsigned char>(table.version[4]))) << table.version;

  std::set<std::string_view> names;
  std::set<const std::uint8_t*> stored;
  for (const ZoneTableEntry& entry : table.entries) {
    SCOPED_TRACE(std::string(entry.name));
    EXPECT_TRUE(names.insert(entry.name).second) << "listed twice";
    EXPECT_FALSE(unsafeZoneName(entry.name));
    stored.insert(entry.bytes.data());
    TimeZoneResult zone = loadTimeZone(entry.name, table);
    EXPECT_TRUE(zone.zone) << zone.error;
  }
  // The database and its old names (backward): some 600 names, fewer files.
  EXPECT_GT(table.entries.size(), 500u);
  EXPECT_LT(stored.size(), table.entries.size());
  for (auto [link, target] : {std::pair{"Asia/Calcutta", "Asia/Kolkata"}, std::pair{"US/Eastern", "America/New_York"},
                              std::pair{"Europe/Kiev", "Europe/Kyiv"}, std::pair{"Etc/UCT", "Etc/UTC"}}) {
    SCOPED_TRACE(link);
    ASSERT_TRUE(entryOf(link));
    ASSERT_TRUE(entryOf(target));
    EXPECT_EQ(entryOf(link)->bytes.data(), entryOf(target)->bytes.data());
  }
}

// Offsets from the zones' published rules, in the files' tables and (the
// files are slim: the rule carries them from the last change on) far past.
TEST(EmbeddedZones, OffsetsOfKnownZones) {
  struct Case {
    const char* zone;
    int year, month, day;
    std::int32_t offset;
  };
  for (const Case& c : {Case{"America/New_York", 2020, 7, 1, -4 * 3600}, Case{"America/New_York", 2090, 1, 15, -5 * 3600},
                        Case{"Asia/Calcutta", 1990, 6, 1, 19800}, Case{"Australia/Lord_Howe", 2060, 1, 10, 11 * 3600},
                        Case{"Australia/Lord_Howe", 2060, 7, 10, 37800}, Case{"Europe/Berlin", 2023, 10, 29, 3600},
                        Case{"Pacific/Kiritimati", 2038, 2, 1, 14 * 3600}, Case{"Asia/Kathmandu", 2031, 1, 15, 20700}}) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.year));
    TimeZoneResult zone = loadTimeZone(c.zone, embeddedZoneTable());
    ASSERT_TRUE(zone.zone) << zone.error;
    EXPECT_EQ(offsetAt(*zone.zone, utc(c.year, c.month, c.day, 12)).utcOffset, c.offset);
  }
  EXPECT_EQ(loadTimeZone("America/New_Yrok", embeddedZoneTable()).error.rfind(
                "unknown zone \"America/New_Yrok\"; nearest: America/New_York", 0),
            0u);
}

#ifdef _WIN32
TEST(WindowsZones, EveryWindowsZoneIsAZoneOfTheData) {
  const std::span<const WindowsZoneName> names = windowsZoneNames();
  EXPECT_GT(names.size(), 100u);
  for (const WindowsZoneName& name : names) {
    SCOPED_TRACE(std::string(name.windows));
    // Found through the sorted lookup, and a zone the data built in has.
    EXPECT_EQ(ianaNameOfWindowsZone(name.windows), name.iana);
    TimeZoneResult zone = loadTimeZone(name.iana, embeddedZoneTable());
    EXPECT_TRUE(zone.zone) << zone.error;
  }
  // CLDR's entries of territory 001, as Windows names the zones.
  EXPECT_EQ(ianaNameOfWindowsZone("Eastern Standard Time"), "America/New_York");
  EXPECT_EQ(ianaNameOfWindowsZone("W. Europe Standard Time"), "Europe/Berlin");
  EXPECT_EQ(ianaNameOfWindowsZone("Nepal Standard Time"), "Asia/Katmandu");
  EXPECT_EQ(ianaNameOfWindowsZone("UTC"), "Etc/UTC");
  for (const char* unknown : {"", "eastern standard time", "Eastern Standard Time ", "Mars Standard Time"})
    EXPECT_FALSE(ianaNameOfWindowsZone(unknown)) << unknown;
}

TEST(WindowsZones, AnUnknownZoneKeepsTheOffsetOfNow) {
  struct Case {
    const char* windows;
    std::int32_t offset;
    const char* name;
    const char* abbreviation;
  };
  for (const Case& c : {Case{"Mars Standard Time", -5 * 3600, "UTC-05:00 (Windows zone \"Mars Standard Time\" unknown)", "UTC-05:00"},
                        Case{"X", 5 * 3600 + 45 * 60, "UTC+05:45 (Windows zone \"X\" unknown)", "UTC+05:45"},
                        Case{"", 0, "UTC+00:00 (Windows zone \"\" unknown)", "UTC+00:00"},
                        Case{"Far", -12 * 3600 - 30 * 60, "UTC-12:30 (Windows zone \"Far\" unknown)", "UTC-12:30"}}) {
    const TimeZone zone = unknownWindowsZone(c.windows, c.offset);
    EXPECT_EQ(zone.name, c.name);
    const ZoneOffset now = offsetAt(zone, utc(2026, 12, 13, 0));
    EXPECT_EQ(now.utcOffset, c.offset);
    EXPECT_EQ(now.abbreviation, c.abbreviation);
    EXPECT_FALSE(now.isDst);
  }
}
#endif

}  // namespace
}  // namespace quelmaris::night

#endif  // QUELMARIS_EMBEDDED_ZONES
