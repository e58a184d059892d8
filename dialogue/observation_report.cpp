#include "dialogue/observation_report.h"

#include <cstdint>

#include "console/number_format.h"
#include "console/numeric_answers.h"
#include "console/text_output.h"

namespace quelmaris {

// Every number prints with a sign position before it and a blank after it,
// which is all the spacing between the labels and the values.
void printObservationReport(Console& console, CalendarDate date, ClockTime time,
                            HorizonResult result, bool transmissivityRequested) {
  // Rounded for printing only, ties to even: 30.5 prints 30, 31.5 prints 32.
  // No carry into the minute or the hour.
  std::int16_t minute = roundToInt16(time.minute);
  std::int16_t second = roundToInt16(time.second);

  newLine(console);

  // The date and the local time as they were typed, not UT.
  printText(console, "Date: ");
  printNumber(console, date.month);
  printText(console, "-");
  printNumber(console, date.day);
  printText(console, "-");
  printNumber(console, date.year);
  printText(console, " Time: ");
  printNumber(console, time.hour);
  printText(console, ":");
  printNumber(console, minute);
  printText(console, ":");
  printNumber(console, second);
  newLine(console);

  printText(console, " ELEV = ");
  printNumber(console, result.ELEV);
  printText(console, " AZM = ");
  printNumber(console, result.AZM);
  printText(console, " Airmass = ");
  printNumber(console, result.X);
  if (transmissivityRequested) {
    printText(console, " A = ");
    printNumber(console, result.A);
  }
  newLine(console);
}

}  // namespace quelmaris
