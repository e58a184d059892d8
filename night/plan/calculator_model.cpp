#include "night/plan/calculator_model.h"

#include "astro/day_count.h"
#include "astro/observation.h"
#include "astro/sexagesimal.h"
#include "console/number_format.h"
#include "console/numeric_answers.h"

namespace quelmaris::night {
namespace {

// An answer line's three fields, each stored as a float as typed.
SexagesimalTriple typedTriple(const TypedAngle& angle) {
  SexagesimalTriple triple;
  triple.first = static_cast<float>(numericValue(angle.fields[0]));
  triple.minutes = static_cast<float>(numericValue(angle.fields[1]));
  triple.seconds = static_cast<float>(numericValue(angle.fields[2]));
  return triple;
}

PrintedField printedField(float value) {
  const auto field = formatNumber(Extended(value));
  std::string_view text = field.view();
  const std::size_t first = text.find_first_not_of(' ');
  const std::size_t last = text.find_last_not_of(' ');
  PrintedField printed;
  printed.printed = first == std::string_view::npos ? "0" : std::string(text.substr(first, last - first + 1));
  printed.json = jsonNumberOfPrintedField(text);
  return printed;
}

}  // namespace

std::string jsonNumberOfPrintedField(std::string_view printed) {
  std::size_t first = printed.find_first_not_of(' ');
  std::size_t last = printed.find_last_not_of(' ');
  if (first == std::string_view::npos) return "0";
  std::string_view text = printed.substr(first, last - first + 1);
  // The calculator's infinity: the largest seven digits at the format's
  // largest exponent.
  if (text.find("E+998") != std::string_view::npos) return "null";
  std::string number;
  if (text[0] == '-') {
    number = "-";
    text.remove_prefix(1);
  }
  if (!text.empty() && text[0] == '.') number += '0';
  number += text;
  return number;
}

CalculatorAnswers calculatorAnswers(const NightRequest& request) {
  CalculatorAnswers answers;
  answers.latitude = angleFromDms(typedTriple(request.latitude));
  answers.longitude = angleFromDms(typedTriple(request.longitude));
  for (const std::string& field : request.kFields)
    answers.k.push_back(static_cast<float>(numericValue(field)));
  return answers;
}

CalculatorFields calculatorObservation(const CalculatorAnswers& answers, const TypedObject& object,
                                       CivilDate date, int hour, int minute, int second,
                                       int utOffsetSeconds) {
  ObservingSite site;
  site.latitude = answers.latitude;
  site.longitude = answers.longitude;
  site.utOffset = static_cast<float>(utOffsetSeconds) / 3600.0f;
  SkyObject sky;
  sky.RA = hoursFromHms(typedTriple(object.ra));
  sky.DEC = angleFromDms(typedTriple(object.dec));
  CalendarDate typedDate;
  typedDate.month = static_cast<std::int16_t>(date.month);
  typedDate.day = static_cast<std::int16_t>(date.day);
  typedDate.year = static_cast<std::int16_t>(date.year);
  ClockTime time;
  time.hour = static_cast<std::int16_t>(hour);
  time.minute = static_cast<float>(minute);
  time.second = static_cast<float>(second);

  Observation o = observe(site, sky, typedDate, time, noPreviousUT, false, 0);
  CalculatorFields fields;
  fields.altitude = printedField(o.ELEV);
  fields.azimuth = printedField(o.AZM);
  fields.airmass = printedField(o.X);
  for (float k : answers.k)
    fields.transmissivity.push_back(printedField(observe(site, sky, typedDate, time, noPreviousUT, true, k).A));
  return fields;
}

}  // namespace quelmaris::night
