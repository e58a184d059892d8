// A test probe of the planner's sky: reads requests on stdin, one a line,
// and prints the planner's answers for the reference scripts beside it.
//
//   night LAT LON HEIGHT START END FALLBACK ILLUM DARKNESS MINALT MAXAIRMASS
//         MOONDISTANCE MOONDOWN NK K... NSTARS (RA DEC)...
//       (DARKNESS civil|nautical|astronomical; "-" for an absent maximum
//       air mass or Moon distance; MOONDOWN 0 or 1)
//   sample T              the sky of the last night at T
//   apparent T RA DEC     a J2000 place (hours, degrees) made apparent at T
//   sun T | moon T        the apparent geocentric Sun or Moon at T
//   body NAME T           a body of the Sun's (solar_bodies.h) at T: its
//                         apparent place of date, its astrometric J2000
//                         place (two lines, radians and km), then
//                         "physics MAG FRACTION DIAMETER ELONGATION
//                         DISTANCE SUNDISTANCE PHASE"
//   lst T LONGITUDE       local apparent sidereal time
//   orbit Q E DT          the place in the orbit's plane DT days from
//                         perihelion (two_body.h): "X Y R", AU
//   orbit_place Q E I NODE PERI T JD
//                         the heliocentric J2000 equatorial place of those
//                         elements (degrees, T and JD Julian dates of TT):
//                         "X Y Z", AU
//   bench N               the last night computed N times against N
//                         evaluations of the Moon's series
//
// Angles out are radians for places and degrees for the horizon; instants
// are seconds since 1970; "null" for what does not exist.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "night/sky/apparent_place.h"
#include "night/sky/moon_position.h"
#include "night/plan/night_sky.h"
#include "night/sky/sidereal_time.h"
#include "night/sky/solar_bodies.h"
#include "night/sky/two_body.h"

using namespace quelmaris::night;

namespace {

void print(const std::optional<double>& value) {
  if (value) {
    std::printf(" %.6f", *value);
  } else {
    std::printf(" null");
  }
}

const char* stateName(Visibility v) {
  return v == Visibility::alwaysUp ? "always" : v == Visibility::neverUp ? "never" : "risesets";
}

void printPlace(Vec3 v) {
  double ra = std::atan2(v.y, v.x);
  if (ra < 0) ra += 2 * M_PI;
  double r = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  std::printf("%.12f %.12f %.9f\n", ra, std::asin(v.z / r), r);
}

struct NightRequest {
  Site site;
  std::vector<Star> stars;
  Constraints constraints;
  double start = 0, end = 0, fallback = 0, illumination = 0;
};

}  // namespace

