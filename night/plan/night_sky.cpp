// The night's events and windows, and the sky at an instant.
//
// The model: UT1 = UTC, TT = UT1 + Delta T (Espenak & Meeus 2006); the
// objects' J2000 places made apparent (aberration, IAU 1976 precession,
// IAU 1980 nutation) once, at the middle of the night; apparent sidereal
// time from the IAU 2006 mean sidereal time and the equation of the
// equinoxes; the Sun from VSOP87 (to about 1"), the Moon from the truncated
// ELP-2000/82 of Meeus (to about 10"), both topocentric on the WGS84
// ellipsoid; no refraction. Horizons: sunrise and sunset with the Sun's
// centre at -50', the twilights at -6, -12 and -18 degrees, moonrise and
// moonset with the topocentric upper limb at -34' (the semidiameter of the
// moment), an object's rising and setting with its centre at -34'.
//
// The Sun and Moon are computed in full on a grid of three hours around
// the night and interpolated between; their altitude is monotonic between
// an upper and a lower culmination (but for grazing passes), so each
// horizon is crossed at most once between two culminations and a sign
// change there brackets the crossing for Brent's method. An object's
// place is fixed for the night, so its altitude is a function of its hour
// angle: its events are closed forms, refined against the sidereal time.
//
// A body of the solar system moves: its apparent geocentric place is
// computed in full on a grid and interpolated in the same way (cubic; the
// Moon's on the same three hours, to under 0.001", a planet's every twelve
// hours, Mercury's at its fastest to 0.004", measured in
// tests/unit/night/plan/moving_places_test.cpp), then made
// topocentric at each instant. Its events are found as the Sun's and
// Moon's are: its culminations by Newton's method on its topocentric hour
// angle, each horizon crossed at most once between two culminations and
// root-found there on its continuous motion. The transit is the upper
// culmination nearest the middle of the night, the rising the crossing
// before it (since the lower culmination before), the setting the crossing
// after it; a planet's centre at -34', the Moon's upper limb at -34'.
#include "night/plan/night_sky.h"

#include <algorithm>
#include <cmath>

#include "night/numbers/crossings.h"
#include "night/numbers/double_math.h"
#include "night/sky/apparent_place.h"
#include "night/sky/delta_t.h"
#include "night/sky/moon_position.h"
#include "night/sky/sidereal_time.h"
#include "night/sky/topocentric.h"
#include "night/sky/young_airmass.h"

