// The question loops, checked screen by screen.
//
// The report lines come from golden/report_lines.inc, written by
// report_lines.py from the exact reference apart from the program (and
// checked again by scripts/regenerate --check). Their digits were checked
// against the sky:
// Vega stands high in the east-north-east over Kitt Peak late on a July
// evening, Polaris at the latitude of Greenwich a little west of north,
// Sirius low in the south-west over Philadelphia late on a March evening and
// below the horizon after midnight.
#include "dialogue/observation_dialogue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "dialogue_console.h"
#include "case_name.h"

namespace quelmaris {
namespace {

using testing_support::ByDescription;
using testing_support::DialogueConsole;
using testing_support::runsToExit;
using testing_support::Session;

#include "golden/report_lines.inc"

// Vega from Kitt Peak (Mountain Standard Time), 2000 July 15, 22:30.
Session vegaUpToTime() {
  return Session{}
      .latitude("31,57,48")
      .longitude("-111,36,0")
      .regionMenu("1")
      .northAmericaMenu("8")
      .ra("18,36,56")
      .dec("38,47,1")
      .date("7,15,2000")
      .time("22,30,0");
}

// One report without transmissivity, and no further band.
Session vegaFirstReport() {
  return vegaUpToTime().transmissivity("n").report(vegaDate, vegaResult).anotherBand("n");
}

// Sirius from Philadelphia (Eastern Standard Time), 2001 March 14. The local
// times after midnight count on March 15 only when the time typed just
// before them on the same date was later in the day.
Session siriusSite(Session session) {
  return session.latitude("40,0,0").longitude("-75,0,0").regionMenu("1").northAmericaMenu("4");
}
Session siriusObject(Session session) { return session.ra("6,45,9").dec("-16,43,0"); }
Session sirius2300Report(Session session) {
  return session.date("3,14,2001")
      .time("23,0,0")
      .transmissivity("n")
      .report(siriusDate2300, sirius2300)
      .anotherBand("n");
}
Session siriusFirstReport() { return sirius2300Report(siriusObject(siriusSite(Session{}))); }

// Runs the dialogue over the session's keys and compares the whole screen.
// Returns whether the dialogue ended by itself.
bool runSession(const Session& session, DialogueConsole& f) {
  f.device.type(session.keys);
  bool exited = runsToExit([&] { runObservationDialogue(f.console); });
  EXPECT_EQ(f.screen(), session.screen());
  return exited;
}

TEST(ObservationDialogue, OneObservationScreenLineForLine) {
  DialogueConsole f;
  f.device.type(
      "31,57,48\r-111,36,0\r1\r8\r18,36,56\r38,47,1\r7,15,2000\r22,30,0\rn\rn\rx\r");
  ASSERT_TRUE(runsToExit([&] { runObservationDialogue(f.console); }));
  EXPECT_EQ(f.screen(),
            "\n"
            "Input the Latitude of site (D,M,S, S is negative)- \n"
            "31,57,48\n"
            "\n"
            "Input the Longitude of site (D,M,S, W is negative)- \n"
            "-111,36,0\n"
            "\n"
            "Choose the Time Zone:\n"
            "  1: Zones in U.S./North America\n"
            "  2: Zones in Europe\n"
            "  3: Zones in Australia\n"
            "  4: Others\n"
            "Enter the number (1, 2, 3 or 4) of the choice: 1\n"
            "\n"
            "Choose the Time Zone:\n"
            "  1: Atlantic Daylight Time\n"
            "  2: Atlantic Standard Time\n"
            "  3: Eastern Daylight Time\n"
            "  4: Eastern Standard Time\n"
            "  5: Central Daylight Time\n"
            "  6: Central Standard Time\n"
            "  7: Mountain Daylight Time\n"
            "  8: Mountain Standard Time\n"
            "  9: Pacific Daylight Time\n"
            " 10: Pacific Standard Time\n"
            " 11: Alaska Daylight Time\n"
            " 12: Alaska Standard Time\n"
            " 13: Hawaii-Aleutian Standard Time\n"
            " 14: Samoa Standard Time\n"
            "Enter the number (1-14) of the choice: 8\n"
            "\n"
            "Input the RA of object (H,M,S)- \n"
            "18,36,56\n"
            "\n"
            "Input the Dec of object (D,M,S)- \n"
            "38,47,1\n"
            "\n"
            "Input the date (M,D,Y)- \n"
            "7,15,2000\n"
            "\n"
            "Input the local time (H,M,S, 24-hour clock)- \n"
            "22,30,0\n"
            "\n"
            "Do you want to calculate the value of\n"
            "Atmospheric Transmissivity (Enter Y or N)? n\n"
            "\n" +
                std::string(vegaDate) + "\n" + std::string(vegaResult) + "\n" +
                "\n"
                "Calculate A for another spectral band (Enter Y or N)? n\n"
                "\n"
                "Do another observation time (Enter Y or N, or X to exit)? x\n");
  // Nothing follows the exit answer: the cursor waits at the start of the
  // row after it.
  EXPECT_EQ(f.device.cursorPosition().row, 52);
  EXPECT_EQ(f.device.cursorPosition().column, 0);
}

// --- Exit paths ----------------------------------------------------------------

struct ExitCase {
  const char* description;
  std::function<Session(Session)> tail;
};
void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.description; }

class ExitPath : public testing::TestWithParam<ExitCase> {};

TEST_P(ExitPath, EndsAtOnceWithNoFurtherQuestion) {
  Session session = GetParam().tail(vegaFirstReport());
  DialogueConsole f;
  EXPECT_TRUE(runSession(session, f));
  EXPECT_EQ(f.device.cursorPosition().row, static_cast<int>(session.lines.size()));
}

const ExitCase exitCases[] = {
    {"XAtAnotherTime", [](Session s) { return s.anotherTime("X"); }},
    {"XAtAnotherDate", [](Session s) { return s.anotherTime("n").anotherDate("x"); }},
    {"XAtAnotherObject",
     [](Session s) { return s.anotherTime("N").anotherDate("n").anotherObject("X"); }},
    {"XAtTheExitQuestion",
     [](Session s) {
       return s.anotherTime("n").anotherDate("n").anotherObject("n").anotherSite("n").exitQuestion(
           "x");
     }},
    // X means nothing at the site question: the exit question still follows.
    {"XAtAnotherSiteLeadsToTheExitQuestion",
     [](Session s) {
       return s.anotherTime("n").anotherDate("n").anotherObject("n").anotherSite("x").exitQuestion(
           "X");
     }},
    {"PaddedLowerCaseX", [](Session s) { return s.anotherTime("   x   "); }},
    {"XWithFurtherFields", [](Session s) { return s.anotherTime("n").anotherDate("x,now"); }},
};

INSTANTIATE_TEST_SUITE_P(Answers, ExitPath, testing::ValuesIn(exitCases), ByDescription{});

TEST(ObservationDialogue, AnswersThatAreNeitherYNorXFallThroughToTheNextQuestion) {
  // Yes, exit, an empty answer and a quoted blank are neither letter; every
  // answer but X at the exit question goes back to the time question.
  Session session = vegaFirstReport()
                        .anotherTime("exit")
                        .anotherDate("")
                        .anotherObject("Yes")
                        .anotherSite("\"y \"")
                        .exitQuestion("n")
                        .printed("")
                        .printed("Do another observation time (Enter Y or N, or X to exit)? ");
  DialogueConsole f;
  EXPECT_FALSE(runSession(session, f));
}

// --- The way back and the memory of the previous time ----------------------------

TEST(ObservationDialogue, NextDayRuleSeesEachTimeAfterTheOneBeforeIt) {
  // 23:00, 01:00 and 02:00 on one date: only 01:00 follows a later time. The
  // band pass in between leaves the memory alone.
  Session session = siriusSite(Session{});
  session = siriusObject(session)
                .date("3,14,2001")
                .time("23,0,0")
                .transmissivity("n")
                .report(siriusDate2300, sirius2300)
                .anotherBand("y")
                .k("0")
                .report(siriusDate2300, sirius2300K0)
                .anotherBand("n")
                .anotherTime("y")
                .time("1,0,0")
                .transmissivity("n")
                .report(siriusDate0100, sirius0100NextDay)
                .anotherBand("n")
                .anotherTime("Y")
                .time("2,0,0")
                .transmissivity("n")
                .report(siriusDate0200, sirius0200)
                .anotherBand("n")
                .anotherTime("x");
  DialogueConsole f;
  EXPECT_TRUE(runSession(session, f));
}

TEST(ObservationDialogue, WayBackFromTheExitQuestionKeepsTheLastTime) {
  // From "Enter X to exit: " the dialogue returns to the time question with
  // site, object and date unchanged; Y there compares the next time with the
  // last one reported.
  Session session = siriusFirstReport()
                        .anotherTime("n")
                        .anotherDate("n")
                        .anotherObject("n")
                        .anotherSite("n")
                        .exitQuestion("n")
                        .anotherTime("y")
                        .time("1,0,0")
                        .transmissivity("n")
                        .report(siriusDate0100, sirius0100NextDay)
                        .anotherBand("n")
                        .anotherTime("x");
  DialogueConsole f;
  EXPECT_TRUE(runSession(session, f));
}

struct NewDateCase {
  const char* description;
  std::function<Session(Session)> toTheNewDate;
};
void PrintTo(const NewDateCase& c, std::ostream* out) { *out << c.description; }

class NewDate : public testing::TestWithParam<NewDateCase> {};

TEST_P(NewDate, StartsWithoutAPreviousTime) {
  // 23:00 and 23:30, then the same date typed again: its first time, 01:00,
  // counts on that date although 23:30 came before it.
  Session session = siriusFirstReport()
                        .anotherTime("y")
                        .time("23,30,0")
                        .transmissivity("n")
                        .report(siriusDate2330, sirius2330)
                        .anotherBand("n")
                        .anotherTime("n");
  session = GetParam().toTheNewDate(session);
  session = session.date("3,14,2001")
                .time("1,0,0")
                .transmissivity("n")
                .report(siriusDate0100, sirius0100SameDay)
                .anotherBand("n")
                .anotherTime("x");
  DialogueConsole f;
  EXPECT_TRUE(runSession(session, f));
}

const NewDateCase newDateCases[] = {
    {"AnotherDate", [](Session s) { return s.anotherDate("y"); }},
    {"AnotherObject",
     [](Session s) { return siriusObject(s.anotherDate("n").anotherObject("y")); }},
    {"AnotherSite",
     [](Session s) {
       return siriusObject(siriusSite(s.anotherDate("n").anotherObject("n").anotherSite("Y")));
     }},
};

INSTANTIATE_TEST_SUITE_P(ReachedBy, NewDate, testing::ValuesIn(newDateCases), ByDescription{});

// --- Bands ---------------------------------------------------------------------------

TEST(ObservationDialogue, BandLoopAsksForKAgainAfterTransmissivityWasDeclined) {
  Session session = vegaUpToTime()
                        .transmissivity("n")
                        .report(vegaDate, vegaResult)
                        .anotherBand("y")
                        .k(".25")
                        .report(vegaDate, vegaResultK025)
                        .anotherBand("Y")
                        .k("0.12")
                        .report(vegaDate, vegaResultK012)
                        .anotherBand("n")
                        .anotherTime("x");
  DialogueConsole f;
  EXPECT_TRUE(runSession(session, f));
}

TEST(ObservationDialogue, TransmissivityIsAskedAfreshForEveryTime) {
  // Requested for the first time, declined for the second: the second report
  // has no A. The same local time again counts on the same day.
  Session session = vegaUpToTime()
                        .transmissivity("  y ")
                        .k("0.25")
                        .report(vegaDate, vegaResultK025)
                        .anotherBand("y")
                        .k("0.12,0.5")
                        .report(vegaDate, vegaResultK012)
                        .anotherBand("")
                        .anotherTime("y")
                        .time("22,30,0")
                        .transmissivity("N")
                        .report(vegaDate, vegaResultSameTimeAgain)
                        .anotherBand("n")
                        .anotherTime("x");
  DialogueConsole f;
  EXPECT_TRUE(runSession(session, f));
}

// --- Answers as typed ---------------------------------------------------------------------

TEST(ObservationDialogue, MissingFieldsAreZeroAndIntegersRoundToEven) {
  // Latitude and longitude without minutes and seconds, a declination without
  // seconds; month 2.5 is 2, day 3.5 is 4; hour 7.5 is 8 and 6.5 is 6 while
  // the minutes keep their halves (printed rounded to even). An empty k is 0.
  // 06:32 after 08:30 on the same date counts on the next day.
  Session session = Session{}
                        .latitude("40")
                        .longitude("-75")
                        .regionMenu("1")
                        .northAmericaMenu("4")
                        .ra("6,45,9")
                        .dec("-16,43")
                        .date("2.5,3.5,2001")
                        .time("7.5,30.5,0.4")
                        .transmissivity("n")
                        .report(halvesDate0830, halves0830)
                        .anotherBand("n")
                        .anotherTime("y")
                        .time("6.5,31.5,59.5")
                        .transmissivity("y")
                        .k("")
                        .report(halvesDate0632, halves0632NextDayK0)
                        .anotherBand("n")
                        .anotherTime("n")
                        .anotherDate("y")
                        .date(" 2.5 , 3.5 , 2001 ")
                        .time("23")
                        .transmissivity("n")
                        .report(halvesDate2300, halves2300)
                        .anotherBand("n")
                        .anotherTime("x");
  DialogueConsole f;
  EXPECT_TRUE(runSession(session, f));
}

TEST(ObservationDialogue, PolarisFromGreenwichThroughTheRegionMenuDirectly) {
  // 15 at the region menu is Greenwich Mean Time with no submenu; a menu
  // answer out of range first shows the region menu once more.
  Session session = Session{}
                        .latitude("51,28,38")
                        .longitude("0,0,0")
                        .regionMenu("0")
                        .regionMenu("15")
                        .ra("2,31,49")
                        .dec("89,15,51")
                        .date("1,1,2000")
                        .time("0,0,0")
                        .transmissivity("n")
                        .report(polarisDate, polaris)
                        .anotherBand("n")
                        .anotherTime("x");
  DialogueConsole f;
  EXPECT_TRUE(runSession(session, f));
}

TEST(ObservationDialogue, NewObjectAndNewSiteAskTheirQuestionsAgain) {
  // A second object at Kitt Peak, then La Palma through region 4, where the
  // local time is typed as UT.
  Session session =
      vegaFirstReport()
          .anotherTime("n")
          .anotherDate("Y")
          .date("7,16,2000")
          .time("4,0,0")
          .transmissivity("n")
          .report(vegaNextDate0400, vegaNextDate0400Result)
          .anotherBand("n")
          .anotherTime("n")
          .anotherDate("n")
          .anotherObject("y")
          .ra("5,55,10")
          .dec("7,24,25")
          .date("7,15,2000")
          .time("22,30,0")
          .transmissivity("n")
          .report(vegaDate, betelgeuseKittPeak)
          .anotherBand("n")
          .anotherTime("n")
          .anotherDate("n")
          .anotherObject("n")
          .anotherSite("y")
          .latitude("28,45,25")
          .longitude("-17,53,20")
          .regionMenu("4")
          .othersNotice("")
          .ra("5,55,10")
          .dec("7,24,25")
          .date("12,1,2020")
          .time("1,30,0")
          .transmissivity("y")
          .k("")
          .report(laPalmaDate, laPalmaK0)
          .anotherBand("n")
          .anotherTime("n")
          .anotherDate("n")
          .anotherObject("n")
          .anotherSite("n")
          .exitQuestion("x");
  DialogueConsole f;
  EXPECT_TRUE(runSession(session, f));
}

}  // namespace
}  // namespace quelmaris
