// The night's sky for one site: the Sun's and Moon's events, each object's
// rising, transit, setting and observing windows, and the sky at any
// instant, in the planner's modern model.
//
// Instants are seconds of UTC since 1970-01-01T00:00:00Z as doubles (UT1 is
// taken equal to UTC); every altitude is a true (unrefracted) topocentric
// altitude in degrees; azimuths run from north through east.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "night/numbers/crossings.h"
#include "night/sky/apparent_place.h"
#include "night/sky/small_bodies.h"
#include "night/sky/solar_bodies.h"

namespace quelmaris::night {

using Instant = double;

struct Site {
  double latitude = 0;   // degrees, north positive
  double longitude = 0;  // degrees, east positive
  double height = 0;     // metres above the ellipsoid
};

// An object: a fixed place of J2000, or a body of the solar system whose
// place moves (ra and dec unused): a planet, Pluto or the Moon, or a comet
// or minor planet on its orbit.
struct Star {
  std::string name;
  double ra = 0;   // hours
  double dec = 0;  // degrees
  std::optional<SolarBody> body;
  std::optional<SmallBody> smallBody;
};

inline bool moves(const Star& star) { return star.body.has_value() || star.smallBody.has_value(); }

enum class Darkness { civil, nautical, astronomical };

// The Sun's centre at sunset and sunrise (its upper limb at -34' of
// refraction below a horizon seen from the ground), and at the depth of each
// twilight, in the order of Darkness.
inline constexpr double sunsetAltitude = -50.0 / 60;  // degrees
struct Twilight {
  const char* name;
  double sunAltitude;  // degrees
};
inline constexpr Twilight twilights[3] = {{"civil", -6}, {"nautical", -12}, {"astronomical", -18}};
inline const Twilight& twilightOf(Darkness darkness) { return twilights[static_cast<int>(darkness)]; }

struct Constraints {
  double minAltitude = 0;                  // degrees; windows also need 0 or more
  std::optional<double> maxAirmass;        // air mass at most this
  std::optional<double> moonDistance;      // degrees from the Moon at least this
  bool moonDown = false;                   // the Moon below its rising horizon
  Darkness darkness = Darkness::astronomical;
  std::vector<double> k;                   // extinction coefficients, mag per air mass
};

enum class Visibility { risesAndSets, alwaysUp, neverUp };

struct SunEvents {
  Visibility state = Visibility::risesAndSets;
  std::optional<Instant> set, civilDusk, nauticalDusk, astronomicalDusk;
  std::optional<Instant> astronomicalDawn, nauticalDawn, civilDawn, rise;
};

struct MoonEvents {
  std::optional<Instant> rise, set;
  double illumination = 0;  // geocentric illuminated fraction, 0..1
};

struct Window {
  Instant start = 0, end = 0, best = 0;
  double bestAirmass = 0;
  std::vector<double> bestExtinction;      // k (X - 1) per k, magnitudes
  std::vector<double> bestTransmissivity;  // 10^(-0.4 k (X - 1)) per k
};

struct ObjectNight {
  Visibility state = Visibility::risesAndSets;
  std::optional<Instant> rise, transit, set;
  std::optional<double> riseAzimuth, transitAltitude, setAzimuth;
  std::vector<Window> windows;
  // A body of the solar system, geocentric at the middle of the night: its
  // astrometric place (FK5 J2000, light-time corrected; hours and degrees)
  // and its magnitude, phase, size and elongation.
  std::optional<double> ra, dec;
  std::optional<BodyPhysics> physics;
  // A comet or minor planet: the middle of the night less its elements'
  // epoch, days (positive: the elements are older than the night).
  std::optional<double> elementsAgeDays;
};

// The Sun's apparent geocentric place (AU) and the Moon's (km), true
// equator and equinox of date, and the equation of the equinoxes
// (radians), at one instant of a regular grid.
struct EphemerisNode {
  double sun[3] = {0, 0, 0};
  double moon[3] = {0, 0, 0};
  double equationOfEquinoxes = 0;
};

// The grid around a night, start + i step, interpolated (cubic, four
// nodes) by the searches and sampleSky; instants beyond it are computed
// in full.
struct Ephemeris {
  Instant start = 0;
  double step = 0;  // seconds
  std::vector<EphemerisNode> nodes;
};

// Everything computeNight found, and what sampleSky needs again (the
// objects' apparent places of the night, the Sun's and Moon's grid).
struct NightSky {
  Site site;
  Constraints constraints;
  Instant searchStart = 0, searchEnd = 0;
  Instant middle = 0;        // halfway from sunset to sunrise, or the given fallback
  double darknessHours = 0;  // length of the chosen darkness in the span
  SunEvents sun;
  MoonEvents moon;
  std::vector<Star> stars;
  std::vector<ObjectNight> objects;
  // Apparent places of date at the middle of the night, for sampleSky.
  std::vector<double> apparentRa, apparentDec;  // radians
  Ephemeris ephemeris;
  // A moving object's apparent geocentric place (km, true equator and
  // equinox of date) on a grid of its own, interpolated as the ephemeris
  // is: the Moon's on the ephemeris's nodes, a planet's further apart;
  // empty for a fixed object.
  struct BodyGrid {
    Instant start = 0;
    double step = 0;  // seconds
    std::vector<Vec3> nodes;
  };
  std::vector<BodyGrid> bodyGrids;
  // What every object's night shares: where it is dark enough and where
  // the Moon is below its horizon in the search span, and the frame of the
  // middle of the night the objects' apparent places are made in.
  Intervals dark, moonBelow;
  DateFrame middleFrame;
};

// The night searched in [searchStart, searchEnd) (12:00 local to 12:00 local
// the next day); fallbackMiddle is the middle used when sunset or sunrise
// does not exist (00:00 local), illuminationAt the instant of the Moon's
// illuminated fraction (00:00 local).
NightSky computeNight(const Site& site, const std::vector<Star>& stars,
                      const Constraints& constraints, Instant searchStart,
                      Instant searchEnd, Instant fallbackMiddle, Instant illuminationAt);

// The night's shared part alone (the Sun, the Moon, darkness, the middle
// of the night), with no object: computeNight with none, to which
// addObjects adds them.
NightSky computeSharedNight(const Site& site, const Constraints& constraints, Instant searchStart,
                            Instant searchEnd, Instant fallbackMiddle, Instant illuminationAt);

// A moving object's places at the middle of the night, as addObjects
// gives them: astrometric (FK5 J2000) and apparent (true equator and
// equinox of date), km, and its physics.
struct MovingPlaces {
  Vec3 astrometric, apparent;
  BodyPhysics physics;
};
MovingPlaces movingPlaces(const NightSky& night, const Star& star);  // star moves

// The objects' places, events and windows added to the night, each
// computed as computeNight computes it: an object's night depends on the
// night and the object alone, not on the others beside it. A moving
// object's places may be given (places[i] for stars[i], as movingPlaces
// gave them), so that they are not computed again.
void addObjects(NightSky& night, const std::vector<Star>& stars,
                std::vector<std::optional<MovingPlaces>> places = {});

// Whether a fixed object may have a window of at least `seconds` tonight:
// false only when it certainly has none (its windows estimated on a steady
// rate of the sidereal time, good to well under a second, with a minute to
// spare); always true for a body of the solar system. The estimate leaves
// out the distance from the Moon, which can only shorten a window.
bool mayHaveWindow(const NightSky& night, const Star& star, double seconds);

// The night with only the objects of `order` (indices into its objects,
// each at most once), in that order: their places, events and windows as
// they were.
NightSky selectObjects(NightSky night, const std::vector<std::size_t>& order);

struct ObjectSample {
  double hourAngle = 0;  // hours, -12..12, west positive
  double altitude = 0;
  double azimuth = 0;
  std::optional<double> airmass;                    // none below 0 degrees
  std::vector<std::optional<double>> transmissivity;  // per k, none below 0 degrees
  double moonDistance = 0;                          // degrees, to the topocentric Moon
  // A moving object's apparent geocentric place of date at that instant
  // (hours 0..24, degrees); none for a fixed object.
  std::optional<double> raOfDate, decOfDate;
};

struct SkySample {
  double lst = 0;  // apparent sidereal time, hours 0..24
  double sunAltitude = 0;
  double moonAltitude = 0;
  std::vector<ObjectSample> objects;
};

// The sky at t, with the objects firstObject.. (at most objectCount of
// them) in sample.objects.
SkySample sampleSky(const NightSky& night, Instant t, std::size_t firstObject = 0,
                    std::size_t objectCount = static_cast<std::size_t>(-1));

}  // namespace quelmaris::night
