#include "night/sky/solar_bodies.h"

#include <cmath>

#include "night/sky/moon_position.h"
#include "night/sky/topocentric.h"
#include "night/sky/vsop87_planet_tables.h"

namespace quelmaris::night {
namespace {

// Pluto from Meeus, Astronomical Algorithms (2nd ed., 1998), chapter 37,
// table 37.A (after Goffin, Meeus & Steyaert): multiples of the mean
// longitudes J, S, P of Jupiter, Saturn and Pluto, then the sine and
// cosine coefficients of the longitude and latitude (1e-6 degree) and of
// the distance (1e-7 AU). Heliocentric, ecliptic and equinox of J2000
// (FK5); valid 1885 to 2099.
struct PlutoTerm {
  signed char j, s, p;
  int longitudeSin, longitudeCos, latitudeSin, latitudeCos, radiusSin, radiusCos;
};

constexpr PlutoTerm plutoTerms[] = {
    {0, 0, 1, -19799805, 19850055, -5452852, -14974862, 66865439, 68951812},
    {0, 0, 2, 897144, -4954829, 3527812, 1672790, -11827535, -332538},
    {0, 0, 3, 611149, 1211027, -1050748, 327647, 1593179, -1438890},
    {0, 0, 4, -341243, -189585, 178690, -292153, -18444, 483220},
    {0, 0, 5, 129287, -34992, 18650, 100340, -65977, -85431},
    {0, 0, 6, -38164, 30893, -30697, -25823, 31174, -6032},
    {0, 1, -1, 20442, -9987, 4878, 11248, -5794, 22161},
    {0, 1, 0, -4063, -5071, 226, -64, 4601, 4032},
    {0, 1, 1, -6016, -3336, 2030, -836, -1729, 234},
    {0, 1, 2, -3956, 3039, 69, -604, -415, 702},
    {0, 1, 3, -667, 3572, -247, -567, 239, 723},
    {0, 2, -2, 1276, 501, -57, 1, 67, -67},
    {0, 2, -1, 1152, -917, -122, 175, 1034, -451},
    {0, 2, 0, 630, -1277, -49, -164, -129, 504},
    {1, -1, 0, 2571, -459, -197, 199, 480, -231},
    {1, -1, 1, 899, -1449, -25, 217, 2, -441},
    {1, 0, -3, -1016, 1043, 589, -248, -3359, 265},
    {1, 0, -2, -2343, -1012, -269, 711, 7856, -7832},
    {1, 0, -1, 7042, 788, 185, 193, 36, 45763},
    {1, 0, 0, 1199, -338, 315, 807, 8663, 8547},
    {1, 0, 1, 418, -67, -130, -43, -809, -769},
    {1, 0, 2, 120, -274, 5, 3, 263, -144},
    {1, 0, 3, -60, -159, 2, 17, -126, 32},
    {1, 0, 4, -82, -29, 2, 5, -35, -16},
    {1, 1, -3, -36, -29, 2, 3, -19, -4},
    {1, 1, -2, -40, 7, 3, 1, -15, 8},
    {1, 1, -1, -14, 22, 2, -1, -4, 12},
    {1, 1, 0, 4, 13, 1, -1, 5, 6},
    {1, 1, 1, 5, 2, 0, -1, 3, 1},
    {1, 1, 3, -1, 0, 0, 0, 6, -2},
    {2, 0, -6, 2, 0, 0, -2, 2, 2},
    {2, 0, -5, -4, 5, 2, 2, -2, -2},
    {2, 0, -4, 4, -7, -7, 0, 14, 13},
    {2, 0, -3, 14, 24, 10, -8, -63, 13},
    {2, 0, -2, -49, -34, -3, 20, 136, -236},
    {2, 0, -1, 163, -48, 6, 5, 273, 1065},
    {2, 0, 0, 9, -24, 14, 17, 251, 149},
    {2, 0, 1, -4, 1, -2, 0, -25, -9},
    {2, 0, 2, -3, 1, 0, 0, 9, -2},
    {2, 0, 3, 1, 3, 0, 0, -8, 7},
    {3, 0, -2, -3, -1, 0, 1, 2, -10},
    {3, 0, -1, 5, -3, 0, 0, 19, 35},
    {3, 0, 0, 0, 0, 1, 0, 10, 3},
};

// 1885-01-01T00:00 and 2100-01-01T00:00 TT (the end of 2099-12-31), in
// Julian centuries from J2000.
constexpr double plutoFirstT = (2409542.5 - 2451545.0) / 36525.0;
constexpr double plutoLastT = (2488069.5 - 2451545.0) / 36525.0;

const Vsop87Body* vsop87Table(SolarBody body) {
  switch (body) {
    case SolarBody::mercury: return &mercuryVsop87;
    case SolarBody::venus: return &venusVsop87;
    case SolarBody::mars: return &marsVsop87;
    case SolarBody::jupiter: return &jupiterVsop87;
    case SolarBody::saturn: return &saturnVsop87;
    case SolarBody::uranus: return &uranusVsop87;
    case SolarBody::neptune: return &neptuneVsop87;
    default: return nullptr;
  }
}

Vec3 plutoHeliocentric(double T) {
  double j = 34.35 + 3034.9057 * T, s = 50.08 + 1222.1138 * T, p = 238.96 + 144.9600 * T;
  double sumL = 0, sumB = 0, sumR = 0;
  for (const PlutoTerm& t : plutoTerms) {
    double argument = reducedDegrees(t.j * j + t.s * s + t.p * p);
    double sa = 0, ca = 0;
    sineAndCosine(argument, sa, ca);
    sumL += t.longitudeSin * sa + t.longitudeCos * ca;
    sumB += t.latitudeSin * sa + t.latitudeCos * ca;
    sumR += t.radiusSin * sa + t.radiusCos * ca;
  }
  double l = reducedDegrees(238.958116 + 144.96 * T + sumL * 1e-6);
  double b = (-3.908239 + sumB * 1e-6) * degree;
  double r = 40.7241346 + sumR * 1e-7;
  // The FK5 ecliptic of J2000 to the FK5 equator: the obliquity of J2000
  // (IAU 1976, 84381.448").
  return r * (rotationX(-84381.448 * arcsecond) * fromSpherical(l, b));
}

Mat3 transposed(const Mat3& a) {
  Mat3 t;
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) t.m[i][k] = a.m[k][i];
  }
  return t;
}

