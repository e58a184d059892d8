#include "dialogue/observation_report.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "console/line_input.h"
#include "dialogue_console.h"
#include "case_name.h"

namespace quelmaris {
namespace {

using testing_support::ByDescription;
using testing_support::DialogueConsole;

struct ReportCase {
  const char* description;
  CalendarDate date;
  ClockTime time;
  HorizonResult result;
  bool transmissivityRequested;
  // The two lines after the report's empty line, as printed, trailing blank
  // included.
  const char* dateLine;
  const char* resultLine;
};
void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.description; }

class ObservationReport : public testing::TestWithParam<ReportCase> {};

TEST_P(ObservationReport, PrintsAnEmptyLineTheDateLineAndTheResultLine) {
  const ReportCase& c = GetParam();
  DialogueConsole f;
  printObservationReport(f.console, c.date, c.time, c.result, c.transmissivityRequested);
  EXPECT_EQ(f.screen(), std::string("\n") + c.dateLine + "\n" + c.resultLine + "\n");
  EXPECT_EQ(f.device.cursorPosition().row, 3);
  EXPECT_EQ(f.device.cursorPosition().column, 0);
}

constexpr float infinity = std::numeric_limits<float>::infinity();

const ReportCase reportCases[] = {
    {"WithTransmissivity", {7, 15, 2000}, {22, 30, 0}, {76.74742f, 55.16217f, 1.027308f, .9937318f},
     true, "Date:  7 - 15 - 2000  Time:  22 : 30 : 0 ",
     " ELEV =  76.74742  AZM =  55.16217  Airmass =  1.027308  A =  .9937318 "},
    // Without A the line ends right after the air mass and its blank.
    {"WithoutTransmissivity", {7, 15, 2000}, {22, 30, 0}, {76.74742f, 55.16217f, 1.027308f, .5f},
     false, "Date:  7 - 15 - 2000  Time:  22 : 30 : 0 ",
     " ELEV =  76.74742  AZM =  55.16217  Airmass =  1.027308 "},
    {"NegativeValuesTakeTheSignPosition", {3, 14, 2001}, {1, 0, 0},
     {-8.146253f, 254.9774f, -6.80652f, 0}, false, "Date:  3 - 14 - 2001  Time:  1 : 0 : 0 ",
     " ELEV = -8.146253  AZM =  254.9774  Airmass = -6.80652 "},
    // Minute and second are rounded for printing only, ties to even, with
    // no carry into the minute or the hour.
    {"HalfMinutesRoundToEven", {1, 2, 2003}, {4, 30.5f, 31.5f}, {45.5f, 180, 1.5f, .25f}, true,
     "Date:  1 - 2 - 2003  Time:  4 : 30 : 32 ",
     " ELEV =  45.5  AZM =  180  Airmass =  1.5  A =  .25 "},
    {"FiftyNinePointFivePrintsSixty", {12, 31, 2021}, {23, 59.5f, 59.5f}, {0, 0, 0, 0}, false,
     "Date:  12 - 31 - 2021  Time:  23 : 60 : 60 ",
     " ELEV =  0  AZM =  0  Airmass =  0 "},
    {"SecondBelowHalfPrintsZero", {6, 1, 1998}, {0, 31.5f, 0.4f}, {90, 0, 1, 1}, true,
     "Date:  6 - 1 - 1998  Time:  0 : 32 : 0 ",
     " ELEV =  90  AZM =  0  Airmass =  1  A =  1 "},
    // The date and the hour print as they were typed, whatever their range.
    {"DateAndHourAsTyped", {-3, 0, 30000}, {-7, -0.5f, 1e6f}, {-90, 360, -1.5f, infinity}, true,
     "Date: -3 - 0 - 30000  Time: -7 : 0 :-32768 ",
     " ELEV = -90  AZM =  360  Airmass = -1.5  A =  9.999999E+998 "},
    {"ExponentFormNumbers", {2, 29, 2020}, {12, 0, 0}, {1.5e-7f, 4.2e-6f, 13.1f, 0}, true,
     "Date:  2 - 29 - 2020  Time:  12 : 0 : 0 ",
     " ELEV =  1.5E-7  AZM =  .0000042  Airmass =  13.1  A =  0 "},
};

INSTANTIATE_TEST_SUITE_P(Lines, ObservationReport, testing::ValuesIn(reportCases), ByDescription{});

TEST(ObservationReport, FollowsWhateverStandsBeforeIt) {
  // The report starts with a line break of its own: after an answer's Enter
  // that leaves one empty row between the answer and the date line.
  DialogueConsole f;
  f.device.type("n\r");
  readAnswerLine(f.console);
  printObservationReport(f.console, {1, 1, 2000}, {0, 0, 0}, {51.81785f, 358.9487f, 1.271461f, 0},
                         false);
  EXPECT_EQ(f.screen(),
            "n\n"
            "\n"
            "Date:  1 - 1 - 2000  Time:  0 : 0 : 0 \n"
            " ELEV =  51.81785  AZM =  358.9487  Airmass =  1.271461 \n");
}

}  // namespace
}  // namespace quelmaris
