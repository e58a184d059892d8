#include "night/plan/calculator_model.h"

#include <cmath>
#include <string>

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

TypedObject almanacPlace(const TypedObject& object, double raHours, double decDegrees) {
  TypedObject typed = object;
  auto two = [](long long n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  // RA in hundredths of a second, within one day.
  long long centiseconds = static_cast<long long>(std::floor(raHours * 360000 + 0.5)) % (24LL * 360000);
  if (centiseconds < 0) centiseconds += 24LL * 360000;
  long long h = centiseconds / 360000, m = centiseconds / 6000 % 60, cs = centiseconds % 6000;
  typed.ra.fields[0] = std::to_string(h);
  typed.ra.fields[1] = std::to_string(m);
  typed.ra.fields[2] = two(cs / 100) + "." + two(cs % 100);
  typed.ra.value = static_cast<double>(centiseconds) / 360000;
  // Dec in tenths of a second of arc.
  long long tenths = static_cast<long long>(std::floor(std::fabs(decDegrees) * 36000 + 0.5));
  bool negative = decDegrees < 0 && tenths > 0;
  long long d = tenths / 36000, am = tenths / 600 % 60, ts = tenths % 600;
  std::string minutes = std::to_string(am), seconds = two(ts / 10) + "." + std::to_string(ts % 10);
  if (negative && d == 0) {
    if (am > 0) minutes = "-" + minutes;
    if (ts > 0) seconds = "-" + seconds;
  }
  typed.dec.fields[0] = (negative && d > 0 ? "-" : "") + std::to_string(d);
  typed.dec.fields[1] = minutes;
  typed.dec.fields[2] = seconds;
  typed.dec.value = (negative ? -1.0 : 1.0) * static_cast<double>(tenths) / 36000;
  return typed;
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