int main() {
  std::string line;
  NightRequest request;
  NightSky night;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string command;
    if (!(in >> command)) continue;
    if (command == "night") {
      NightRequest r;
      std::string darkness, maxAirmass, moonDistance;
      int moonDown = 0, nk = 0, nstars = 0;
      in >> r.site.latitude >> r.site.longitude >> r.site.height >> r.start >> r.end >> r.fallback >>
          r.illumination >> darkness >> r.constraints.minAltitude >> maxAirmass >> moonDistance >> moonDown >> nk;
      r.constraints.darkness = darkness == "civil"      ? Darkness::civil
                               : darkness == "nautical" ? Darkness::nautical
                                                        : Darkness::astronomical;
      if (maxAirmass != "-") r.constraints.maxAirmass = std::atof(maxAirmass.c_str());
      if (moonDistance != "-") r.constraints.moonDistance = std::atof(moonDistance.c_str());
      r.constraints.moonDown = moonDown != 0;
      for (int i = 0; i < nk; ++i) {
        double k;
        in >> k;
        r.constraints.k.push_back(k);
      }
      in >> nstars;
      for (int i = 0; i < nstars; ++i) {
        Star s;
        in >> s.ra >> s.dec;
        s.name = "s" + std::to_string(i);
        r.stars.push_back(s);
      }
      request = r;
      night = computeNight(r.site, r.stars, r.constraints, r.start, r.end, r.fallback, r.illumination);
      std::printf("sun %s", stateName(night.sun.state));
      for (auto v : {night.sun.set, night.sun.civilDusk, night.sun.nauticalDusk, night.sun.astronomicalDusk,
                     night.sun.astronomicalDawn, night.sun.nauticalDawn, night.sun.civilDawn, night.sun.rise}) {
        print(v);
      }
      std::printf("\nmoon");
      print(night.moon.rise);
      print(night.moon.set);
      std::printf(" %.6f\nmiddle %.6f %.9f\n", night.moon.illumination, night.middle, night.darknessHours);
      for (std::size_t i = 0; i < night.objects.size(); ++i) {
        const ObjectNight& o = night.objects[i];
        std::printf("object %zu %s", i, stateName(o.state));
        for (auto v : {o.rise, o.transit, o.set, o.riseAzimuth, o.transitAltitude, o.setAzimuth}) print(v);
        std::printf("\n");
        for (const Window& w : o.windows) {
          std::printf("window %zu %.6f %.6f %.6f %.9f", i, w.start, w.end, w.best, w.bestAirmass);
          for (double e : w.bestExtinction) std::printf(" %.9f", e);
          std::printf("\n");
        }
      }
      std::printf("end\n");
    } else if (command == "sample") {
      double t;
      in >> t;
      SkySample s = sampleSky(night, t);
      std::printf("sample %.12f %.9f %.9f\n", s.lst, s.sunAltitude, s.moonAltitude);
      for (std::size_t i = 0; i < s.objects.size(); ++i) {
        const ObjectSample& o = s.objects[i];
        std::printf("osample %zu %.12f %.9f %.9f", i, o.hourAngle, o.altitude, o.azimuth);
        print(o.airmass);
        for (auto x : o.transmissivity) print(x);
        std::printf(" %.9f\n", o.moonDistance);
      }
      std::printf("end\n");
    } else if (command == "apparent") {
      double t, ra, dec;
      in >> t >> ra >> dec;
      double r = ra / 12 * M_PI, d = dec * M_PI / 180;
      printPlace(apparentDirection(dateFrame(t), {std::cos(d) * std::cos(r), std::cos(d) * std::sin(r), std::sin(d)}));
    } else if (command == "sun") {
      double t;
      in >> t;
      printPlace(apparentSun(dateFrame(t)));
    } else if (command == "moon") {
      double t;
      in >> t;
      printPlace(apparentMoon(dateFrame(t)));
    } else if (command == "body") {
      std::string name;
      double t;
      in >> name >> t;
      std::optional<SolarBody> body = findSolarBody(name);
      if (!body) {
        std::printf("unknown\n");
        continue;
      }
      DateFrame frame = dateFrame(t);
      printPlace(apparentBody(frame, *body));
      printPlace(astrometricBody(frame, *body));
      BodyPhysics p = bodyPhysics(frame, *body);
      std::printf("physics");
      print(p.magnitude);
      std::printf(" %.9f %.6f %.9f %.12f %.12f %.9f\n", p.illuminatedFraction, p.diameterArcsec.value_or(0),
                  p.elongationDegrees, p.distanceAu, p.sunDistanceAu, p.phaseAngleDegrees);
    } else if (command == "lst") {
      double t, longitude;
      in >> t >> longitude;
      std::printf("%.15f\n", localApparentSiderealTime(t, longitude * M_PI / 180));
    } else if (command == "orbit") {
      double q = 0, e = 0, dt = 0;
      in >> q >> e >> dt;
      PlanePosition p = orbitPlanePosition(q, e, dt);
      std::printf("%.17g %.17g %.17g\n", p.x, p.y, p.r);
    } else if (command == "orbit_place") {
      Orbit orbit;
      double jd = 0;
      in >> orbit.q >> orbit.e >> orbit.inclination >> orbit.node >> orbit.perihelion >> orbit.perihelionTime >> jd;
      Vec3 v = heliocentricOrbitPosition(orbit, jd);
      std::printf("%.17g %.17g %.17g\n", v.x, v.y, v.z);
    } else if (command == "bench") {
      int n = 0;
      in >> n;
      using Clock = std::chrono::steady_clock;
      volatile double sink = 0;
      auto t0 = Clock::now();
      for (int i = 0; i < n; ++i) {
        NightSky again = computeNight(request.site, request.stars, request.constraints, request.start + i,
                                      request.end + i, request.fallback, request.illumination);
        sink = sink + again.middle;
      }
      auto t1 = Clock::now();
      for (int i = 0; i < n; ++i) sink = sink + moonGeocentric(0.1 + i * 1e-6).longitude;
      auto t2 = Clock::now();
      double night_us = std::chrono::duration<double, std::micro>(t1 - t0).count() / n;
      double moon_us = std::chrono::duration<double, std::micro>(t2 - t1).count() / n;
      std::printf("bench night_us %.3f moon_us %.3f ratio %.1f\n", night_us, moon_us, night_us / moon_us);
    }
    std::fflush(stdout);
  }
  return 0;
}
