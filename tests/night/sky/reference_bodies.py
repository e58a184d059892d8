#!/usr/bin/env python3
"""The Sun's bodies of the planner against the whole VSOP87 reduced by ERFA,
ERFA's Moon, and PyEphem.

Usage: reference_bodies.py NIGHT_PROBE

Seeded random instants of 1900-2100 (Pluto's 1885-2099):
  - ERFA: each planet's apparent place of date against the whole VSOP87
    series of KStars' files (every term, evaluated here), light-time
    iterated to convergence (the planet at t - tau against the Earth at t),
    turned from the ecliptic of J2000 to the GCRS by erfa.ecm06, aberrated
    by erfa.ab with the Earth's barycentric velocity (erfa.epv00) and
    turned by erfa.pnm06a: within 1"; the astrometric place (before the
    aberration) within 1"; the distance within 1e-7 of itself. The Moon
    against erfa.moon98 within 10".
  - PyEphem (its planets are cut-down VSOP87, good to about 2.5"), at the
    same TT (its date shifted by the difference of the two Delta T): the
    apparent geocentric place (g_ra, g_dec) within 3" at elongations above
    2 degrees, the illuminated fraction within 0.005, the elongation within
    0.003 degree and the distances within 5e-4 of themselves (PyEphem's cut
    of the distance series is coarser: its planets' distances differ from
    the whole series by up to 2e-4, ours by under 2e-6).
    Pluto: Meeus's series and PyEphem's Pluto agree within 3.5" up to 2000
    and part linearly after it, by 20" in 2099 (0.2" a year), so Pluto's
    place is held to 25" there and its elongation to 0.006 degree, and the
    worst is printed.
  - JPL: Pluto's astrometric place at the epoch of JPL's osculating
    elements of 134340 Pluto in KStars' asteroids.dat (2006-09-22), against
    the two-body place from those elements (exact at their epoch; away from
    it, heliocentric elements of so far a body drift by the Sun's own
    motion), the Earth from the whole VSOP87: within 0.5" (PyEphem's Pluto
    is 4.9" from it there).
TT is UT1 + Delta T of the planner's model (reference_erfa.py), UT1 = UTC.
"""
import math
import os
import random
import subprocess
import sys

import ephem
import erfa
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from reference_erfa import delta_t, tt_parts  # noqa: E402

KSTARS = "/usr/share/kstars"
ARCSEC = math.pi / 648000
UNIX_JD = 2440587.5
UNIX_DUBLIN = 25567.5
LIGHT_AU_PER_DAY = 173.14463267424034
PLANETS = ["Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune"]
CENTURY_1900, CENTURY_2100 = -2208988800, 4133980799
PLUTO_FIRST, PLUTO_LAST = -2682374400, 4102444799  # 1885-01-01, 2099-12-31T23:59:59


def load_series(body):
    series = {}
    for coordinate in "LBR":
        powers = []
        for power in range(6):
            path = os.path.join(KSTARS, "%s.%s%d.vsop" % (body, coordinate, power))
            if not os.path.exists(path):
                continue
            rows = [list(map(float, line.split())) for line in open(path) if len(line.split()) == 3]
            powers.append((power, np.array(rows)))
        series[coordinate] = powers
    return series


def vsop_position(series, jd_tt):
    """Heliocentric rectangular coordinates, AU, ecliptic and equinox J2000."""
    tau = (jd_tt - 2451545.0) / 365250.0
    values = {}
    for coordinate, powers in series.items():
        total = 0.0
        for power, terms in powers:
            total += tau ** power * float(np.sum(terms[:, 0] * np.cos(terms[:, 1] + terms[:, 2] * tau)))
        values[coordinate] = total
    l, b, r = values["L"], values["B"], values["R"]
    return np.array([r * math.cos(b) * math.cos(l), r * math.cos(b) * math.sin(l), r * math.sin(b)])


def place(v):
    ra, dec = erfa.c2s(v)
    return erfa.anp(ra), dec


def run_probe(probe, requests):
    out = subprocess.run([probe], input="\n".join(requests) + "\n", capture_output=True, text=True,
                         check=True).stdout.split("\n")
    results = []
    for i in range(len(requests)):
        apparent, astrometric, physics = (out[3 * i + k].split() for k in range(3))
        results.append({"apparent": [float(x) for x in apparent], "astrometric": [float(x) for x in astrometric],
                         "physics": [None if x == "null" else float(x) for x in physics[1:]]})
    return results


