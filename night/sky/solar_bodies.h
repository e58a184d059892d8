// The Sun's bodies as the planner observes them: the planets Mercury to
// Neptune from VSOP87 (version B, truncated: vsop87_planet_tables.h), Pluto
// from Meeus's series (Astronomical Algorithms, 1998, chapter 37, valid
// 1885 to 2099), the Moon from its ELP-2000/82 series (moon_position.h).
//
// Places: the body at t - tau against the Earth at t (tau the light-time,
// iterated), in the FK5 frame of J2000; the apparent place adds the annual
// aberration of the Earth's velocity and turns to the true equator and
// equinox of date, as apparentDirection does for a star. Light deflection
// by the Sun is left out (under 0.01" beyond 45 degrees from it, and a body
// closer to the Sun than that is not observed at night).
//
// Physical quantities, geocentric: magnitudes of Mercury to Neptune by
// Mallama & Hilton (2018), Pluto's and the Moon's as solar_bodies.cpp
// names; the illuminated fraction (1 + cos i) / 2 of the phase angle i;
// the apparent diameter from the IAU WGCCRE radii; the elongation from the
// Sun.
#pragma once

#include <optional>
#include <string_view>

#include "night/sky/apparent_place.h"

namespace quelmaris::night {

enum class SolarBody { mercury, venus, mars, jupiter, saturn, uranus, neptune, pluto, moon };

inline constexpr SolarBody solarBodies[] = {SolarBody::mercury, SolarBody::venus,   SolarBody::mars,
                                            SolarBody::jupiter, SolarBody::saturn,  SolarBody::uranus,
                                            SolarBody::neptune, SolarBody::pluto,   SolarBody::moon};

// "Mercury" ... "Pluto", "Moon".
const char* bodyName(SolarBody body);
// The body whose name is typed, in any case, with surrounding spaces
// (blanks and tabs) ignored; none otherwise.
std::optional<SolarBody> findSolarBody(std::string_view typed);

// Whether the body's series covers T (Julian centuries of TT from J2000):
// Pluto's from 1885-01-01 to 2099-12-31 (TT); every other body always.
bool bodyCovers(SolarBody body, double T);
// The covered range for messages: "1885 to 2099" for Pluto; "" for the
// bodies that bodyCovers always accepts.
const char* bodyRangeText(SolarBody body);

// The body's heliocentric geometric place at T, AU, FK5 equator and
// equinox of J2000 (not for the Moon: zero).
Vec3 heliocentricBody(SolarBody body, double T);

// The apparent geocentric place, true equator and equinox of date, km.
Vec3 apparentBody(const DateFrame& frame, SolarBody body);
// The astrometric geocentric place, FK5 J2000, km: light-time corrected,
// without aberration (for the Moon, its apparent place of date turned back
// to J2000 by the transposed precession-nutation, without the aberration
// it never had: the Moon's series gives its geometric place).
Vec3 astrometricBody(const DateFrame& frame, SolarBody body);

struct BodyPhysics {
  std::optional<double> magnitude;  // none where no formula holds
  double illuminatedFraction = 0;   // 0..1
  std::optional<double> diameterArcsec;  // apparent equatorial diameter; none: unknown (a small body)
  double elongationDegrees = 0;     // from the Sun, 0..180
  double distanceAu = 0;            // from the Earth's centre (light-time corrected)
  double sunDistanceAu = 0;         // from the Sun's centre
  double phaseAngleDegrees = 0;     // Sun - body - Earth, 0..180
};

BodyPhysics bodyPhysics(const DateFrame& frame, SolarBody body);

// What every body's physics shares, from its heliocentric and geocentric
// places (AU, FK5 J2000): the distances, the phase angle, the illuminated
// fraction and the elongation (no diameter, no magnitude).
BodyPhysics bodyGeometry(const DateFrame& frame, Vec3 heliocentric, Vec3 geocentric);

// What a magnitude formula takes: distances (AU), the phase angle, the
// planetocentric latitudes of the sub-solar and sub-Earth points on
// Saturn's ring plane (Saturn) or Uranus's planetographic ones (Uranus),
// and the decimal year (Neptune).
struct MagnitudeGeometry {
  double sunDistanceAu = 1, distanceAu = 1, phaseAngleDegrees = 0;
  double sunSubLatitudeDegrees = 0, earthSubLatitudeDegrees = 0;
  double year = 2000;
};

// The visual magnitude; none where the body's formula gives none.
std::optional<double> visualMagnitude(SolarBody body, const MagnitudeGeometry& geometry);

}  // namespace quelmaris::night
