// The calculator model: for a row's local date and clock time, exactly the
// numbers the calculator prints for the same answers, computed by the
// calculator's own chain (astro/observation.h) from the answers as typed.
#pragma once

#include <string>
#include <vector>

#include "night/plan/request.h"
#include "night/zones/civil_time.h"

namespace quelmaris::night {

// One number as the calculator prints it: the field without its blanks
// (".9859728", "9.999999E+998" for an infinity) and as a JSON number
// ("0.9859728", "null" for an infinity).
struct PrintedField {
  std::string printed;
  std::string json;
};

// What the calculator prints for one object at one time.
struct CalculatorFields {
  PrintedField altitude, azimuth, airmass;  // ELEV, AZM, X
  std::vector<PrintedField> transmissivity;  // A, one per k
};

// The calculator's stored answers of the site and the k values.
struct CalculatorAnswers {
  float latitude = 0, longitude = 0;
  std::vector<float> k;
};

// Each field through the calculator's own number scan into its stored type.
CalculatorAnswers calculatorAnswers(const NightRequest& request);

// date and clock time local; utOffsetSeconds the seconds added to the local
// reading to obtain UTC at that instant (the calculator's UT offset in
// hours times 3600).
CalculatorFields calculatorObservation(const CalculatorAnswers& answers, const TypedObject& object,
                                       CivilDate date, int hour, int minute, int second,
                                       int utOffsetSeconds);

// A moving object's apparent place of date (hours, degrees) as an
// observer copies it from an almanac into the calculator's fields: RA to
// 0.01 s as H, M, S, Dec to 0.1" as D, M, S. The calculator takes the
// sign from the degrees alone, so a Dec between 0 and -1 degree carries
// its sign on the minutes and seconds (0, -30, -12.3); value holds the
// rounded place.
TypedObject almanacPlace(const TypedObject& object, double raHours, double decDegrees);

// The printed field of the calculator's number format as a JSON number:
// " .9859728 " is 0.9859728, "-5 " is -5, an infinity is null.
std::string jsonNumberOfPrintedField(std::string_view printed);

}  // namespace quelmaris::night