namespace quelmaris::night {
namespace {

constexpr double hour = 3600;
// The Earth's rotation against the equinox, radians per second of UT1.
constexpr double siderealRate = twoPi * 1.00273781191135448 / 86400;
// Mean rates of the Sun's and Moon's hour angles, radians per second.
constexpr double solarRate = twoPi / 86400;
constexpr double lunarRate = twoPi / 89428;
// Roots to a hundredth of a second.
constexpr double timeTolerance = 0.01;

EphemerisNode computedNode(Instant t) {
  DateFrame frame = dateFrame(t);
  Vec3 s = apparentSun(frame), m = apparentMoon(frame);
  EphemerisNode node;
  node.sun[0] = s.x;
  node.sun[1] = s.y;
  node.sun[2] = s.z;
  node.moon[0] = m.x;
  node.moon[1] = m.y;
  node.moon[2] = m.z;
  node.equationOfEquinoxes = equationOfEquinoxes(frame.T, frame.nutation, frame.meanObliquity);
  return node;
}

// A node is a function of its instant alone, and the nights of a season
// share half their nodes (each grid starts on the site's noon, a whole day
// after the last's): the latest nodes are kept and given again for the
// same instant, the very same bits.
EphemerisNode ephemerisNode(Instant t) {
  struct Kept {
    Instant t = 0;
    EphemerisNode node;
  };
  constexpr std::size_t kept = 64;
  thread_local std::vector<Kept> recent;
  thread_local std::size_t next = 0;
  for (const Kept& k : recent)
    if (k.t == t) return k.node;
  Kept made{t, computedNode(t)};
  if (recent.size() < kept) {
    recent.push_back(made);
  } else {
    recent[next] = made;
    next = (next + 1) % kept;
  }
  return made.node;
}

Ephemeris makeEphemeris(Instant from, Instant to) {
  Ephemeris e;
  e.step = 3 * hour;
  e.start = from - 12 * hour;
  int count = static_cast<int>(std::ceil((to - from + 24 * hour) / e.step)) + 1;
  for (int i = 0; i < count; ++i) e.nodes.push_back(ephemerisNode(e.start + i * e.step));
  return e;
}

// A moving object's culminations are sought 26 hours either side of the
// middle of the night, and the last one's steps a little further: 30 hours
// beyond the search span at most, where the ephemeris, 12 hours beyond it,
// would compute every instant in full. Once a moving object is added the
// ephemeris is taken to 33 hours beyond the span, its new nodes on the
// instants of the others, so that what it interpolated is unchanged.
constexpr double movingReach = 33 * hour;

void reachForMovingObjects(Ephemeris& e, Instant from, Instant to) {
  const int before = static_cast<int>(std::ceil((e.start - (from - movingReach)) / e.step - 1e-9));
  if (before > 0) {
    std::vector<EphemerisNode> earlier;
    for (int k = before; k >= 1; --k) earlier.push_back(ephemerisNode(e.start - k * e.step));
    e.nodes.insert(e.nodes.begin(), earlier.begin(), earlier.end());
    e.start -= before * e.step;
  }
  const Instant last = e.start + static_cast<double>(e.nodes.size() - 1) * e.step;
  const int after = static_cast<int>(std::ceil((to + movingReach - last) / e.step - 1e-9));
  for (int k = 1; k <= after; ++k) e.nodes.push_back(ephemerisNode(last + k * e.step));
}

// Cubic Lagrange weights of the nodes i-1..i+2 for t between nodes i and
// i+1, or false when t is not inside the grid's interior.
bool interpolationWeights(Instant start, double step, std::size_t count, Instant t, int& i, double w[4]) {
  if (count < 4 || !(step > 0)) return false;
  double u = (t - start) / step;
  double whole = std::floor(u);
  if (!(whole >= 1 && whole + 2 <= static_cast<double>(count) - 1)) return false;
  i = static_cast<int>(whole);
  u -= whole;
  w[0] = -u * (u - 1) * (u - 2) / 6;
  w[1] = (u + 1) * (u - 1) * (u - 2) / 2;
  w[2] = -(u + 1) * u * (u - 2) / 2;
  w[3] = (u + 1) * u * (u - 1) / 6;
  return true;
}

bool interpolationWeights(const Ephemeris& e, Instant t, int& i, double w[4]) {
  return interpolationWeights(e.start, e.step, e.nodes.size(), t, i, w);
}

struct Sky {
  double lst = 0;  // local apparent sidereal time, radians
  Vec3 sun;        // geocentric, km
  Vec3 moon;       // geocentric, km
};

double siderealFrom(Instant t, double equationOfEquinoxes, double longitude) {
  double lst = wrapTwoPi(greenwichMeanSiderealTime(daysUt1FromJ2000(t), centuriesTtFromJ2000(t)) +
                         equationOfEquinoxes + longitude);
  return lst >= twoPi ? 0 : lst;
}

double lstAt(const Ephemeris& e, double longitude, Instant t) {
  int i;
  double w[4];
  if (!interpolationWeights(e, t, i, w)) return wrapTwoPi(localApparentSiderealTime(t, longitude));
  double ee = 0;
  for (int j = 0; j < 4; ++j) ee += w[j] * e.nodes[i - 1 + j].equationOfEquinoxes;
  return siderealFrom(t, ee, longitude);
}

Sky skyAt(const Ephemeris& e, double longitude, Instant t) {
  int i;
  double w[4];
  EphemerisNode node;
  if (interpolationWeights(e, t, i, w)) {
    for (int j = 0; j < 4; ++j) {
      const EphemerisNode& n = e.nodes[i - 1 + j];
      for (int k = 0; k < 3; ++k) {
        node.sun[k] += w[j] * n.sun[k];
        node.moon[k] += w[j] * n.moon[k];
      }
      node.equationOfEquinoxes += w[j] * n.equationOfEquinoxes;
    }
  } else {
    node = computedNode(t);
  }
  Sky sky;
  sky.lst = siderealFrom(t, node.equationOfEquinoxes, longitude);
  sky.sun = astronomicalUnitKm * Vec3{node.sun[0], node.sun[1], node.sun[2]};
  sky.moon = Vec3{node.moon[0], node.moon[1], node.moon[2]};
  return sky;
}

// skyAt's sidereal time alone, without the Sun's and Moon's places.
double siderealAt(const Ephemeris& e, double longitude, Instant t) {
  int i;
  double w[4];
  if (!interpolationWeights(e, t, i, w)) return skyAt(e, longitude, t).lst;
  double ee = 0;
  for (int j = 0; j < 4; ++j) ee += w[j] * e.nodes[i - 1 + j].equationOfEquinoxes;
  return siderealFrom(t, ee, longitude);
}

// The topocentric Sun's or Moon's altitude (radians) and hour angle.
struct Body {
  const Ephemeris& ephemeris;
  const SiteFrame& site;
  bool moon;

