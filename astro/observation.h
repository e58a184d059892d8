// One observation time: the whole chain from the stored answers to every
// stored value, in the one order of steps the program uses.
#pragma once

#include "astro/day_count.h"
#include "astro/sexagesimal.h"

namespace quelmaris {

// Where the observer stands.
struct ObservingSite {
  float latitude = 0;   // degrees, north positive
  float longitude = 0;  // degrees, east positive
  float utOffset = 0;   // hours added to a local clock time to obtain UT
};

// Where the object stands on the sky, for the equinox it was typed in.
struct SkyObject {
  float RA = 0;   // hours
  float DEC = 0;  // degrees
};

// Every stored value of one observation, in the order the chain stores them.
struct Observation {
  float UT = 0;    // hours, not brought into 0..24
  float DN = 0;    // day of the year, next-day rule applied
  float DAYS = 0;  // days from J2000.0
  float LST = 0;   // degrees, reduced once toward 0..360
  float HA = 0;    // degrees, reduced once toward 0..360
  float ELEV = 0;  // degrees, -90..90
  float AZM = 0;   // degrees from North through East, 0..360
  float X = 0;     // air mass
  float A = 0;     // transmissivity; 0 when not requested
};

// observe: one observation time from the stored answers.
//
// Given:
//   site                     latitude and longitude in degrees (north and
//                            east positive), UT offset in hours
//   object                   RA in hours, DEC in degrees
//   date                     month, day and year as typed (a month outside
//                            1..12 is carried into the year)
//   time                     local clock time: whole hour, minute, second
//   previousUT               UT in hours of the time reported just before
//                            this one on the same date, or noPreviousUT
//   transmissivityRequested  whether A is computed
//   k                        extinction coefficient of the band, magnitudes
//                            per unit air mass (read only when requested)
//
// Returned:
//   every stored value, in order: UT = universalTime, DN = dayNumber,
//   DAYS = daysFromJ2000, LST = siderealTime, HA = hourAngle, ELEV and AZM
//   = horizonSteps, X = airmass, and A = transmissivity when requested
//   (else 0). Each step reads the 32-bit values stored before it. No step
//   tests a range: ELEV below the horizon still gives an X and an A.
//
// The chain is deterministic: called again with the same answers it
// returns the same bits, which is how the dialogue gets the values of each
// spectral band of one time.
Observation observe(ObservingSite site, SkyObject object, CalendarDate date,
                    ClockTime time, float previousUT, bool transmissivityRequested,
                    float k);

}  // namespace quelmaris
