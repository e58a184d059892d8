// Sexagesimal triples made into decimal degrees, decimal hours and UT.
//
// Each formula runs in the extended type one operation at a time, seconds
// first, and is rounded to a 32-bit float once, when it is returned.
#include "astro/sexagesimal.h"

#include "extended/extended.h"

namespace quelmaris {

namespace {

// ((S / 60) + M) / 60 + first: the fields as typed, no range test.
Extended decimalOf(Extended first, Extended minutes, Extended seconds) {
  Extended value = seconds / 60;
  value = value + minutes;
  value = value / 60;
  return value + first;
}

}  // namespace

// The sign is taken from the degrees alone (a negative zero is not below
// zero); minutes and seconds enter with their own signs, so -45,-30,0 is
// -(45 - 0.5) = -44.5 and 0,-30,0 is -0.5.
float angleFromDms(SexagesimalTriple dms) {
  Extended degrees = extended(dms.first);
  Extended sign = 1;
  if (degrees < 0) {
    sign = -1;
    degrees = -degrees;
  }
  Extended sum = decimalOf(degrees, extended(dms.minutes),
                           extended(dms.seconds));
  return static_cast<float>(sum * sign);
}

// No sign rule: a negative hour is simply added.
float hoursFromHms(SexagesimalTriple hms) {
  return static_cast<float>(decimalOf(extended(hms.first),
                                      extended(hms.minutes),
                                      extended(hms.seconds)));
}

// Left outside 0..24 on purpose: the day count carries the overflow through
// its UT / 24 term, while the date stays the local date as typed.
float universalTime(ClockTime time, float utOffset) {
  Extended local = decimalOf(static_cast<Extended>(time.hour),
                             extended(time.minute),
                             extended(time.second));
  return static_cast<float>(local + extended(utOffset));
}

}  // namespace quelmaris
