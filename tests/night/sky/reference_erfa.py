#!/usr/bin/env python3
"""The planner's apparent places and sidereal time against ERFA.

Usage: reference_erfa.py NIGHT_PROBE

Seeded random instants of 1900-2100 (and a denser set in 2000-2040):
  - stars' apparent places of date (erfa.atci13, right ascension from the
    equinox: CIRS ra minus the equation of the origins) within 1";
  - the apparent geocentric Sun (erfa.epv00, erfa.ab, erfa.pnm06a) within
    1";
  - the apparent geocentric Moon against erfa.moon98 (geometric GCRS, turned
    by erfa.pnm06a) within 10";
  - local apparent sidereal time (erfa.gst06a) within 0.01 s.
UT1 is taken as UTC and TT as UT1 + Delta T of the planner's model (Espenak &
Meeus 2006, the same polynomials, checked against observed values in the
unit tests): a different Delta T moves the Moon by 0.5" a second.
"""
import math
import random
import subprocess
import sys

import erfa

ARCSEC = math.pi / 648000
UNIX_JD = 2440587.5


def separation(ra1, dec1, ra2, dec2):
    return erfa.seps(ra1, dec1, ra2, dec2)


def delta_t(y):
    # Espenak & Meeus (2006), "Polynomial expressions for Delta T", 1900-2150.
    if y < 1920:
        t = y - 1900
        return -2.79 + 1.494119 * t - 0.0598939 * t**2 + 0.0061966 * t**3 - 0.000197 * t**4
    if y < 1941:
        t = y - 1920
        return 21.20 + 0.84493 * t - 0.076100 * t**2 + 0.0020936 * t**3
    if y < 1961:
        t = y - 1950
        return 29.07 + 0.407 * t - t**2 / 233 + t**3 / 2547
    if y < 1986:
        t = y - 1975
        return 45.45 + 1.067 * t - t**2 / 260 - t**3 / 718
    if y < 2005:
        t = y - 2000
        return (63.86 + 0.3345 * t - 0.060374 * t**2 + 0.0017275 * t**3 + 0.000651814 * t**4
                + 0.00002373599 * t**5)
    if y < 2050:
        t = y - 2000
        return 62.92 + 0.32217 * t + 0.005589 * t**2
    return -20 + 32 * ((y - 1820) / 100) ** 2 - 0.5628 * (2150 - y)


def tt_parts(t):
    year = 2000 + (t - 946684800) / (365.2425 * 86400)
    return UNIX_JD, (t + delta_t(year)) / 86400.0


def ut_parts(t):
    return UNIX_JD, t / 86400.0


def apparent_from_vector(r, p):
    v = erfa.rxp(r, p)
    ra, dec = erfa.c2s(v)
    return erfa.anp(ra), dec


def main():
    probe = sys.argv[1]
    rng = random.Random(20260613)
    requests, checks = [], []
    span = [(-2208988800, 4133980799)] * 60 + [(946684800, 2208988800)] * 140  # 1900-2100, 2000-2040
    for start, end in span:
        t = rng.uniform(start, end)
        ra_h, dec = rng.uniform(0, 24), math.degrees(math.asin(rng.uniform(-1, 1)))
        lon = rng.uniform(-180, 180)
        requests += ["apparent %r %r %r" % (t, ra_h, dec), "sun %r" % t, "moon %r" % t, "lst %r %r" % (t, lon)]
        checks.append((t, ra_h, dec, lon))
    out = subprocess.run([probe], input="\n".join(requests) + "\n", capture_output=True, text=True,
                         check=True).stdout.split("\n")
    worst = {"star": 0.0, "sun": 0.0, "moon": 0.0, "lst": 0.0}
    failures = []
    for i, (t, ra_h, dec, lon) in enumerate(checks):
        star, sun, moon, lst = (out[4 * i + k].split() for k in range(4))
        tt1, tt2 = tt_parts(t)
        ut1, ut2 = ut_parts(t)
        # Star.
        ri, di, eo = erfa.atci13(ra_h / 12 * math.pi, math.radians(dec), 0, 0, 0, 0, tt1, tt2)
        error = separation(float(star[0]), float(star[1]), erfa.anp(ri - eo), di) / ARCSEC
        worst["star"] = max(worst["star"], error)
        if error > 1.0:
            failures.append("star at %r %r %r: %.3f\"" % (t, ra_h, dec, error))
        # Sun: the Earth's heliocentric place reversed, aberration, then
        # precession-nutation.
        pvh, pvb = erfa.epv00(tt1, tt2)
        distance = math.sqrt(sum(x * x for x in pvh[0]))
        direction = [-x / distance for x in pvh[0]]
        v = [x / erfa.DC for x in pvb[1]]
        bm1 = math.sqrt(1 - sum(x * x for x in v))
        proper = erfa.ab(direction, v, distance, bm1)
        ra, de = apparent_from_vector(erfa.pnm06a(tt1, tt2), proper)
        error = separation(float(sun[0]), float(sun[1]), ra, de) / ARCSEC
        worst["sun"] = max(worst["sun"], error)
        if error > 1.0 or abs(float(sun[2]) - distance) > 2e-5:
            failures.append("sun at %r: %.3f\", distance %s vs %.9f" % (t, error, sun[2], distance))
        # Moon.
        pv = erfa.moon98(tt1, tt2)
        ra, de = apparent_from_vector(erfa.pnm06a(tt1, tt2), pv[0])
        error = separation(float(moon[0]), float(moon[1]), ra, de) / ARCSEC
        moon_km = math.sqrt(sum(x * x for x in pv[0])) * erfa.DAU / 1000
        worst["moon"] = max(worst["moon"], error)
        if error > 10.0 or abs(float(moon[2]) - moon_km) > 20:
            failures.append("moon at %r: %.3f\", distance %s vs %.3f" % (t, error, moon[2], moon_km))
        # Sidereal time.
        gst = erfa.anp(erfa.gst06a(ut1, ut2, tt1, tt2) + math.radians(lon))
        error = abs(math.remainder(float(lst[0]) - gst, 2 * math.pi)) / (2 * math.pi) * 86400
        worst["lst"] = max(worst["lst"], error)
        if error > 0.01:
            failures.append("lst at %r %r: %.4f s" % (t, lon, error))
    print("%d instants: largest differences star %.3f\", sun %.3f\", moon %.3f\", lst %.5f s"
          % (len(checks), worst["star"], worst["sun"], worst["moon"], worst["lst"]))
    for f in failures[:20]:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
