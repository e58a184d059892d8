/*
 * Tests the time-zone menus. A table check confirms that timeZoneOffset gives the listed offset
 * for each of the 27 entries. Then scripted runs type a Session's keys into a DialogueConsole and
 * let chooseTimeZone run until it returns. Each run compares the returned offset, the whole screen
 * and the final cursor row with what the same chain of Session menu calls accumulated. Two more
 * tests spell out the region menu, the Europe submenu and the Others notice verbatim, so the
 * Session chain's text is itself pinned down.
 */
#include "dialogue/time_zones.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dialogue_console.h"
#include "case_name.h"

namespace quelmaris {
namespace {

using testing_support::ByDescription;
using testing_support::DialogueConsole;
using testing_support::runsToExit;
using testing_support::Session;

TEST(TimeZoneCatalogue, HoldsTheOffsetOfEveryEntry) {
  // Hours added to a local clock time to obtain UT, entries 1 to 27.
  const float expected[timeZoneEntries] = {
      3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 10, 11,  // U.S./North America
      0, -1, -1, -2, -2, -3,  // Europe
      -8, -9, -9.5f, -10.5f, -10, -11,  // Australia
      0,  // Others: UT
  };
  // Entries are numbered from 1, so entry n reads expected[n - 1]. For example, entry 23 reads
  // expected[22], which is -9.5.
  for (int entry = 1; entry <= timeZoneEntries; ++entry) {
    EXPECT_EQ(timeZoneOffset(entry), expected[entry - 1]) << "entry " << entry;
  }
}

// One scripted run of the menus: the session's keys, its expected screen and
// the offset the menus return.
struct ZoneCase {
  const char* description;
  // Called inside the test body, so each run builds its own Session from the chain of menu calls.
  std::function<Session()> session;
  float offset;
};
// Prints only the description, so a failing case is named in gtest's output.
void PrintTo(const ZoneCase& c, std::ostream* out) { *out << c.description; }

class ChooseTimeZone : public testing::TestWithParam<ZoneCase> {};

TEST_P(ChooseTimeZone, ShowsTheMenusAndReturnsTheEntrysOffset) {
  Session expected = GetParam().session();
  DialogueConsole f;
  f.device.type(expected.keys);
  // -99 is no entry's offset, so a run that never assigns it fails the comparison below.
  float offset = -99;
  // Fails fast if the typed keys ran out before chooseTimeZone returned, and shows the screen up
  // to that point.
  ASSERT_TRUE(runsToExit([&] { offset = chooseTimeZone(f.console); }))
      << "the menus asked for more answers:\n" << f.screen();
  EXPECT_EQ(offset, GetParam().offset);
  // Compares the whole screen, so every prompt, blank line and echoed answer must match the
  // Session's text.
  EXPECT_EQ(f.screen(), expected.screen());
  // Enter left the cursor at the start of the row after the last answer.
  EXPECT_EQ(f.device.cursorPosition().row, static_cast<int>(expected.lines.size()));
  EXPECT_EQ(f.device.cursorPosition().column, 0);
}

// In each case the offset is that of the entry named by the last answer. For example, "9.5" rounds
// ties to even to 10, whose offset is 8. "65551" wraps to 15, whose offset is 0.
const ZoneCase zoneCases[] = {
    {"NorthAmericaMountainStandard", [] { return Session{}.regionMenu("1").northAmericaMenu("8"); },
     7},
    {"NorthAmericaSamoa", [] { return Session{}.regionMenu("1").northAmericaMenu("14"); }, 11},
    {"EuropeCentralSummer", [] { return Session{}.regionMenu("2").europeMenu("18"); }, -2},
    {"AustraliaCentralStandardIsHalfHour",
     [] { return Session{}.regionMenu("3").australiaMenu("23"); }, -9.5f},
    {"AustraliaCentralSummerIsHalfHour",
     [] { return Session{}.regionMenu("3").australiaMenu("24"); }, -10.5f},
    {"OthersAcceptsAnyAnswerAndTakesUT",
     [] { return Session{}.regionMenu("4").othersNotice("whatever"); }, 0},
    {"OthersAcceptsAnEmptyAnswer", [] { return Session{}.regionMenu("4").othersNotice(""); }, 0},
    // A submenu's answer is final, whichever range its prompt names.
    {"FourInEuropeIsEasternStandard", [] { return Session{}.regionMenu("2").europeMenu("4"); }, 5},
    {"TwentyInNorthAmericaIsEasternEuropeanSummer",
     [] { return Session{}.regionMenu("1").northAmericaMenu("20"); }, -3},
    {"Australia27IsOthersWithoutItsNotice",
     [] { return Session{}.regionMenu("3").australiaMenu("27"); }, 0},
    // Region numbers other than 1 to 4 are entry numbers themselves.
    {"FifteenAtTheRegionMenuIsGreenwich", [] { return Session{}.regionMenu("15"); }, 0},
    {"TwentySixAtTheRegionMenu", [] { return Session{}.regionMenu("26"); }, -11},
    {"TwentySevenAtTheRegionMenuShowsNoNotice", [] { return Session{}.regionMenu("27"); }, 0},
    // Menu numbers round to nearest, ties to even, and wrap into 16 bits.
    {"RegionTwoPointFiveIsEurope", [] { return Session{}.regionMenu("2.5").europeMenu("16"); },
     -1},
    {"RegionThreePointFiveIsOthers",
     [] { return Session{}.regionMenu("3.5").othersNotice("c"); }, 0},
    {"SubmenuAnswerRounds", [] { return Session{}.regionMenu("1").northAmericaMenu("9.5"); }, 8},
    {"RegionNumberWrapsInto16Bits", [] { return Session{}.regionMenu("65551"); }, 0},
    {"PaddedAndTrailingFields",
     [] { return Session{}.regionMenu("  3 , 9").australiaMenu(" 25,1"); }, -10},
    // An entry number outside 1 to 27 brings the region menu back, from its
    // empty line, with no message in between.
    {"EmptyRegionAnswerAsksAgain", [] { return Session{}.regionMenu("").regionMenu("15"); }, 0},
    {"NonNumericRegionAnswerAsksAgain",
     [] { return Session{}.regionMenu("Europe").regionMenu("2").europeMenu("17"); }, -1},
    {"RegionZeroAsksAgain", [] { return Session{}.regionMenu("0").regionMenu("16"); }, -1},
    {"NegativeRegionAsksAgain", [] { return Session{}.regionMenu("-2").regionMenu("21"); }, -8},
    {"Region28AsksAgain", [] { return Session{}.regionMenu("28").regionMenu("22"); }, -9},
    {"RegionWrappingToZeroAsksAgain",
     [] { return Session{}.regionMenu("65536").regionMenu("1").northAmericaMenu("1"); }, 3},
    {"SubmenuZeroAsksAgain",
     [] { return Session{}.regionMenu("1").northAmericaMenu("0").regionMenu("15"); }, 0},
    {"SubmenuEmptyAsksAgain",
     [] { return Session{}.regionMenu("2").europeMenu("").regionMenu("2").europeMenu("19"); }, -2},
    {"Submenu28AsksAgainUntilAnEntry",
     [] {
       // Four menus in a row: 28 at the Australia submenu brings back the region menu, -1 asks
       // again, and then 3 and 26 pick the entry with offset -11.
       return Session{}
           .regionMenu("3")
           .australiaMenu("28")
           .regionMenu("-1")
           .regionMenu("3")
           .australiaMenu("26");
     },
     -11},
};

// ByDescription names each instance from its description string.
INSTANTIATE_TEST_SUITE_P(Answers, ChooseTimeZone, testing::ValuesIn(zoneCases), ByDescription{});

TEST(ChooseTimeZone, RegionMenuIsPrintedLineForLine) {
  // The whole first screen spelled out once, prompt blanks included.
  DialogueConsole f;
  // Region 2 opens the Europe submenu, and 15 picks Greenwich, whose offset is 0.
  f.device.type("2\r15\r");
  EXPECT_EQ(chooseTimeZone(f.console), 0);
  // The screen starts with an empty line, and the submenu repeats the "Choose the Time Zone:"
  // heading after an empty line of its own.
  EXPECT_EQ(f.screen(),
            "\n"
            "Choose the Time Zone:\n"
            "  1: Zones in U.S./North America\n"
            "  2: Zones in Europe\n"
            "  3: Zones in Australia\n"
            "  4: Others\n"
            "Enter the number (1, 2, 3 or 4) of the choice: 2\n"
            "\n"
            "Choose the Time Zone:\n"
            " 15: Greenwich Mean Time\n"
            " 16: British Summer Time\n"
            " 17: Central European Time\n"
            " 18: Central European Summer Time\n"
            " 19: Eastern European Time\n"
            " 20: Eastern European Summer Time\n"
            "Enter the number (15-20) of the choice: 15\n");
}

TEST(ChooseTimeZone, OthersNoticeIsPrintedLineForLine) {
  DialogueConsole f;
  // Region 4 shows the notice, and "C" answers it; the cases above show that any answer is
  // accepted there.
  f.device.type("4\rC\r");
  EXPECT_EQ(chooseTimeZone(f.console), 0);
  EXPECT_EQ(f.screen(),
            "\n"
            "Choose the Time Zone:\n"
            "  1: Zones in U.S./North America\n"
            "  2: Zones in Europe\n"
            "  3: Zones in Australia\n"
            "  4: Others\n"
            "Enter the number (1, 2, 3 or 4) of the choice: 4\n"
            "\n"
            "Time Zone data not available.\n"
            "When prompted to input the local\n"
            "time, input Universal Time.\n"
            "(Enter C to continue): C\n");
}

}  // namespace
}  // namespace quelmaris
