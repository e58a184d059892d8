#include "night/sky/apparent_place.h"

#include <cmath>

#include "night/sky/delta_t.h"

namespace quelmaris::night {
namespace {

// The direction p seen from an observer moving at velocity beta (units of
// c): p' = (p / gamma + (1 + p.beta / (1 + 1 / gamma)) beta) / (1 + p.beta).
Vec3 aberrate(Vec3 p, Vec3 velocity) {
  Vec3 beta = (1.0 / lightAuPerDay) * velocity;
  double inverseGamma = std::sqrt(1 - dot(beta, beta));
  double pb = dot(p, beta);
  Vec3 q = inverseGamma * p + (1 + pb / (1 + inverseGamma)) * beta;
  return unit(q);
}

}  // namespace

DateFrame dateFrame(double instant) {
  DateFrame frame;
  frame.T = centuriesTtFromJ2000(instant);
  frame.nutation = nutationIau1980(frame.T);
  frame.meanObliquity = meanObliquityIau1980(frame.T);
  frame.precessionNutation =
      nutationMatrix(frame.meanObliquity, frame.nutation) * precessionIau1976(frame.T);
  frame.earth = earthHeliocentric(frame.T);
  return frame;
}

Vec3 apparentDirection(const DateFrame& frame, Vec3 j2000) {
  return frame.precessionNutation * aberrate(j2000, frame.earth.velocity);
}

Vec3 apparentSun(const DateFrame& frame) {
  // The Sun seen from the Earth: the Earth's heliocentric place reversed,
  // with the aberration of the Earth's motion (about 20.5" / R).
  Vec3 geometric = -1.0 * frame.earth.position;
  double distance = norm(geometric);
  return distance * apparentDirection(frame, (1.0 / distance) * geometric);
}

}  // namespace quelmaris::night
