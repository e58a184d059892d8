// The chain of one observation time, each step one of the astro functions.
#include "astro/observation.h"

#include "astro/airmass.h"
#include "astro/horizon.h"

namespace quelmaris {

Observation observe(ObservingSite site, SkyObject object, CalendarDate date,
                    ClockTime time, float previousUT, bool transmissivityRequested,
                    float k) {
  Observation o;
  o.UT = universalTime(time, site.utOffset);
  // The utOffset added in universalTime is subtracted again inside dayNumber, so the next-day rule
  // compares local clock times, not UT.
  o.DN = dayNumber(date, o.UT, previousUT, site.utOffset);
  o.DAYS = daysFromJ2000(o.UT, o.DN, date);
  o.LST = siderealTime(o.DAYS, o.UT, site.longitude);
  o.HA = hourAngle(o.LST, object.RA);
  HorizonSteps horizon = horizonSteps(site.latitude, object.DEC, o.HA);
  o.ELEV = horizon.ELEV;
  o.AZM = horizon.AZM;
  // X is computed again from the stored degrees ELEV, not from horizon.ALT in radians.
  o.X = airmass(o.ELEV);
  // Without the request A keeps its initializer 0 and k is never read.
  if (transmissivityRequested) o.A = transmissivity(o.X, k);
  return o;
}

}  // namespace quelmaris