// The body at t - tau against the Earth at t (apparent_place.h).
Vec3 lightTimeCorrected(const DateFrame& frame, SolarBody body, Vec3& heliocentric) {
  return lightTimeCorrected(frame, [body](double T) { return heliocentricBody(body, T); }, heliocentric);
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

double log10Of(double x) { return naturalLogarithm(x) / 2.302585092994045684; }

// IAU WGCCRE (Archinal et al. 2018, the 2015 report) equatorial radii,
// km (the 1-bar level for the giant planets); the Moon's mean radius.
double radiusKm(SolarBody body) {
  switch (body) {
    case SolarBody::mercury: return 2440.53;
    case SolarBody::venus: return 6051.8;
    case SolarBody::mars: return 3396.19;
    case SolarBody::jupiter: return 71492;
    case SolarBody::saturn: return 60268;
    case SolarBody::uranus: return 25559;
    case SolarBody::neptune: return 24764;
    case SolarBody::pluto: return 1188.3;
    case SolarBody::moon: return moonRadiusKm;
  }
  return 0;
}

// The latitude (degrees, planetocentric) of the point under a direction
// seen from the body's centre, for the pole (right ascension and
// declination, degrees, FK5/ICRF J2000).
double subLatitude(double poleRa, double poleDec, Vec3 fromBody) {
  Vec3 pole = fromSpherical(poleRa * degree, poleDec * degree);
  return 90.0 - angleBetween(pole, fromBody) / degree;
}

}  // namespace

const char* bodyName(SolarBody body) {
  switch (body) {
    case SolarBody::mercury: return "Mercury";
    case SolarBody::venus: return "Venus";
    case SolarBody::mars: return "Mars";
    case SolarBody::jupiter: return "Jupiter";
    case SolarBody::saturn: return "Saturn";
    case SolarBody::uranus: return "Uranus";
    case SolarBody::neptune: return "Neptune";
    case SolarBody::pluto: return "Pluto";
    case SolarBody::moon: return "Moon";
  }
  return "";
}