  Vec3 topocentric(const Sky& sky) const {
    return (moon ? sky.moon : sky.sun) - sitePosition(site, sky.lst);
  }
  // The centre's altitude, or for the Moon its upper limb's.
  double limbAltitude(Instant t) const {
    Sky sky = skyAt(ephemeris, site.longitude, t);
    SeenAltitude v = seenAltitude(site, sky.lst, moon ? sky.moon : sky.sun);
    return moon ? v.altitude + arcSine(moonRadiusKm / norm(v.place)) : v.altitude;
  }
  double hourAngle(Instant t) const {
    Sky sky = skyAt(ephemeris, site.longitude, t);
    Vec3 v = topocentric(sky);
    return wrapPi(sky.lst - arcTangent2(v.y, v.x));
  }
};

// The upper and lower culminations in (from, to): where the hour angle is
// a multiple of pi.
template <class B>
std::vector<Instant> culminations(const B& body, Instant from, Instant to, double rate) {
  std::vector<Instant> result;
  double h = body.hourAngle(from);
  Instant t = from + (h < 0 ? -h : pi - h) / rate;
  for (int guard = 0; guard < 8 && t < to + hour; ++guard) {
    for (int iteration = 0; iteration < 3; ++iteration) {
      t -= wrapPi(2 * body.hourAngle(t)) / 2 / rate;
    }
    if (t > from && t < to && (result.empty() || t > result.back() + hour)) result.push_back(t);
    t += pi / rate;
  }
  return result;
}

struct Crossing {
  Instant t = 0;
  bool upward = false;
};

// The body's limb altitude on the segments between culminations.
struct AltitudeTrack {
  std::vector<Instant> bounds;
  std::vector<double> altitudes;
};

template <class B>
AltitudeTrack track(const B& body, Instant from, Instant to, double rate) {
  AltitudeTrack track;
  track.bounds.push_back(from);
  for (Instant t : culminations(body, from, to, rate)) track.bounds.push_back(t);
  track.bounds.push_back(to);
  for (Instant t : track.bounds) track.altitudes.push_back(body.limbAltitude(t));
  return track;
}

template <class B>
std::vector<Crossing> crossings(const B& body, const AltitudeTrack& track, double horizon) {
  std::vector<Crossing> result;
  for (std::size_t j = 0; j + 1 < track.bounds.size(); ++j) {
    double fa = track.altitudes[j] - horizon, fb = track.altitudes[j + 1] - horizon;
    if ((fa < 0) == (fb < 0)) continue;
    double t = findRoot([&](Instant x) { return body.limbAltitude(x) - horizon; }, track.bounds[j],
                        track.bounds[j + 1], fa, fb, timeTolerance);
    result.push_back({t, fa < 0});
  }
  return result;
}

std::optional<Instant> first(const std::vector<Crossing>& cs, bool upward) {
  for (const Crossing& c : cs) {
    if (c.upward == upward) return c.t;
  }
  return std::nullopt;
}

std::optional<Instant> last(const std::vector<Crossing>& cs, bool upward) {
  for (auto it = cs.rbegin(); it != cs.rend(); ++it) {
    if (it->upward == upward) return it->t;
  }
  return std::nullopt;
}

// Where the body is below the horizon in [from, to].
Intervals belowIntervals(const std::vector<Crossing>& cs, bool belowAtStart, Instant from, Instant to) {
  Intervals result;
  bool below = belowAtStart;
  Instant start = from;
  for (const Crossing& c : cs) {
    if (below && c.upward) {
      if (c.t > start) result.push_back({start, c.t});
      below = false;
    } else if (!below && !c.upward) {
      start = c.t;
      below = true;
    }
  }
  if (below && to > start) result.push_back({start, to});
  return result;
}

// The hour angle at which a fixed place reaches an altitude: the cosine's
// limit (|H| <= H0 above it), or always above (H0 = pi), or never (none).
std::optional<double> hourAngleAbove(const SiteFrame& site, double declination, double altitude) {
  double numerator = sine(altitude) - site.sinLatitude * sine(declination);
  double denominator = site.cosLatitude * cosine(declination);
  if (!(denominator > 1e-15)) {
    // At a pole the altitude is the same all day.
    return numerator <= 0 ? std::optional<double>(pi) : std::nullopt;
  }
  double c = numerator / denominator;
  if (c <= -1) return pi;
  if (c > 1) return std::nullopt;
  return arcCosine(c);
}

struct FixedObject {
  const Ephemeris& ephemeris;
  const SiteFrame& site;
  double ra, dec;

