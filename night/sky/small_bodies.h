// Comets and minor planets on the two-body orbits of their osculating
// elements (two_body.h): perturbations by the planets are not modelled, so
// a place is as good as the elements are near their epoch.
//
// Places as for a planet (solar_bodies.h): the body at t - tau against the
// Earth of VSOP87 at t (tau the light-time, iterated), FK5 J2000; the
// apparent place adds the annual aberration and turns to the true equator
// and equinox of date.
//
// Magnitudes: a minor planet's by the IAU H, G system (Bowell et al. 1989,
// in Asteroids II: V = H + 5 log(r Delta) - 2.5 log((1 - G) Phi1 + G Phi2),
// Phi_i = exp(-A_i tan(a/2)^B_i), A = 3.33, 1.87, B = 0.63, 1.22); a
// comet's total magnitude by m = H + 5 log Delta + 2.5 G log r, the
// file's G taken as the activity index (2.5 G is the usual "K"; the
// Minor Planet Center's comet elements give G = 4 for the classical
// 10 log r).
#pragma once

#include <optional>

#include "night/sky/apparent_place.h"
#include "night/sky/solar_bodies.h"
#include "night/sky/two_body.h"

namespace quelmaris::night {

struct SmallBody {
  Orbit orbit;
  double epoch = 0;  // the elements' epoch of osculation, JD (TT)
  bool comet = false;
  std::optional<double> H;  // none: no magnitude
  double G = 0.15;
};

// The heliocentric place at T (Julian centuries of TT from J2000), AU, FK5
// J2000.
Vec3 heliocentricSmallBody(const SmallBody& body, double T);
// The astrometric geocentric place (FK5 J2000, light-time corrected,
// without aberration) and the apparent one (true equator and equinox of
// date), km.
Vec3 astrometricSmallBody(const DateFrame& frame, const SmallBody& body);
Vec3 apparentSmallBody(const DateFrame& frame, const SmallBody& body);
// The apparent place at instants a step apart, in order, as
// lightTimeCorrectedFrom finds them: lightTimeDays is the light-time of
// the place before (none for the first, which is apparentSmallBody's).
Vec3 apparentSmallBodyAfter(const DateFrame& frame, const SmallBody& body, std::optional<double>& lightTimeDays);

// The magnitude at distances r from the Sun and delta from the Earth (AU)
// and the phase angle (degrees); none without H.
std::optional<double> smallBodyMagnitude(const SmallBody& body, double r, double delta, double phaseDegrees);

// A magnitude the body is never brighter than, seen from anywhere at
// observerSunDistance AU from the Sun, from its orbit alone: for a minor
// planet with 0 <= G <= 1 (its phase term then never brightens it) whose
// perihelion lies beyond that distance, H + 5 log(q (q - R)), since
// r >= q and Delta >= r - R; none otherwise (no bound).
std::optional<double> leastSmallBodyMagnitude(const SmallBody& body, double observerSunDistance);

// Distances, phase, elongation and magnitude, geocentric; no diameter
// (unknown).
BodyPhysics smallBodyPhysics(const DateFrame& frame, const SmallBody& body);

// The three above from one light-time solution, the same bits as each
// alone.
struct SmallBodyPlaces {
  Vec3 astrometric, apparent;  // km
  BodyPhysics physics;
};
SmallBodyPlaces smallBodyPlaces(const DateFrame& frame, const SmallBody& body);

}  // namespace quelmaris::night
