#include "night/sky/small_bodies.h"

#include "night/numbers/double_math.h"
#include "night/sky/topocentric.h"

namespace quelmaris::night {
namespace {

constexpr double j2000Jd = 2451545.0;

double log10Of(double x) { return naturalLogarithm(x) / 2.302585092994045684; }

// The body at t - tau against the Earth at t (apparent_place.h).
Vec3 lightTimeCorrected(const DateFrame& frame, const SmallBody& body, Vec3& heliocentric) {
  return lightTimeCorrected(frame, [&body](double T) { return heliocentricSmallBody(body, T); }, heliocentric);
}

}  // namespace

Vec3 heliocentricSmallBody(const SmallBody& body, double T) {
  return heliocentricOrbitPosition(body.orbit, j2000Jd + T * 36525.0);
}

Vec3 astrometricSmallBody(const DateFrame& frame, const SmallBody& body) {
  Vec3 heliocentric;
  return astronomicalUnitKm * lightTimeCorrected(frame, body, heliocentric);
}


std::optional<double> smallBodyMagnitude(const SmallBody& body, double r, double delta, double phaseDegrees) {
  if (!body.H) return std::nullopt;
  if (body.comet) return *body.H + 5 * log10Of(delta) + 2.5 * body.G * log10Of(r);
  const double half = phaseDegrees * degree / 2;
  double sineHalf = 0, cosineHalf = 0;
  sineAndCosine(half, sineHalf, cosineHalf);
  double tanHalf = sineHalf / cosineHalf;
  double phi1 = 0, phi2 = 0;
  if (tanHalf <= 0) {
    phi1 = phi2 = 1;
  } else {
    const double logTan = naturalLogarithm(tanHalf);
    phi1 = exponential(-3.33 * exponential(0.63 * logTan));
    phi2 = exponential(-1.87 * exponential(1.22 * logTan));
  }
  double magnitude = *body.H + 5 * log10Of(r * delta);
  const double phase = (1 - body.G) * phi1 + body.G * phi2;
  // Beyond about 150 degrees both phase functions vanish: no magnitude.
  if (!(phase > 0)) return std::nullopt;
  return magnitude - 2.5 * log10Of(phase);
}

std::optional<double> leastSmallBodyMagnitude(const SmallBody& body, double observerSunDistance) {
  const double q = body.orbit.q;
  if (body.comet || !body.H || !(body.G >= 0 && body.G <= 1) || !(q > observerSunDistance)) return std::nullopt;
  return *body.H + 5 * log10Of(q * (q - observerSunDistance));
}

namespace {

BodyPhysics physicsOf(const DateFrame& frame, const SmallBody& body, Vec3 heliocentric, Vec3 geocentric) {
  BodyPhysics physics = bodyGeometry(frame, heliocentric, geocentric);
  physics.magnitude = smallBodyMagnitude(body, physics.sunDistanceAu, physics.distanceAu, physics.phaseAngleDegrees);
  return physics;
}

Vec3 apparentOf(const DateFrame& frame, Vec3 geocentric) {
  double distance = norm(geocentric);
  return (distance * astronomicalUnitKm) * apparentDirection(frame, (1.0 / distance) * geocentric);
}

}  // namespace

Vec3 apparentSmallBody(const DateFrame& frame, const SmallBody& body) {
  Vec3 heliocentric;
  return apparentOf(frame, lightTimeCorrected(frame, body, heliocentric));
}

Vec3 apparentSmallBodyAfter(const DateFrame& frame, const SmallBody& body, std::optional<double>& lightTimeDays) {
  Vec3 heliocentric, geocentric;
  if (lightTimeDays) {
    geocentric = lightTimeCorrectedFrom(
        frame, [&body](double T) { return heliocentricSmallBody(body, T); }, *lightTimeDays, heliocentric);
  } else {
    geocentric = lightTimeCorrected(frame, body, heliocentric);
    lightTimeDays = norm(geocentric) / lightAuPerDay;
  }
  return apparentOf(frame, geocentric);
}

BodyPhysics smallBodyPhysics(const DateFrame& frame, const SmallBody& body) {
  Vec3 heliocentric;
  Vec3 geocentric = lightTimeCorrected(frame, body, heliocentric);
  return physicsOf(frame, body, heliocentric, geocentric);
}

SmallBodyPlaces smallBodyPlaces(const DateFrame& frame, const SmallBody& body) {
  Vec3 heliocentric;
  Vec3 geocentric = lightTimeCorrected(frame, body, heliocentric);
  return {astronomicalUnitKm * geocentric, apparentOf(frame, geocentric),
          physicsOf(frame, body, heliocentric, geocentric)};
}

}  // namespace quelmaris::night
