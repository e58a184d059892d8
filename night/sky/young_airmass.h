// Air mass by Young (1994), from the true zenith distance z:
//   X = (1.002432 cos^2 z + 0.148386 cos z + 0.0096467)
//       / (cos^3 z + 0.149864 cos^2 z + 0.0102963 cos z + 0.000303978),
// finite and increasing down to the horizon (about 31.7 at z = 90 degrees);
// no air mass below it. Transmissivity 10^(-0.4 k (X - 1)), extinction
// beyond the zenith's k (X - 1).
#pragma once

#include <optional>

namespace quelmaris::night {

double youngAirmass(double cosZenith);
// None below 0 degrees of true altitude.
std::optional<double> airmassAtAltitude(double altitudeDegrees);
// The lowest true altitude (degrees, 0..90) whose air mass is at most
// maxAirmass: 0 when the horizon's is; none when even the zenith's exceeds
// it.
std::optional<double> altitudeForAirmass(double maxAirmass);
double transmissivity(double k, double airmass);

}  // namespace quelmaris::night
