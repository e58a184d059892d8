#include "dialogue/opening_screen.h"

#include <string_view>

#include "console/line_input.h"
#include "console/text_output.h"

namespace quelmaris {
namespace {

// The banner: 13 blanks before a frame 35 characters wide, 33 columns inside.
constexpr std::string_view bannerLines[] = {
    "             ***********************************",
    "             *                                 *",
    "             *            QUELMARIS            *",
    "             *                                 *",
    "             * By the QUELMARIS developers     *",
    "             * https://quelmaris.example.org/  *",
    "             *                                 *",
    "             *                                 *",
    "             ***********************************",
};

// The help screen, up to the continue question. An empty entry is an empty
// line.
constexpr std::string_view helpLines[] = {
    "",
    "This program calculates the elevation angle above the horizon",
    "of an astronomical object based on the time, date, location of",
    "the observer, and coordinates of the object. It also calculates",
    "the azimuth of the object on the horizon and the value of the",
    "air mass (X) associated with the elevation angle. If provided",
    "with a value for the atmospheric extinction coefficient (k), it",
    "will also calculate the atmospheric transmissivity (A).",
    "",
    "What you have to input:",
    "",
    "  Latitude of observing site     degrees,minutes,seconds ",
    "                                 (separated by commas, degrees",
    "                                 should be negative for Southern",
    "                                 Hemisphere)",
    "  Longitude of observing site    degrees,minutes,seconds ",
    "                                 (separated by commas, degrees",
    "                                 should be negative for West",
    "                                 longitudes)",
    "  Date on which observations",
    "  start                          month,day,year (separated by",
    "                                 commas; program is currently set",
    "                                 up for years 1998-2021)",
    "  Local time of observation      hours,minutes,seconds ",
    "                                 (separated by commas)",
    "  Time Zone                      choose from a list",
    "  RA of object                   hours,minutes,seconds ",
    "                                 (separated by commas)",
    "  Declination of object          degrees, minutes, seconds",
    "                                 (separated by commas)",
    "",
    "You have the option to calculate atmospheric transmissivity (A).",
    "To do this, you must enter values for the extinction coefficient (k).",
    "",
    "Output of the program is:",
    "",
    "  Elevation (ELEV) of object     decimal degrees",
    "  Azimuth (AZM) of object        decimal degrees measured from North",
    "  Airmass (X)                    X = 1 at ELEV = 90",
    "  Atmospheric Transmissivity (A) (optional) A = 1 at ELEV = 90",
    "",
    "",
    "Credits:",
    "  The conversion of right ascension and declination to altitude",
    "  and azimuth follows the standard spherical-astronomy formulas",
    "  found in textbooks of positional astronomy.",
    "Questions and reports: quelmaris@example.org",
    "",
};

constexpr std::string_view continueQuestion = "Do you want to continue (Enter Y or N)? ";

}  // namespace

void showOpeningScreen(Console& console) {
  for (std::string_view line : bannerLines) {
    printText(console, line);
    newLine(console);
  }
  for (std::string_view line : helpLines) {
    printText(console, line);
    newLine(console);
  }
}

bool askToContinue(Console& console) {
  printText(console, continueQuestion);
  std::string_view answer = answerField(readAnswerLine(console), 1);
  return matchesLetter(answer, "Y");
}

}  // namespace quelmaris