  double hourAngle(Instant t) const { return wrapPi(lstAt(ephemeris, site.longitude, t) - ra); }
  // The instant near guess where the hour angle is target.
  Instant whenHourAngle(double target, Instant guess) const {
    Instant t = guess;
    for (int iteration = 0; iteration < 3; ++iteration) {
      t -= wrapPi(hourAngle(t) - target) / siderealRate;
    }
    return t;
  }
  double altitudeAt(double h) const { return horizontalFromHourAngle(site, h, dec).altitude; }
};

// A window, its best moment at the given altitude: the air mass there and,
// for each k, the extinction and transmissivity.
Window windowWithBest(Interval interval, Instant best, double altitude, const std::vector<double>& k) {
  Window w;
  w.start = interval.start;
  w.end = interval.end;
  w.best = best;
  w.bestAirmass = youngAirmass(sine(std::max(0.0, altitude)));
  for (double coefficient : k) {
    w.bestExtinction.push_back(coefficient * (w.bestAirmass - 1));
    w.bestTransmissivity.push_back(transmissivity(coefficient, w.bestAirmass));
  }
  return w;
}

Window makeWindow(const FixedObject& object, Interval interval, Instant transit,
                  const std::vector<double>& k) {
  // The lowest air mass is the highest altitude: the smallest |hour angle|.
  constexpr double period = twoPi / siderealRate;
  Instant best = 0;
  double n = std::ceil((interval.start - transit) / period);
  Instant crossing = object.whenHourAngle(0, transit + n * period);
  if (crossing >= interval.start && crossing <= interval.end) {
    best = crossing;
  } else {
    best = std::fabs(object.hourAngle(interval.start)) <= std::fabs(object.hourAngle(interval.end))
               ? interval.start
               : interval.end;
  }
  return windowWithBest(interval, best, object.altitudeAt(object.hourAngle(best)), k);
}

ObjectNight objectNight(const NightSky& night, const SiteFrame& site, std::size_t index,
                        const Intervals& dark, const Intervals& moonBelow) {
  const Constraints& constraints = night.constraints;
  FixedObject object{night.ephemeris, site, night.apparentRa[index], night.apparentDec[index]};
  ObjectNight result;
  Instant transit =
      object.whenHourAngle(0, night.middle - object.hourAngle(night.middle) / siderealRate);
  result.transit = transit;
  result.transitAltitude = object.altitudeAt(0) / degree;

  std::optional<double> h0 = hourAngleAbove(site, object.dec, -34.0 / 60 * degree);
  if (!h0) {
    result.state = Visibility::neverUp;
  } else if (*h0 >= pi) {
    result.state = Visibility::alwaysUp;
  } else {
    result.state = Visibility::risesAndSets;
    result.rise = object.whenHourAngle(-*h0, transit - *h0 / siderealRate);
    result.set = object.whenHourAngle(*h0, transit + *h0 / siderealRate);
    result.riseAzimuth = horizontalFromHourAngle(site, -*h0, object.dec).azimuth / degree;
    result.setAzimuth = horizontalFromHourAngle(site, *h0, object.dec).azimuth / degree;
  }

  if (dark.empty()) return result;
  double lowest = std::max(0.0, constraints.minAltitude);
  if (constraints.maxAirmass) {
    std::optional<double> limit = altitudeForAirmass(*constraints.maxAirmass);
    if (!limit) return result;
    lowest = std::max(lowest, *limit);
  }
  std::optional<double> h1 = hourAngleAbove(site, object.dec, lowest * degree);
  if (!h1) return result;
  Intervals feasible;
  if (*h1 >= pi) {
    feasible = dark;
  } else {
    constexpr double period = twoPi / siderealRate;
    Intervals above;
    double firstCycle = std::floor((dark.front().start - transit) / period) - 1;
    double lastCycle = std::ceil((dark.back().end - transit) / period) + 1;
    // A cycle whose estimated interval (a steady rate of the hour angle, good
    // to seconds) misses the dark span by more than a margin is skipped
    // unrefined: refining it would cost sidereal times far outside the
    // ephemeris grid, and the intersection would drop it anyway.
    constexpr double margin = 600;
    for (double n = firstCycle; n <= lastCycle; ++n) {
      Instant t = transit + n * period;
      Instant start = t - *h1 / siderealRate, end = t + *h1 / siderealRate;
      if (end < dark.front().start - margin || start > dark.back().end + margin) continue;
      above.push_back({object.whenHourAngle(-*h1, start), object.whenHourAngle(*h1, end)});
    }
    feasible = intersect(dark, above);
  }
  if (constraints.moonDown) feasible = intersect(feasible, moonBelow);
  if (constraints.moonDistance) {
    Vec3 direction = fromSpherical(object.ra, object.dec);
    double least = *constraints.moonDistance;
    auto distance = [&](Instant t) {
      Sky sky = skyAt(night.ephemeris, site.longitude, t);
      return angleBetween(direction, sky.moon - sitePosition(site, sky.lst)) / degree - least;
    };
    Intervals far;
    for (Interval interval : feasible) {
      Intervals part = nonNegativeIntervals(distance, interval.start, interval.end, 0.5 * hour, timeTolerance);
      far.insert(far.end(), part.begin(), part.end());
    }
    feasible = far;
  }
  for (Interval interval : feasible) {
    if (interval.end > interval.start) {
      result.windows.push_back(makeWindow(object, interval, transit, constraints.k));
    }
  }
  return result;
}

// --- Moving objects ----------------------------------------------------------

// A moving object's places: a body of the series' or a small body's.
Vec3 apparentMoving(const DateFrame& frame, const Star& star) {
  return star.body ? apparentBody(frame, *star.body) : apparentSmallBody(frame, *star.smallBody);
}
bool isMoon(const Star& star) { return star.body == SolarBody::moon; }

// The apparent geocentric place of a moving object at t (km, true equator
// of date): interpolated on the grid, computed in full beyond it.
Vec3 movingPlace(const NightSky::BodyGrid& grid, const Star& star, Instant t) {
  int i;
  double w[4];
  if (!interpolationWeights(grid.start, grid.step, grid.nodes.size(), t, i, w))
    return apparentMoving(dateFrame(t), star);
  Vec3 v{0, 0, 0};
  for (int j = 0; j < 4; ++j) v = v + w[j] * grid.nodes[i - 1 + j];
  return v;
}

// A planet's grid: nodes every planetStep from a step before the
// ephemeris's first node to a step after its last, so that every instant
// the ephemeris interpolates falls inside it. A planet's geocentric place
// bends little over a day (Mercury's, at its fastest, by under 0.004" from
// the cubic at twelve hours: tests/unit/night/plan/moving_places_test.cpp),
// and a quarter of the ephemeris's nodes halve the cost of its night. A
// small body's grid is as fine as its distances ask: one that passes the
// Earth closer than the Moon's orbit bends its path within hours, and so
// does one that passes close to the Sun (a comet at perihelion at 0.1 AU
// from the Sun, 1 AU from the Earth, leaves the cubic at twelve hours by
// 9", at 0.05 AU by 160"; at the steps below by under 0.3" from 0.01 AU).
constexpr double planetStep = 12 * hour;

double smallBodyStep(double distanceKm, double sunDistanceAu) {
  const double au = distanceKm / astronomicalUnitKm, r = sunDistanceAu;
  const double fromEarth = au >= 1 ? planetStep : au >= 0.1 ? 3 * hour : au >= 0.01 ? hour : hour / 4;
  const double fromSun = r >= 0.3    ? planetStep
                         : r >= 0.1  ? 3 * hour
                         : r >= 0.03 ? hour
                         : r >= 0.01 ? hour / 4
                                     : hour / 12;
  return std::min(fromEarth, fromSun);
}

// A small body's least distance from the Sun from one instant to another
// (AU): its perihelion distance if it passes a perihelion between them,
// else the nearer end's (away from perihelion the distance grows until
// aphelion, then shrinks).
double leastSunDistance(const SmallBody& body, Instant from, Instant to) {
  const double T0 = centuriesTtFromJ2000(from), T1 = centuriesTtFromJ2000(to);
  const Orbit& orbit = body.orbit;
  double untilPerihelion = orbit.perihelionTime - (2451545 + 36525 * T0);  // days
  if (orbit.e < 1) {
    const double period = twoPi / gaussianGravitationalConstant * power(orbit.q / (1 - orbit.e), 1.5);
    untilPerihelion -= period * std::floor(untilPerihelion / period);
  }
  if (untilPerihelion >= 0 && untilPerihelion <= 36525 * (T1 - T0)) return orbit.q;
  return std::min(norm(heliocentricSmallBody(body, T0)), norm(heliocentricSmallBody(body, T1)));
}

// The date frames of a grid's nodes, which every grid of the same step
// shares (its nodes are at the same instants): a frame holds the Earth of
// VSOP87 and the precession and nutation, most of a node's cost.
struct GridFrames {
  double step = 0;
  std::vector<DateFrame> frames;
};

NightSky::BodyGrid bodyGrid(const Ephemeris& e, const Star& star, double distanceKm,
                            std::vector<GridFrames>& shared) {
  NightSky::BodyGrid grid;
  if (isMoon(star)) {
    // The Moon as a target is the header's Moon, node for node.
    grid.start = e.start;
    grid.step = e.step;
    for (const EphemerisNode& node : e.nodes) grid.nodes.push_back(Vec3{node.moon[0], node.moon[1], node.moon[2]});
    return grid;
  }
  const Instant last = e.start + static_cast<double>(e.nodes.size() - 1) * e.step;
  // A perihelion at 0.3 AU or beyond asks no finer step of the Sun's
  // distance: the least distance is not computed.
  const double step = star.body ? planetStep
                      : star.smallBody->orbit.q >= 0.3
                          ? smallBodyStep(distanceKm, star.smallBody->orbit.q)
                          : smallBodyStep(distanceKm, leastSunDistance(*star.smallBody, e.start - planetStep,
                                                                       last + planetStep));
  const Instant end = e.start + static_cast<double>(e.nodes.size() - 1) * e.step + step;
  grid.start = e.start - step;
  grid.step = step;
  const int count = static_cast<int>(std::ceil((end - grid.start) / step)) + 1;
  auto known = std::find_if(shared.begin(), shared.end(), [&](const GridFrames& f) { return f.step == step; });
  if (known == shared.end()) {
    GridFrames f{step, {}};
    for (int j = 0; j < count; ++j) f.frames.push_back(dateFrame(grid.start + j * step));
    known = shared.insert(shared.end(), std::move(f));
  }
  grid.nodes.reserve(static_cast<std::size_t>(count));
  if (star.smallBody) {
    // Each node's light-time starts from the node's before.
    std::optional<double> lightTime;
    for (const DateFrame& frame : known->frames)
      grid.nodes.push_back(apparentSmallBodyAfter(frame, *star.smallBody, lightTime));
    return grid;
  }
  for (const DateFrame& frame : known->frames) grid.nodes.push_back(apparentMoving(frame, star));
  return grid;
}

// A moving object seen from the site: its topocentric place with the sky
// of the same instant. The same interface as Body, so that its
// culminations and crossings are found by the same code; limb says
// whether altitudes are the Moon's upper limb's (its rising and setting)
// or the centre's.
struct Mover {
  const Ephemeris& ephemeris;
  const SiteFrame& site;
  const NightSky::BodyGrid& grid;
  const Star& star;
  bool limb;