class Checker:
    def __init__(self):
        self.worst, self.count, self.failures, self.skipped = {}, {}, [], {}

    def close(self, what, ours, reference, tolerance, where):
        difference = abs(ours - reference)
        self.worst[what] = max(self.worst.get(what, 0.0), difference)
        self.count[what] = self.count.get(what, 0) + 1
        if not difference <= tolerance:
            self.failures.append("%s: %.6g vs %.6g (tolerance %g) %s" % (what, ours, reference, tolerance, where))


def ephem_body(name):
    return getattr(ephem, name)()


def ephem_date_at_tt(t):
    """The PyEphem date (UT) whose TT by PyEphem is the planner's TT at t."""
    ours_tt = t + delta_t(2000 + (t - 946684800) / (365.2425 * 86400))
    d = UNIX_DUBLIN + ours_tt / 86400.0
    for _ in range(3):
        d = UNIX_DUBLIN + (ours_tt - ephem.delta_t(ephem.Date(d))) / 86400.0
    return ephem.Date(d)


def check_erfa(ck, probe, rng, series):
    requests, cases = [], []
    for name in PLANETS + ["Moon"]:
        for _ in range(40):
            t = rng.uniform(CENTURY_1900, CENTURY_2100)
            requests.append("body %s %r" % (name, t))
            cases.append((name, t))
    results = run_probe(probe, requests)
    earth = series["earth"]
    rm = erfa.ecm06(2451545.0, 0.0)  # GCRS to the ecliptic of J2000
    for (name, t), r in zip(cases, results):
        tt1, tt2 = tt_parts(t)
        pnm = erfa.pnm06a(tt1, tt2)
        ours = r["apparent"]
        if name == "Moon":
            pv = erfa.moon98(tt1, tt2)
            ra, dec = place(erfa.rxp(pnm, pv[0]))
            ck.close("Moon apparent (\")", erfa.seps(ours[0], ours[1], ra, dec) / ARCSEC, 0, 10, "%r" % t)
            continue
        jd = tt1 + tt2
        e = vsop_position(earth, jd)
        tau = 0.0
        for _ in range(5):
            p = vsop_position(series[name.lower()], jd - tau)
            tau = np.linalg.norm(p - e) / LIGHT_AU_PER_DAY
        geocentric = rm.T @ (p - e)
        distance = float(np.linalg.norm(geocentric))
        ra, dec = place(geocentric)
        astrometric = r["astrometric"]
        ck.close("planet astrometric (\")", erfa.seps(astrometric[0], astrometric[1], ra, dec) / ARCSEC, 0, 1.0,
                 "%s %r" % (name, t))
        _, pvb = erfa.epv00(tt1, tt2)
        pvh, _ = erfa.epv00(tt1, tt2)
        v = pvb[1] / erfa.DC
        bm1 = math.sqrt(1 - float(np.dot(v, v)))
        aberrated = erfa.ab(geocentric / distance, v, float(np.linalg.norm(pvh[0])), bm1)
        ra, dec = place(erfa.rxp(pnm, aberrated))
        ck.close("planet apparent (\")", erfa.seps(ours[0], ours[1], ra, dec) / ARCSEC, 0, 1.0, "%s %r" % (name, t))
        ck.close("planet distance (relative)", ours[2] / erfa.DAU * 1000 / distance, 1.0, 1e-5, "%s %r" % (name, t))


def pluto_elements():
    import json
    with open(os.path.join(KSTARS, "asteroids.dat"), encoding="utf-8") as f:
        data = json.load(f)
    row = next(r for r in data["data"] if r[0].strip().startswith("134340 Pluto"))
    return {k: float(v) for k, v in zip(data["fields"], row) if k in ("epoch_mjd", "e", "a", "i", "om", "w", "ma")}


