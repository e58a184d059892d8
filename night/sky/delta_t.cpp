#include "night/sky/delta_t.h"

namespace quelmaris::night {

double deltaT(double y) {
  // Espenak & Meeus (2006), the pieces from 1900 to 2150.
  if (y < 1920) {
    double t = y - 1900;
    return -2.79 + t * (1.494119 + t * (-0.0598939 + t * (0.0061966 + t * -0.000197)));
  }
  if (y < 1941) {
    double t = y - 1920;
    return 21.20 + t * (0.84493 + t * (-0.076100 + t * 0.0020936));
  }
  if (y < 1961) {
    double t = y - 1950;
    return 29.07 + 0.407 * t - t * t / 233 + t * t * t / 2547;
  }
  if (y < 1986) {
    double t = y - 1975;
    return 45.45 + 1.067 * t - t * t / 260 - t * t * t / 718;
  }
  if (y < 2005) {
    double t = y - 2000;
    return 63.86 + t * (0.3345 + t * (-0.060374 + t * (0.0017275 + t * (0.000651814 + t * 0.00002373599))));
  }
  if (y < 2050) {
    double t = y - 2000;
    return 62.92 + t * (0.32217 + t * 0.005589);
  }
  double u = (y - 1820) / 100;
  return -20 + 32 * u * u - 0.5628 * (2150 - y);
}

double decimalYear(double instant) {
  // 2000-01-01T00:00Z is 946684800 s; a mean Gregorian year of 365.2425 days.
  return 2000.0 + (instant - 946684800.0) / (365.2425 * 86400.0);
}

double daysUt1FromJ2000(double instant) { return (instant - j2000Instant) / 86400.0; }

double centuriesTtFromJ2000(double instant) {
  double tt = instant + deltaT(decimalYear(instant));
  return (tt - j2000Instant) / (86400.0 * 36525.0);
}

}  // namespace quelmaris::night