std::optional<SolarBody> findSolarBody(std::string_view typed) {
  while (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t')) typed.remove_prefix(1);
  while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\t')) typed.remove_suffix(1);
  for (SolarBody body : solarBodies) {
    std::string_view name = bodyName(body);
    if (name.size() != typed.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) same = lower(name[i]) == lower(typed[i]);
    if (same) return body;
  }
  return std::nullopt;
}

bool bodyCovers(SolarBody body, double T) {
  if (body != SolarBody::pluto) return true;
  return T >= plutoFirstT && T <= plutoLastT;
}

const char* bodyRangeText(SolarBody body) { return body == SolarBody::pluto ? "1885 to 2099" : ""; }

Vec3 heliocentricBody(SolarBody body, double T) {
  if (body == SolarBody::pluto) return plutoHeliocentric(T);
  const Vsop87Body* table = vsop87Table(body);
  if (table == nullptr) return {};
  return vsop87Heliocentric(*table, T, false).position;
}

Vec3 astrometricBody(const DateFrame& frame, SolarBody body) {
  if (body == SolarBody::moon) return transposed(frame.precessionNutation) * apparentMoon(frame);
  Vec3 heliocentric;
  return astronomicalUnitKm * lightTimeCorrected(frame, body, heliocentric);
}

Vec3 apparentBody(const DateFrame& frame, SolarBody body) {
  if (body == SolarBody::moon) return apparentMoon(frame);
  Vec3 heliocentric;
  Vec3 geocentric = lightTimeCorrected(frame, body, heliocentric);
  double distance = norm(geocentric);
  return (distance * astronomicalUnitKm) * apparentDirection(frame, (1.0 / distance) * geocentric);
}

std::optional<double> visualMagnitude(SolarBody body, const MagnitudeGeometry& g) {
  double i = g.phaseAngleDegrees;
  double distanceFactor = 5 * log10Of(g.sunDistanceAu * g.distanceAu);
  switch (body) {
    case SolarBody::mercury:
      // Equation 2 (the whole range of phase angles).
      return -0.613 + distanceFactor +
             i * (6.3280e-02 + i * (-1.6336e-03 + i * (3.3644e-05 + i * (-3.4265e-07 + i * (1.6893e-09 + i * -3.0334e-12)))));
    case SolarBody::venus:
      // Equation 3 below 163.7 degrees, equation 4 beyond.
      if (i < 163.7) {
        return -4.384 + distanceFactor + i * (-1.044e-03 + i * (3.687e-04 + i * (-2.814e-06 + i * 8.938e-09)));
      }
      return 236.05828 + distanceFactor + i * (-2.81914 + i * 8.39034e-03);
    case SolarBody::mars:
      // Equation 6 up to 50 degrees, equation 7 beyond; without the
      // corrections for the rotation and the season (up to about 0.06 mag).
      if (i <= 50) return -1.601 + distanceFactor + i * (2.267e-02 + i * -1.302e-04);
      return -0.367 + distanceFactor + i * (-0.02573 + i * 0.0003445);
    case SolarBody::jupiter: {
      // Equation 8 up to 12 degrees, equation 9 beyond.
      if (i <= 12) return -9.395 + distanceFactor + i * (-3.7e-04 + i * 6.16e-04);
      double x = i / 180;
      return -9.428 + distanceFactor -
             2.5 * log10Of(1 + x * (-1.507 + x * (-0.363 + x * (-0.062 + x * (2.809 + x * -1.876)))));
    }
    case SolarBody::saturn: {
      // Equation 10 (the globe and rings) within the geocentric limits,
      // phase angle 6.5 degrees and ring tilt 27 degrees; beta the square
      // root of the product of the Sun's and the Earth's planetocentric
      // latitudes on the ring plane, zero when they differ in sign (the
      // rings lit from the side turned away). None beyond the limits.
      double product = g.sunSubLatitudeDegrees * g.earthSubLatitudeDegrees;
      double beta = product > 0 ? std::sqrt(product) : 0;
      if (i > 6.5 || beta > 27) return std::nullopt;
      double sinBeta = sine(beta * degree);
      return -8.914 + distanceFactor - 1.825 * sinBeta + 0.026 * i - 0.378 * sinBeta * exponential(-2.25 * i);
    }
    case SolarBody::uranus: {
      // Equation 13 (with its phase term, equation 14, beyond 3.1
      // degrees); the mean of the absolute planetographic latitudes of the
      // sub-solar and sub-Earth points.
      double latitude = (std::fabs(g.sunSubLatitudeDegrees) + std::fabs(g.earthSubLatitudeDegrees)) / 2;
      double v = -7.110 + distanceFactor - 0.00084 * latitude;
      if (i > 3.1) v += i * (6.587e-3 + i * 1.045e-4);
      return v;
    }
    case SolarBody::neptune: {
      // Equation 16: V(1,0) brightening from -6.89 in 1980 to -7.00 in
      // 2000; equation 17's phase term beyond 1.9 degrees holds from 2000
      // only: none before.
      double v0 = -6.89 - 0.0054 * (g.year - 1980);
      if (v0 > -6.89) v0 = -6.89;
      if (v0 < -7.00) v0 = -7.00;
      if (i <= 1.9) return v0 + distanceFactor;
      if (g.year < 2000) return std::nullopt;
      return v0 + distanceFactor + i * (7.944e-3 + i * 9.617e-5);
    }
    case SolarBody::pluto:
      // The Astronomical Almanac's (from 1984, as in Meeus, Astronomical
      // Algorithms, chapter 41): no phase term (Pluto's phase angle stays
      // under 2 degrees).
      return -1.00 + distanceFactor;
    case SolarBody::moon:
      // Allen, Astrophysical Quantities (3rd ed., 1973, section 66):
      // V(1,0) = +0.23 and the phase law 0.026 |i| + 4e-9 i^4.
      return 0.23 + distanceFactor + 0.026 * i + 4e-9 * i * i * i * i;
  }
  return std::nullopt;
}

BodyPhysics bodyGeometry(const DateFrame& frame, Vec3 heliocentric, Vec3 geocentric) {
  BodyPhysics physics;
  physics.distanceAu = norm(geocentric);
  physics.sunDistanceAu = norm(heliocentric);
  double phase = angleBetween(heliocentric, geocentric);
  physics.phaseAngleDegrees = phase / degree;
  physics.illuminatedFraction = (1 + cosine(phase)) / 2;
  physics.elongationDegrees = angleBetween(geocentric, -1.0 * frame.earth.position) / degree;
  return physics;
}

BodyPhysics bodyPhysics(const DateFrame& frame, SolarBody body) {
  Vec3 heliocentric, geocentric;  // AU, FK5 J2000
  if (body == SolarBody::moon) {
    geocentric = (1.0 / astronomicalUnitKm) * astrometricBody(frame, body);
    heliocentric = frame.earth.position + geocentric;
  } else {
    geocentric = lightTimeCorrected(frame, body, heliocentric);
  }
  BodyPhysics physics = bodyGeometry(frame, heliocentric, geocentric);
  physics.diameterArcsec = 2 * arcSine(radiusKm(body) / (physics.distanceAu * astronomicalUnitKm)) / arcsecond;

  MagnitudeGeometry g;
  g.sunDistanceAu = physics.sunDistanceAu;
  g.distanceAu = physics.distanceAu;
  g.phaseAngleDegrees = physics.phaseAngleDegrees;
  g.year = 2000.0 + frame.T * 100;
  if (body == SolarBody::saturn) {
    // The ring plane is Saturn's equator: the pole of the IAU WGCCRE
    // (Archinal et al. 2018), planetocentric latitudes.
    double ra = 40.589 - 0.036 * frame.T, dec = 83.537 - 0.004 * frame.T;
    g.sunSubLatitudeDegrees = subLatitude(ra, dec, -1.0 * heliocentric);
    g.earthSubLatitudeDegrees = subLatitude(ra, dec, -1.0 * geocentric);
  } else if (body == SolarBody::uranus) {
    // The pole of the IAU WGCCRE; planetographic latitudes from the
    // planetocentric ones by the flattening (radii 25559 and 24973 km).
    constexpr double axisRatioSquared = (25559.0 / 24973.0) * (25559.0 / 24973.0);
    auto planetographic = [&](double centric) {
      double sinCentric = 0, cosCentric = 0;
      sineAndCosine(centric * degree, sinCentric, cosCentric);
      return arcTangent2(sinCentric * axisRatioSquared, cosCentric) / degree;
    };
    g.sunSubLatitudeDegrees = planetographic(subLatitude(257.311, -15.175, -1.0 * heliocentric));
    g.earthSubLatitudeDegrees = planetographic(subLatitude(257.311, -15.175, -1.0 * geocentric));
  }
  physics.magnitude = visualMagnitude(body, g);
  return physics;
}

}  // namespace quelmaris::night