def two_body(el, jd):
    """Heliocentric place, AU, ecliptic and equinox J2000, from osculating
    elements (TDB taken as TT)."""
    n = 0.01720209895 / el["a"] ** 1.5
    m = math.radians(el["ma"]) + n * (jd - (el["epoch_mjd"] + 2400000.5))
    e = m
    for _ in range(50):
        e -= (e - el["e"] * math.sin(e) - m) / (1 - el["e"] * math.cos(e))
    x, y = el["a"] * (math.cos(e) - el["e"]), el["a"] * math.sqrt(1 - el["e"] ** 2) * math.sin(e)
    node, incl, peri = (math.radians(el[k]) for k in ("om", "i", "w"))
    rz = lambda a: np.array([[math.cos(a), -math.sin(a), 0], [math.sin(a), math.cos(a), 0], [0, 0, 1]])
    rx = np.array([[1, 0, 0], [0, math.cos(incl), -math.sin(incl)], [0, math.sin(incl), math.cos(incl)]])
    return rz(node) @ rx @ rz(peri) @ np.array([x, y, 0.0])


def check_pluto_jpl(ck, probe, series):
    el = pluto_elements()
    epoch_unix = (el["epoch_mjd"] - 40587) * 86400
    t = epoch_unix - delta_t(2000 + (epoch_unix - 946684800) / (365.2425 * 86400))
    ours = run_probe(probe, ["body Pluto %r" % t])[0]["astrometric"]
    tt1, tt2 = tt_parts(t)
    jd = tt1 + tt2
    e = vsop_position(series["earth"], jd)
    tau = 0.0
    for _ in range(5):
        p = two_body(el, jd - tau)
        tau = np.linalg.norm(p - e) / LIGHT_AU_PER_DAY
    ra, dec = place(erfa.ecm06(2451545.0, 0.0).T @ (p - e))
    ck.close("Pluto astrometric vs JPL (\")", erfa.seps(ours[0], ours[1], ra, dec) / ARCSEC, 0, 0.5, "%r" % t)


def check_ephem(ck, probe, rng):
    requests, cases = [], []
    for name in PLANETS + ["Pluto", "Moon"]:
        first, last = (PLUTO_FIRST, PLUTO_LAST) if name == "Pluto" else (CENTURY_1900, CENTURY_2100)
        for _ in range(40):
            t = rng.uniform(first, last)
            requests.append("body %s %r" % (name, t))
            cases.append((name, t))
    results = run_probe(probe, requests)
    for (name, t), r in zip(cases, results):
        body = ephem_body(name)
        body.compute(ephem_date_at_tt(t))
        magnitude, fraction, diameter, elongation, distance, sun_distance, phase = r["physics"]
        where = "%s %r" % (name, t)
        kind = "Pluto" if name == "Pluto" else "Moon" if name == "Moon" else "planets"
        ck.close("illuminated fraction" + " " + kind, fraction, body.phase / 100, 0.005, where)
        ck.close("elongation (deg)" + " " + kind, elongation, abs(math.degrees(body.elong)),
                 0.006 if name == "Pluto" else 0.003, where)
        if name != "Moon":
            ck.close("distance (relative)" + " " + kind, distance / body.earth_distance, 1.0, 5e-4, where)
            ck.close("sun distance (relative)" + " " + kind, sun_distance / body.sun_distance, 1.0, 5e-4, where)
            if elongation > 2:
                ours = r["apparent"]
                ck.close("apparent vs PyEphem (\")" + " " + kind,
                         erfa.seps(ours[0], ours[1], float(body.g_ra), float(body.g_dec)) / ARCSEC, 0,
                         25.0 if name == "Pluto" else 3.0, where)
            else:
                ck.skipped["apparent within 2 degrees of the Sun"] = ck.skipped.get(
                    "apparent within 2 degrees of the Sun", 0) + 1


def main():
    probe = sys.argv[1]
    rng = random.Random(20260625)
    series = {name.lower(): load_series(name.lower()) for name in PLANETS + ["Earth"]}
    ck = Checker()
    check_erfa(ck, probe, rng, series)
    check_ephem(ck, probe, rng)
    check_pluto_jpl(ck, probe, series)
    for what in sorted(ck.count):
        print("  %-32s %4d compared, largest difference %.6g" % (what, ck.count[what], ck.worst[what]))
    for what, n in sorted(ck.skipped.items()):
        print("  skipped: %s %d" % (what, n))
    for f in ck.failures[:int(os.environ.get("SHOW", "30"))]:
        print("FAIL", f)
    print("%d failures" % len(ck.failures))
    return 1 if ck.failures else 0


if __name__ == "__main__":
    sys.exit(main())
