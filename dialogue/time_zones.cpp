#include "dialogue/time_zones.h"

#include <cstdint>
#include <string_view>

#include "console/line_input.h"
#include "console/numeric_answers.h"
#include "console/text_output.h"

namespace quelmaris {
namespace {

struct TimeZoneEntry {
  std::string_view menuLine;  // empty for entry 27, which no submenu lists
  float utOffset;             // hours added to a local clock time to obtain UT
};

// The 27 entries, looked up by their own numbers 1 to 27. West of Greenwich
// the offsets are positive, east of it negative; all are whole or half hours
// and exact in a float.
struct TimeZoneTable {
  TimeZoneEntry entries[timeZoneEntries];

  constexpr const TimeZoneEntry& operator[](int entry) const { return entries[entry - 1]; }
};

constexpr TimeZoneTable TimeZoneCatalogue = {{
    {"  1: Atlantic Daylight Time", 3.0f},
    {"  2: Atlantic Standard Time", 4.0f},
    {"  3: Eastern Daylight Time", 4.0f},
    {"  4: Eastern Standard Time", 5.0f},
    {"  5: Central Daylight Time", 5.0f},
    {"  6: Central Standard Time", 6.0f},
    {"  7: Mountain Daylight Time", 6.0f},
    {"  8: Mountain Standard Time", 7.0f},
    {"  9: Pacific Daylight Time", 7.0f},
    {" 10: Pacific Standard Time", 8.0f},
    {" 11: Alaska Daylight Time", 8.0f},
    {" 12: Alaska Standard Time", 9.0f},
    {" 13: Hawaii-Aleutian Standard Time", 10.0f},
    {" 14: Samoa Standard Time", 11.0f},
    {" 15: Greenwich Mean Time", 0.0f},
    {" 16: British Summer Time", -1.0f},
    {" 17: Central European Time", -1.0f},
    {" 18: Central European Summer Time", -2.0f},
    {" 19: Eastern European Time", -2.0f},
    {" 20: Eastern European Summer Time", -3.0f},
    {" 21: Western Standard Time", -8.0f},
    {" 22: Western Summer Time", -9.0f},
    {" 23: Central Standard Time", -9.5f},
    {" 24: Central Summer Time", -10.5f},
    {" 25: Eastern Time", -10.0f},
    {" 26: Eastern Summer Time", -11.0f},
    {"", 0.0f},  // region 4, "Others": local times are typed as UT
}};

constexpr int othersEntry = 27;

// A submenu lists the catalogue entries first to last under its prompt.
struct Submenu {
  int first;
  int last;
  std::string_view prompt;
};

constexpr Submenu regionSubmenus[] = {
    {1, 14, "Enter the number (1-14) of the choice: "},
    {15, 20, "Enter the number (15-20) of the choice: "},
    {21, 26, "Enter the number (21-26) of the choice: "},
};

constexpr std::string_view regionMenuLines[] = {
    "Choose the Time Zone:",
    "  1: Zones in U.S./North America",
    "  2: Zones in Europe",
    "  3: Zones in Australia",
    "  4: Others",
};
constexpr std::string_view regionPrompt = "Enter the number (1, 2, 3 or 4) of the choice: ";

constexpr std::string_view othersLines[] = {
    "Time Zone data not available.",
    "When prompted to input the local",
    "time, input Universal Time.",
};
constexpr std::string_view othersPrompt = "(Enter C to continue): ";

bool isCatalogueEntry(int entry) { return entry >= 1 && entry <= timeZoneEntries; }

void printLine(Console& console, std::string_view text) {
  printText(console, text);
  newLine(console);
}

// Reads one answer line; its field 1 rounded (ties to even) and wrapped into
// 16 bits is the number chosen. An empty or non-numeric answer gives 0.
std::int16_t readMenuNumber(Console& console) {
  return roundToInt16Wrapped(numericValue(answerField(readAnswerLine(console), 1)));
}

std::int16_t askRegion(Console& console) {
  newLine(console);
  for (std::string_view line : regionMenuLines) printLine(console, line);
  printText(console, regionPrompt);
  return readMenuNumber(console);
}

// The number typed in a submenu is final, whichever range its prompt names.
std::int16_t askSubmenu(Console& console, const Submenu& submenu) {
  newLine(console);
  printLine(console, "Choose the Time Zone:");
  for (int entry = submenu.first; entry <= submenu.last; ++entry) {
    printLine(console, TimeZoneCatalogue[entry].menuLine);
  }
  printText(console, submenu.prompt);
  return readMenuNumber(console);
}

// Region 4 only tells the user to type UT; whatever is answered goes on.
int askOthers(Console& console) {
  newLine(console);
  for (std::string_view line : othersLines) printLine(console, line);
  printText(console, othersPrompt);
  readAnswerLine(console);
  return othersEntry;
}

// The entry number chosen through the region menu and at most one submenu.
// Any region number other than 1 to 4 is taken as the entry number itself,
// so 15 or 27 typed at the region menu select those entries at once.
int chooseEntry(Console& console) {
  std::int16_t region = askRegion(console);
  switch (region) {
    case 1:
    case 2:
    case 3:
      return askSubmenu(console, regionSubmenus[region - 1]);
    case 4:
      return askOthers(console);
    default:
      return region;
  }
}

}  // namespace

float timeZoneOffset(int entry) { return TimeZoneCatalogue[entry].utOffset; }

float chooseTimeZone(Console& console) {
  // A number outside 1 to 27 names no entry: the region menu comes again,
  // with no message, until one does.
  int entry = chooseEntry(console);
  while (!isCatalogueEntry(entry)) entry = chooseEntry(console);
  return timeZoneOffset(entry);
}

}  // namespace quelmaris