  struct Seen {
    Sky sky;
    Vec3 place;  // topocentric, km
  };
  Seen seen(Instant t) const {
    Sky sky = skyAt(ephemeris, site.longitude, t);
    return {sky, movingPlace(grid, star, t) - sitePosition(site, sky.lst)};
  }
  double limbAltitude(Instant t) const {
    const double lst = siderealAt(ephemeris, site.longitude, t);
    SeenAltitude v = seenAltitude(site, lst, movingPlace(grid, star, t));
    return limb ? v.altitude + arcSine(moonRadiusKm / norm(v.place)) : v.altitude;
  }
  double hourAngle(Instant t) const {
    const double lst = siderealAt(ephemeris, site.longitude, t);
    const Vec3 place = movingPlace(grid, star, t) - sitePosition(site, lst);
    return wrapPi(lst - arcTangent2(place.y, place.x));
  }
  Horizontal horizontalAt(Instant t) const {
    Seen s = seen(t);
    return horizontal(site, s.sky.lst, s.place);
  }
};

bool isUpper(const Mover& mover, Instant culmination) { return std::fabs(mover.hourAngle(culmination)) < pi / 2; }

// Where a crossing list puts the body above its horizon in [from, to].
Intervals aboveIntervals(std::vector<Crossing> cs, bool aboveAtStart, Instant from, Instant to) {
  for (Crossing& c : cs) c.upward = !c.upward;
  return belowIntervals(cs, aboveAtStart, from, to);
}

Window movingWindow(const Mover& centre, Interval interval, const std::vector<Instant>& culminationTimes,
                    const std::vector<double>& k) {
  // The highest altitude: near an upper culmination inside, else the higher
  // end.
  Instant best = interval.start;
  double highest = centre.limbAltitude(interval.start);
  double atEnd = centre.limbAltitude(interval.end);
  if (atEnd > highest) {
    best = interval.end;
    highest = atEnd;
  }
  // The body's own motion in declination moves its highest point off the
  // meridian (the Moon's by minutes): the maximum is searched within an
  // hour of each upper culmination, where the altitude has one peak.
  for (Instant t : culminationTimes) {
    Instant from = std::max(interval.start, t - hour), to = std::min(interval.end, t + hour);
    if (!(to > from) || !isUpper(centre, t)) continue;
    auto peak = findMinimum([&](Instant x) { return -centre.limbAltitude(x); }, from, to, 1.0);
    if (-peak.second > highest) {
      best = peak.first;
      highest = -peak.second;
    }
  }
  return windowWithBest(interval, best, highest, k);
}

ObjectNight movingNight(const NightSky& night, const SiteFrame& site, std::size_t index,
                        const Intervals& dark, const Intervals& moonBelow) {
  const Constraints& constraints = night.constraints;
  const Star& body = night.stars[index];
  const bool moon = isMoon(body);
  const double rate = moon ? lunarRate : solarRate;
  const NightSky::BodyGrid& grid = night.bodyGrids[index];
  Mover centre{night.ephemeris, site, grid, body, false};
  Mover rising{night.ephemeris, site, grid, body, moon};
  ObjectNight result;

  // The culminations around the middle of the night: a day and two hours
  // either side hold the transit nearest the middle and the lower
  // culminations on both sides of it.
  std::vector<Instant> around = culminations(centre, night.middle - 26 * hour, night.middle + 26 * hour, rate);
  std::optional<Instant> transit;
  for (Instant t : around) {
    if (isUpper(centre, t) && (!transit || std::fabs(t - night.middle) < std::fabs(*transit - night.middle)))
      transit = t;
  }
  if (!transit) return result;  // not at any site: the bounds hold two days of culminations
  result.transit = *transit;
  result.transitAltitude = centre.limbAltitude(*transit) / degree;
  Instant before = night.middle - 26 * hour, after = night.middle + 26 * hour;
  for (Instant t : around) {
    if (t < *transit && !isUpper(centre, t)) before = t;
    if (t > *transit && !isUpper(centre, t) && after == night.middle + 26 * hour) after = t;
  }
  const double horizon = -34.0 / 60 * degree;
  double atBefore = rising.limbAltitude(before) - horizon;
  double atTransit = rising.limbAltitude(*transit) - horizon;
  double atAfter = rising.limbAltitude(after) - horizon;
  if (atBefore < 0 && atTransit >= 0) {
    result.rise = findRoot([&](Instant x) { return rising.limbAltitude(x) - horizon; }, before, *transit,
                           atBefore, atTransit, timeTolerance);
    result.riseAzimuth = centre.horizontalAt(*result.rise).azimuth / degree;
  }
  if (atTransit >= 0 && atAfter < 0) {
    result.set = findRoot([&](Instant x) { return rising.limbAltitude(x) - horizon; }, *transit, after,
                          atTransit, atAfter, timeTolerance);
    result.setAzimuth = centre.horizontalAt(*result.set).azimuth / degree;
  }
  if (atTransit < 0) result.state = Visibility::neverUp;
  else if (!result.rise && !result.set) result.state = Visibility::alwaysUp;

  if (dark.empty()) return result;
  double lowest = std::max(0.0, constraints.minAltitude);
  if (constraints.maxAirmass) {
    std::optional<double> limit = altitudeForAirmass(*constraints.maxAirmass);
    if (!limit) return result;
    lowest = std::max(lowest, *limit);
  }
  // Above the lowest altitude within the dark span, on the centre's
  // altitude between its culminations there.
  Instant from = dark.front().start, to = dark.back().end;
  AltitudeTrack span = track(centre, from, to, rate);
  Intervals above = aboveIntervals(crossings(centre, span, lowest * degree),
                                   span.altitudes.front() >= lowest * degree, from, to);
  Intervals feasible = intersect(dark, above);
  if (constraints.moonDown) feasible = intersect(feasible, moonBelow);
  if (constraints.moonDistance) {
    double least = *constraints.moonDistance;
    if (moon) {
      // The Moon is no distance from itself.
      if (least > 0) feasible.clear();
    } else {
      auto distance = [&](Instant t) {
        Mover::Seen s = centre.seen(t);
        return angleBetween(s.place, s.sky.moon - sitePosition(site, s.sky.lst)) / degree - least;
      };
      Intervals far;
      for (Interval interval : feasible) {
        Intervals part = nonNegativeIntervals(distance, interval.start, interval.end, 0.5 * hour, timeTolerance);
        far.insert(far.end(), part.begin(), part.end());
      }
      feasible = far;
    }
  }
  for (Interval interval : feasible) {
    if (interval.end > interval.start)
      result.windows.push_back(movingWindow(centre, interval, span.bounds, constraints.k));
  }
  return result;
}

}  // namespace

NightSky computeSharedNight(const Site& site, const Constraints& constraints, Instant searchStart,
                            Instant searchEnd, Instant fallbackMiddle, Instant illuminationAt) {
  NightSky night;
  night.site = site;
  night.constraints = constraints;
  night.searchStart = searchStart;
  night.searchEnd = searchEnd;
  night.ephemeris = makeEphemeris(searchStart, searchEnd);
  SiteFrame frame = siteFrame(site.latitude, site.longitude, site.height);

  // The Sun: sunset, the dusks, the dawns, sunrise.
  Body sun{night.ephemeris, frame, false};
  AltitudeTrack sunTrack = track(sun, searchStart, searchEnd, solarRate);
  const double sunHorizons[4] = {sunsetAltitude, twilights[0].sunAltitude, twilights[1].sunAltitude,
                                 twilights[2].sunAltitude};
  std::vector<Crossing> sunCrossings[4];
  for (int i = 0; i < 4; ++i) sunCrossings[i] = crossings(sun, sunTrack, sunHorizons[i] * degree);
  night.sun.set = first(sunCrossings[0], false);
  night.sun.civilDusk = first(sunCrossings[1], false);
  night.sun.nauticalDusk = first(sunCrossings[2], false);
  night.sun.astronomicalDusk = first(sunCrossings[3], false);
  night.sun.astronomicalDawn = last(sunCrossings[3], true);
  night.sun.nauticalDawn = last(sunCrossings[2], true);
  night.sun.civilDawn = last(sunCrossings[1], true);
  night.sun.rise = last(sunCrossings[0], true);
  if (sunCrossings[0].empty()) {
    night.sun.state = sunTrack.altitudes.front() >= sunHorizons[0] * degree ? Visibility::alwaysUp
                                                                            : Visibility::neverUp;
  }
  night.middle = night.sun.set && night.sun.rise ? *night.sun.set + 0.5 * (*night.sun.rise - *night.sun.set)
                                                 : fallbackMiddle;

  // Darkness: where the Sun's centre is below the chosen twilight's depth.
  int darkIndex = 1 + static_cast<int>(constraints.darkness);
  night.dark = belowIntervals(sunCrossings[darkIndex],
                              sunTrack.altitudes.front() < sunHorizons[darkIndex] * degree, searchStart,
                              searchEnd);
  night.darknessHours = 0;
  for (Interval interval : night.dark) night.darknessHours += (interval.end - interval.start) / hour;

  // The Moon: its upper limb at -34'.
  Body moon{night.ephemeris, frame, true};
  AltitudeTrack moonTrack = track(moon, searchStart, searchEnd, lunarRate);
  const double moonHorizon = -34.0 / 60 * degree;
  std::vector<Crossing> moonCrossings = crossings(moon, moonTrack, moonHorizon);
  night.moon.rise = first(moonCrossings, true);
  night.moon.set = first(moonCrossings, false);
  night.moonBelow = belowIntervals(moonCrossings, moonTrack.altitudes.front() < moonHorizon, searchStart,
                                   searchEnd);
  {
    DateFrame at = dateFrame(illuminationAt);
    Vec3 s = astronomicalUnitKm * apparentSun(at), m = apparentMoon(at);
    double elongation = angleBetween(s, m);
    double sunDistance = norm(s), moonDistance = norm(m);
    double phaseAngle = arcTangent2(sunDistance * sine(elongation), moonDistance - sunDistance * cosine(elongation));
    night.moon.illumination = (1 + cosine(phaseAngle)) / 2;
  }
  // The frame the objects' apparent places are made in.
  night.middleFrame = dateFrame(night.middle);
  return night;
}

MovingPlaces movingPlaces(const NightSky& night, const Star& star) {
  const DateFrame& frame = night.middleFrame;
  if (star.smallBody) {
    SmallBodyPlaces p = smallBodyPlaces(frame, *star.smallBody);
    return {p.astrometric, p.apparent, p.physics};
  }
  return {astrometricBody(frame, *star.body), apparentBody(frame, *star.body), bodyPhysics(frame, *star.body)};
}

void addObjects(NightSky& night, const std::vector<Star>& stars, std::vector<std::optional<MovingPlaces>> places) {
  const SiteFrame frame = siteFrame(night.site.latitude, night.site.longitude, night.site.height);
  const DateFrame& middleFrame = night.middleFrame;
  const std::size_t from = night.stars.size();
  night.stars.insert(night.stars.end(), stars.begin(), stars.end());
  night.bodyGrids.resize(night.stars.size());
  night.apparentRa.reserve(night.stars.size());
  night.apparentDec.reserve(night.stars.size());
  night.objects.reserve(night.stars.size());
  // The objects' apparent places at the middle of the night; a moving
  // object's on the grid as well.
  std::vector<GridFrames> gridFrames;
  if (std::any_of(stars.begin(), stars.end(), [](const Star& star) { return moves(star); }))
    reachForMovingObjects(night.ephemeris, night.searchStart, night.searchEnd);
  places.resize(stars.size());
  for (std::size_t i = from; i < night.stars.size(); ++i) {
    const Star& star = night.stars[i];
    Vec3 p;
    if (moves(star)) {
      std::optional<MovingPlaces>& known = places[i - from];
      if (!known) known = movingPlaces(night, star);
      p = known->apparent;
      night.bodyGrids[i] = bodyGrid(night.ephemeris, star, norm(p), gridFrames);
    } else {
      p = apparentDirection(middleFrame, fromSpherical(star.ra / 12 * pi, star.dec * degree));
    }
    night.apparentRa.push_back(wrapTwoPi(arcTangent2(p.y, p.x)));
    night.apparentDec.push_back(arcTangent2(p.z, std::sqrt(p.x * p.x + p.y * p.y)));
  }
  for (std::size_t i = from; i < night.stars.size(); ++i) {
    const Star& star = night.stars[i];
    if (!moves(star)) {
      night.objects.push_back(objectNight(night, frame, i, night.dark, night.moonBelow));
      continue;
    }
    ObjectNight o = movingNight(night, frame, i, night.dark, night.moonBelow);
    const MovingPlaces& known = *places[i - from];
    const Vec3 place = known.astrometric;
    o.ra = wrapTwoPi(arcTangent2(place.y, place.x)) / twoPi * 24;
    if (*o.ra >= 24) o.ra = 0.0;
    o.dec = arcTangent2(place.z, std::sqrt(place.x * place.x + place.y * place.y)) / degree;
    o.physics = known.physics;
    if (star.smallBody) o.elementsAgeDays = night.middle / 86400 + 2440587.5 - star.smallBody->epoch;
    night.objects.push_back(std::move(o));
  }
}

NightSky computeNight(const Site& site, const std::vector<Star>& stars, const Constraints& constraints,
                      Instant searchStart, Instant searchEnd, Instant fallbackMiddle,
                      Instant illuminationAt) {
  NightSky night = computeSharedNight(site, constraints, searchStart, searchEnd, fallbackMiddle, illuminationAt);
  addObjects(night, stars);
  return night;
}

NightSky selectObjects(NightSky night, const std::vector<std::size_t>& order) {
  std::vector<Star> stars = std::move(night.stars);
  std::vector<ObjectNight> objects = std::move(night.objects);
  std::vector<double> apparentRa = std::move(night.apparentRa), apparentDec = std::move(night.apparentDec);
  std::vector<NightSky::BodyGrid> bodyGrids = std::move(night.bodyGrids);
  night.stars.clear();
  night.objects.clear();
  night.apparentRa.clear();
  night.apparentDec.clear();
  night.bodyGrids.clear();
  night.stars.reserve(order.size());
  night.objects.reserve(order.size());
  night.apparentRa.reserve(order.size());
  night.apparentDec.reserve(order.size());
  night.bodyGrids.reserve(order.size());
  // Each index once: what is taken is moved.
  for (std::size_t i : order) {
    night.stars.push_back(std::move(stars[i]));
    night.objects.push_back(std::move(objects[i]));
    night.apparentRa.push_back(apparentRa[i]);
    night.apparentDec.push_back(apparentDec[i]);
    night.bodyGrids.push_back(std::move(bodyGrids[i]));
  }
  return night;
}

bool mayHaveWindow(const NightSky& night, const Star& star, double seconds) {
  if (moves(star)) return true;
  const Constraints& constraints = night.constraints;
  if (night.dark.empty()) return false;
  double lowest = std::max(0.0, constraints.minAltitude);
  if (constraints.maxAirmass) {
    std::optional<double> limit = altitudeForAirmass(*constraints.maxAirmass);
    if (!limit) return false;
    lowest = std::max(lowest, *limit);
  }
  // The apparent place as addObjects makes it.
  Vec3 p = apparentDirection(night.middleFrame, fromSpherical(star.ra / 12 * pi, star.dec * degree));
  const double ra = wrapTwoPi(arcTangent2(p.y, p.x));
  const double dec = arcTangent2(p.z, std::sqrt(p.x * p.x + p.y * p.y));
  const SiteFrame site = siteFrame(night.site.latitude, night.site.longitude, night.site.height);
  std::optional<double> h1 = hourAngleAbove(site, dec, lowest * degree);
  if (!h1) return false;
  // A minute to spare for the steady rate, and for rounding in the ends.
  constexpr double spare = 60;
  Intervals feasible = night.dark;
  constexpr double period = twoPi / siderealRate;
  if (*h1 / siderealRate + spare < period / 2) {
    // Above the altitude while |H| <= h1, H = LST - ra on a steady rate
    // from the sidereal time at the middle of the night.
    const double hourAngle = wrapPi(lstAt(night.ephemeris, site.longitude, night.middle) - ra);
    const Instant transit = night.middle - hourAngle / siderealRate;
    const double half = *h1 / siderealRate;
    Intervals above;
    const double firstCycle = std::floor((night.dark.front().start - transit) / period) - 1;
    const double lastCycle = std::ceil((night.dark.back().end - transit) / period) + 1;
    for (double n = firstCycle; n <= lastCycle; ++n) {
      const Instant t = transit + n * period;
      above.push_back({t - half - spare, t + half + spare});
    }
    feasible = intersect(feasible, above);
  }
  if (constraints.moonDown) feasible = intersect(feasible, night.moonBelow);
  for (Interval interval : feasible)
    if (interval.end - interval.start + spare >= seconds) return true;
  return false;
}

SkySample sampleSky(const NightSky& night, Instant t, std::size_t firstObject,
                    std::size_t objectCount) {
  SiteFrame site = siteFrame(night.site.latitude, night.site.longitude, night.site.height);
  Sky sky = skyAt(night.ephemeris, site.longitude, t);
  Vec3 here = sitePosition(site, sky.lst);
  Vec3 moon = sky.moon - here;
  SkySample sample;
  sample.lst = sky.lst / twoPi * 24;
  sample.sunAltitude = horizontal(site, sky.lst, sky.sun - here).altitude / degree;
  sample.moonAltitude = horizontal(site, sky.lst, moon).altitude / degree;
  std::size_t end = night.apparentRa.size();
  if (firstObject > end) firstObject = end;
  if (objectCount < end - firstObject) end = firstObject + objectCount;
  for (std::size_t i = firstObject; i < end; ++i) {
    if (moves(night.stars[i])) {
      // A moving object: its place at t, topocentric.
      const Star& body = night.stars[i];
      Vec3 geocentric = movingPlace(night.bodyGrids[i], body, t);
      Vec3 v = geocentric - here;
      Horizontal h = horizontal(site, sky.lst, v);
      ObjectSample o;
      o.hourAngle = wrapPi(sky.lst - arcTangent2(v.y, v.x)) / twoPi * 24;
      o.altitude = h.altitude / degree;
      o.azimuth = h.azimuth / degree;
      o.airmass = airmassAtAltitude(o.altitude);
      for (double k : night.constraints.k) {
        o.transmissivity.push_back(o.airmass ? std::optional<double>(transmissivity(k, *o.airmass))
                                             : std::nullopt);
      }
      o.moonDistance = isMoon(body) ? 0 : angleBetween(v, moon) / degree;
      double ra = wrapTwoPi(arcTangent2(geocentric.y, geocentric.x)) / twoPi * 24;
      o.raOfDate = ra >= 24 ? 0 : ra;
      o.decOfDate = arcTangent2(geocentric.z, std::sqrt(geocentric.x * geocentric.x + geocentric.y * geocentric.y)) / degree;
      sample.objects.push_back(std::move(o));
      continue;
    }
    double ra = night.apparentRa[i], dec = night.apparentDec[i];
    double hourAngle = wrapPi(sky.lst - ra);
    Horizontal h = horizontalFromHourAngle(site, hourAngle, dec);
    ObjectSample o;
    o.hourAngle = hourAngle / twoPi * 24;
    o.altitude = h.altitude / degree;
    o.azimuth = h.azimuth / degree;
    o.airmass = airmassAtAltitude(o.altitude);
    for (double k : night.constraints.k) {
      o.transmissivity.push_back(o.airmass ? std::optional<double>(transmissivity(k, *o.airmass))
                                           : std::nullopt);
    }
    o.moonDistance = angleBetween(fromSpherical(ra, dec), moon) / degree;
    sample.objects.push_back(std::move(o));
  }
  return sample;
}

}  // namespace quelmaris::night
