#include "night/sky/young_airmass.h"

#include "night/numbers/double_math.h"
#include "night/numbers/rotations.h"

namespace quelmaris::night {

double youngAirmass(double c) {
  double numerator = (1.002432 * c + 0.148386) * c + 0.0096467;
  double denominator = ((c + 0.149864) * c + 0.0102963) * c + 0.000303978;
  return numerator / denominator;
}

std::optional<double> airmassAtAltitude(double altitudeDegrees) {
  if (!(altitudeDegrees >= 0)) return std::nullopt;
  return youngAirmass(sine(altitudeDegrees * degree));
}

std::optional<double> altitudeForAirmass(double maxAirmass) {
  if (maxAirmass >= youngAirmass(0)) return 0.0;
  if (!(maxAirmass >= youngAirmass(1))) return std::nullopt;
  // X decreases as cos z grows from 0 to 1: bisection on cos z to the
  // last bit.
  double low = 0, high = 1;  // X(low) > maxAirmass >= X(high)
  for (int i = 0; i < 64 && high - low > 0; ++i) {
    double middle = 0.5 * (low + high);
    if (middle == low || middle == high) break;
    if (youngAirmass(middle) > maxAirmass) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return arcSine(high) / degree;
}

double transmissivity(double k, double airmass) {
  constexpr double ln10 = 2.302585092994045684;
  return exponential(-0.4 * k * (airmass - 1) * ln10);
}

}  // namespace quelmaris::night
