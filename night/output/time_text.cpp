#include "night/output/time_text.h"

#include <cmath>

namespace quelmaris::night {
namespace {

void appendDigits(std::string& text, std::int64_t value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) text.append(width - digits.size(), '0');
  text += digits;
}

void appendClock(std::string& text, Seconds ofDay, bool withSeconds) {
  appendDigits(text, ofDay / 3600, 2);
  text += ':';
  appendDigits(text, ofDay / 60 % 60, 2);
  if (withSeconds) {
    text += ':';
    appendDigits(text, ofDay % 60, 2);
  }
}

}  // namespace

std::string dateText(CivilDate date) {
  std::string text;
  appendDigits(text, date.year, 4);
  text += '-';
  appendDigits(text, date.month, 2);
  text += '-';
  appendDigits(text, date.day, 2);
  return text;
}

std::string offsetText(int offset) {
  std::string text = offset < 0 ? "-" : "+";
  int magnitude = offset < 0 ? -offset : offset;
  appendDigits(text, magnitude / 3600, 2);
  text += ':';
  appendDigits(text, magnitude / 60 % 60, 2);
  if (magnitude % 60 != 0) {
    text += ':';
    appendDigits(text, magnitude % 60, 2);
  }
  return text;
}

std::string readingText(Seconds reading) {
  std::string text = dateText(civilFromDays(floorDivide(reading, secondsPerDay)));
  text += 'T';
  appendClock(text, floorModulo(reading, secondsPerDay), true);
  return text;
}

std::string localText(const LocalTime& time) { return readingText(time.reading()) + offsetText(time.offset); }

std::string julianDateText(double jd) {
  return readingText(static_cast<Seconds>(std::floor((jd - 2440587.5) * 86400 + 0.5)));
}

std::string utcText(Seconds utc) { return readingText(utc) + "Z"; }

std::string clockText(const LocalTime& time, bool withSeconds) {
  std::string text;
  appendClock(text, floorModulo(time.reading(), secondsPerDay), withSeconds);
  return text;
}

}  // namespace quelmaris::night
