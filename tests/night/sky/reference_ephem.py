#!/usr/bin/env python3
"""The planner's nights against PyEphem.

Usage: reference_ephem.py NIGHT_PROBE

Seeded random nights (sites at latitudes -60..65, dates 2000-2040, three
J2000 stars each, random constraints) and the polar cases (Tromso in June
and December, the South Pole). PyEphem observes with no refraction
(pressure 0), at the site's height, with the planner's horizons: the Sun's
centre at -0:50 and -6, -12, -18 degrees, the Moon's upper limb at -0:34,
the stars' centre at -0:34.

Checked: the Sun's events within 20 s, the Moon's within 60 s, transits
within 10 s, the stars' risings and settings within 20 s, transit altitude
within 0.005 degree, altitudes within 0.003 degree and azimuths within
0.003 degree / cos(altitude), the Moon's illuminated fraction within 0.005,
the Moon distance within 0.01 degree, the hour angle (times cos dec) within
0.2 s, the sidereal time within 0.05 s; each window's boundaries where one of
the constraints (by PyEphem) crosses its limit, its middle where all hold,
its best instant the highest altitude in it, and every instant of the
night where all constraints hold by a margin inside a window. Events whose
body's extreme altitude in the span (by PyEphem) is within 0.3 degree of
the event's horizon are grazing and skipped, and counted.
"""
import math
import random
import subprocess
import sys

import ephem

UNIX_DUBLIN = 25567.5  # ephem.Date('1970/1/1')
SUN_HORIZONS = [("-0:50", -50 / 60), ("-6", -6.0), ("-12", -12.0), ("-18", -18.0)]
DARK = {"civil": -6.0, "nautical": -12.0, "astronomical": -18.0}
MOON_HORIZON = -34 / 60


def edate(t):
    return ephem.Date(UNIX_DUBLIN + t / 86400.0)


def unix(d):
    return (float(d) - UNIX_DUBLIN) * 86400.0


def young(alt):
    c = math.sin(math.radians(alt))
    return ((1.002432 * c * c + 0.148386 * c + 0.0096467)
            / (c ** 3 + 0.149864 * c * c + 0.0102963 * c + 0.000303978))


def observer(site, horizon="0"):
    o = ephem.Observer()
    o.lat, o.lon = math.radians(site[0]), math.radians(site[1])
    o.elevation = site[2]
    o.pressure = 0
    o.horizon = horizon
    return o


def fixed(ra_h, dec):
    b = ephem.FixedBody()
    b._ra = ephem.hours(ra_h / 12 * math.pi)
    b._dec = ephem.degrees(math.radians(dec))
    b._epoch = ephem.J2000
    return b


def event(obs, body, t, forward, rising, use_center):
    obs.date = edate(t)
    try:
        if forward:
            d = obs.next_rising(body, use_center=use_center) if rising else obs.next_setting(body, use_center=use_center)
        else:
            d = obs.previous_rising(body, use_center=use_center) if rising else obs.previous_setting(body, use_center=use_center)
    except (ephem.AlwaysUpError, ephem.NeverUpError):
        return None
    return unix(d)


def altitude(site, body, t, upper_limb=False):
    o = observer(site)
    o.date = edate(t)
    body.compute(o)
    return math.degrees(body.alt) + (math.degrees(body.radius) if upper_limb else 0.0)


def extremes(site, body, start, end, upper_limb=False):
    """The body's altitudes at its culminations in the span and at its ends."""
    o = observer(site)
    values = [altitude(site, body, start, upper_limb), altitude(site, body, end, upper_limb)]
    for which in ("next_transit", "next_antitransit"):
        o.date = edate(start - 3600)
        for _ in range(3):
            try:
                d = getattr(o, which)(body)
            except (ephem.AlwaysUpError, ephem.NeverUpError):
                break
            if unix(d) > end + 3600:
                break
            values.append(altitude(site, body, unix(d), upper_limb))
            o.date = d + 1e-3
    return values


def grazing(values, horizon):
    return any(abs(v - horizon) < 0.3 for v in values)


class Checker:
    def __init__(self):
        self.failures = []
        self.worst = {}
        self.count = {}
        self.skipped = {}

    def close(self, what, ours, reference, tolerance, context):
        self.count[what] = self.count.get(what, 0) + 1
        if ours is None and reference is None:
            return
        if ours is None or reference is None:
            self.failures.append("%s: ours %s, reference %s (%s)" % (what, ours, reference, context))
            return
        error = abs(ours - reference)
        self.worst[what] = max(self.worst.get(what, 0.0), error)
        if error > tolerance:
            self.failures.append("%s: ours %.6f, reference %.6f, off %.6f (%s)" % (what, ours, reference, error, context))

    def skip(self, what):
        self.skipped[what] = self.skipped.get(what, 0) + 1

    def expect(self, condition, message):
        if not condition:
            self.failures.append(message)


def parse_night(lines):
    result = {"objects": [], "windows": {}}
    for line in lines:
        f = line.split()
        values = [None if x == "null" else x for x in f[1:]]
        if f[0] == "sun":
            result["sun_state"] = values[0]
            result["sun"] = [None if v is None else float(v) for v in values[1:]]
        elif f[0] == "moon":
            result["moon"] = [None if v is None else float(v) for v in values]
        elif f[0] == "middle":
            result["middle"], result["darkness"] = float(values[0]), float(values[1])
        elif f[0] == "object":
            result["objects"].append({"state": values[1],
                                      "events": [None if v is None else float(v) for v in values[2:]]})
        elif f[0] == "window":
            result["windows"].setdefault(int(values[0]), []).append([float(v) for v in values[1:]])
    return result


def night_request(night):
    c = night["constraints"]
    stars = " ".join("%r %r" % s for s in night["stars"])
    return "night %r %r %r %r %r %r %r %s %r %s %s %d %d %s %d %s" % (
        night["site"][0], night["site"][1], night["site"][2], night["start"], night["end"],
        night["start"] + 43200, night["start"] + 43200, c["darkness"], c["min_altitude"],
        "-" if c["max_airmass"] is None else repr(c["max_airmass"]),
        "-" if c["moon_distance"] is None else repr(c["moon_distance"]),
        1 if c["moon_down"] else 0, len(c["k"]), " ".join(repr(k) for k in c["k"]), len(night["stars"]), stars)


def run_probe(probe, nights):
    requests = []
    for n in nights:
        requests.append(night_request(n))
        for t in n["samples"]:
            requests.append("sample %r" % t)
    out = subprocess.run([probe], input="\n".join(requests) + "\n", capture_output=True, text=True,
                         check=True, timeout=60).stdout.split("\n")
    blocks, block = [], []
    for line in out:
        if line == "end":
            blocks.append(block)
            block = []
        elif line:
            block.append(line)
    results, i = [], 0
    for n in nights:
        r = parse_night(blocks[i])
        i += 1
        r["samples"] = []
        for _ in n["samples"]:
            r["samples"].append(blocks[i])
            i += 1
        results.append(r)
    return results


def check_sun(ck, n, r):
    site, start, end = n["site"], n["start"], n["end"]
    sun = ephem.Sun()
    values = extremes(site, sun, start, end)
    for index, (horizon, degrees) in enumerate(SUN_HORIZONS):
        obs = observer(site, horizon)
        dusk = event(obs, sun, start, True, False, True)
        dawn = event(obs, sun, end, False, True, True)
        dusk = dusk if dusk is not None and dusk < end else None
        dawn = dawn if dawn is not None and dawn >= start else None
        ours_dusk, ours_dawn = r["sun"][index], r["sun"][7 - index]
        if grazing(values, degrees):
            ck.skip("sun event")
            continue
        ck.close("sun event (s)", ours_dusk, dusk, 20, "%s dusk %s" % (horizon, n["site"]))
        ck.close("sun event (s)", ours_dawn, dawn, 20, "%s dawn %s" % (horizon, n["site"]))
    if not grazing(values, -50 / 60):
        if all(v > -50 / 60 for v in values):
            ck.expect(r["sun_state"] == "always", "sun state %s, always up by PyEphem" % r["sun_state"])
        elif all(v < -50 / 60 for v in values):
            ck.expect(r["sun_state"] == "never", "sun state %s, never up by PyEphem" % r["sun_state"])
        else:
            ck.expect(r["sun_state"] == "risesets", "sun state %s, rises and sets by PyEphem" % r["sun_state"])


def check_moon(ck, n, r):
    site, start, end = n["site"], n["start"], n["end"]
    moon = ephem.Moon()
    values = extremes(site, moon, start, end, upper_limb=True)
    if grazing(values, MOON_HORIZON):
        ck.skip("moon event")
    else:
        obs = observer(site, "-0:34")
        rise = event(obs, moon, start, True, True, False)
        set_ = event(obs, moon, start, True, False, False)
        ck.close("moon event (s)", r["moon"][0], rise if rise is not None and rise < end else None, 60, "rise %s" % (site,))
        ck.close("moon event (s)", r["moon"][1], set_ if set_ is not None and set_ < end else None, 60, "set %s" % (site,))
    o = observer(site)
    o.date = edate(start + 43200)
    ck.close("illumination", r["moon"][2], ephem.Moon(o).moon_phase, 0.005, "%s" % (site,))


def check_star(ck, n, r, index):
    site = n["site"]
    ra_h, dec = n["stars"][index]
    ours = r["objects"][index]
    rise, transit, set_, rise_az, transit_alt, set_az = ours["events"]
    body = fixed(ra_h, dec)
    obs = observer(site, "-0:34")
    obs.date = edate(transit - 1800)
    reference_transit = unix(obs.next_transit(body))
    ck.close("transit (s)", transit, reference_transit, 10, "%s %s" % (site, n["stars"][index]))
    ck.expect(abs(transit - r["middle"]) <= 43082 + 60, "transit %r not the nearest to the middle %r" % (transit, r["middle"]))
    ck.close("transit altitude (deg)", transit_alt, altitude(site, body, reference_transit), 0.005, "%s" % (site,))
    obs.date = edate(reference_transit)
    try:
        lower = unix(obs.next_antitransit(body))
        lower_alt = altitude(site, body, lower)
    except (ephem.AlwaysUpError, ephem.NeverUpError):
        lower_alt = None
    culminations = [transit_alt] + ([] if lower_alt is None else [lower_alt])
    if grazing(culminations, MOON_HORIZON):
        ck.skip("star rising/setting")
        return
    if min(culminations) > MOON_HORIZON:
        ck.expect(ours["state"] == "always", "star state %s, always up by PyEphem" % ours["state"])
    elif max(culminations) < MOON_HORIZON:
        ck.expect(ours["state"] == "never", "star state %s, never up by PyEphem" % ours["state"])
    else:
        ck.expect(ours["state"] == "risesets", "star state %s, rises and sets by PyEphem" % ours["state"])
        ck.close("star rising/setting (s)", rise, event(obs, body, reference_transit, False, True, True), 20, "rise %s" % (site,))
        ck.close("star rising/setting (s)", set_, event(obs, body, reference_transit, True, False, True), 20, "set %s" % (site,))
        for t, az in ((rise, rise_az), (set_, set_az)):
            o = observer(site)
            o.date = edate(t)
            body.compute(o)
            difference = math.remainder(az - math.degrees(body.az), 360) * math.cos(body.alt)
            ck.close("azimuth x cos(alt) (deg)", difference, 0.0, 0.003, "rise/set azimuth %s" % (site,))


def reference_sky(site, ra_h, dec, t):
    o = observer(site)
    o.date = edate(t)
    body, sun, moon = fixed(ra_h, dec), ephem.Sun(), ephem.Moon()
    body.compute(o)
    sun.compute(o)
    moon.compute(o)
    return {"alt": math.degrees(body.alt), "az": math.degrees(body.az),
            "sun": math.degrees(sun.alt), "moon": math.degrees(moon.alt),
            "moon_limb": math.degrees(moon.alt + moon.radius),
            "moon_distance": math.degrees(ephem.separation((body.ra, body.dec), (moon.ra, moon.dec))),
            "lst": float(o.sidereal_time()), "ra": float(body.ra)}


def check_samples(ck, n, r):
    site = n["site"]
    for t, block in zip(n["samples"], r["samples"]):
        head = block[0].split()
        lst, sun_alt, moon_alt = float(head[1]), float(head[2]), float(head[3])
        for index, (ra_h, dec) in enumerate(n["stars"]):
            f = block[1 + index].split()
            hour_angle, alt, az = float(f[2]), float(f[3]), float(f[4])
            k = n["constraints"]["k"]
            airmass = None if f[5] == "null" else float(f[5])
            trans = [None if x == "null" else float(x) for x in f[6:6 + len(k)]]
            moon_distance = float(f[6 + len(k)])
            ref = reference_sky(site, ra_h, dec, t)
            if index == 0:
                ck.close("sun altitude (deg)", sun_alt, ref["sun"], 0.003, "%s %r" % (site, t))
                ck.close("moon altitude (deg)", moon_alt, ref["moon"], 0.003, "%s %r" % (site, t))
                ck.close("lst (s)", lst * 3600, math.degrees(ref["lst"]) / 15 * 3600, 0.05, "%s %r" % (site, t))
            ck.close("star altitude (deg)", alt, ref["alt"], 0.003, "%s %r" % (site, t))
            difference = math.remainder(az - ref["az"], 360) * math.cos(math.radians(ref["alt"]))
            ck.close("azimuth x cos(alt) (deg)", difference, 0.0, 0.003, "%s %r" % (site, t))
            ha = math.degrees(math.remainder(ref["lst"] - ref["ra"], 2 * math.pi)) / 15
            ck.close("hour angle x cos(dec) (s)", math.remainder(hour_angle - ha, 24) * 3600 * math.cos(math.radians(dec)),
                     0.0, 0.2, "%s %r" % (site, t))
            ck.close("moon distance (deg)", moon_distance, ref["moon_distance"], 0.01, "%s %r" % (site, t))
            if abs(alt) > 0.01:
                expected = young(alt) if alt >= 0 else None
                ck.close("air mass (relative)", airmass, expected, 1e-5 * (expected or 1), "%r" % alt)
                for kk, x in zip(k, trans):
                    ck.close("transmissivity", x, None if expected is None else 10 ** (-0.4 * kk * (expected - 1)),
                             1e-5, "%r" % alt)


def constraint_values(n, index, t):
    """Each constraint's margin by PyEphem (non-negative when it holds)."""
    c = n["constraints"]
    ra_h, dec = n["stars"][index]
    ref = reference_sky(n["site"], ra_h, dec, t)
    lowest = max(0.0, c["min_altitude"])
    if c["max_airmass"] is not None:
        lowest = max(lowest, c["airmass_altitude"])
    margins = {"altitude": ref["alt"] - lowest, "dark": DARK[c["darkness"]] - ref["sun"]}
    if c["moon_distance"] is not None:
        margins["moon distance"] = ref["moon_distance"] - c["moon_distance"]
    if c["moon_down"]:
        margins["moon down"] = MOON_HORIZON - ref["moon_limb"]
    return margins, ref


def check_windows(ck, n, r, index):
    windows = r["windows"].get(index, [])
    slack = {"altitude": 0.01, "dark": 0.01, "moon distance": 0.02, "moon down": 0.02}
    for start, end, best, best_airmass, *extinction in windows:
        ck.count["windows"] = ck.count.get("windows", 0) + 1
        middle, _ = constraint_values(n, index, 0.5 * (start + end))
        ck.expect(all(v > -slack[k] for k, v in middle.items()),
                  "window %r..%r: a constraint fails inside %s" % (start, end, middle))
        for edge, outside in ((start, -1), (end, 1)):
            if edge in (n["start"], n["end"]):
                continue
            before, _ = constraint_values(n, index, edge - 30)
            after, _ = constraint_values(n, index, edge + 30)
            ck.expect(any((before[k] >= -slack[k]) != (after[k] >= -slack[k]) or abs(before[k]) < slack[k]
                          or abs(after[k]) < slack[k] for k in before),
                      "window boundary %r: no constraint reaches its limit there" % edge)
        # Best: the highest altitude of the window.
        _, at_best = constraint_values(n, index, best)
        highest = max(constraint_values(n, index, start + (end - start) * i / 12)[1]["alt"] for i in range(13))
        ck.expect(start <= best <= end and at_best["alt"] >= highest - 0.003,
                  "window best %r at %.4f, %.4f reached in it" % (best, at_best["alt"], highest))
        ck.close("air mass (relative)", best_airmass / young(at_best["alt"]), 1.0, 2e-4, "best")
        for kk, e in zip(n["constraints"]["k"], extinction):
            ck.close("extinction (mag)", e, kk * (best_airmass - 1), 1e-6, "best")
    # Completeness: every instant where all hold by a margin is in a window.
    margin = {"altitude": 0.05, "dark": 0.05, "moon distance": 0.1, "moon down": 0.1}
    t = n["start"] + 600
    while t < n["end"]:
        values, _ = constraint_values(n, index, t)
        if all(v > margin[k] for k, v in values.items()):
            ck.expect(any(s <= t <= e for s, e, *_ in windows), "instant %r of %s: all hold, no window" % (t, n["site"]))
        t += 1800


def altitude_for_airmass(x):
    low, high = 0.0, 90.0
    for _ in range(60):
        mid = 0.5 * (low + high)
        low, high = (mid, high) if young(mid) > x else (low, mid)
    return high


def random_night(rng):
    lat = rng.uniform(-60, 65)
    lon = rng.uniform(-180, 180)
    day = rng.randrange(10957, 25567)  # 2000-01-01 .. 2039-12-31
    start = day * 86400 + 43200 - round(lon / 15 * 3600)
    max_airmass = rng.choice([None, rng.uniform(1.3, 3.0)])
    constraints = {
        "darkness": rng.choice(["civil", "nautical", "astronomical"]),
        "min_altitude": rng.choice([0.0, rng.uniform(5, 40)]),
        "max_airmass": max_airmass,
        "airmass_altitude": None if max_airmass is None else altitude_for_airmass(max_airmass),
        "moon_distance": rng.choice([None, rng.uniform(5, 60)]),
        "moon_down": rng.random() < 0.3,
        "k": [0.12, 0.25],
    }
    stars = [(rng.uniform(0, 24), math.degrees(math.asin(rng.uniform(-1, 1)))) for _ in range(3)]
    return {"site": (lat, lon, rng.uniform(0, 3000)), "start": start, "end": start + 86400,
            "stars": stars, "constraints": constraints,
            "samples": [start + rng.uniform(0, 86400) for _ in range(2)]}


def polar_night(site, day, stars):
    lon = site[1]
    start = day * 86400 + 43200 - round(lon / 15 * 3600)
    return {"site": site, "start": start, "end": start + 86400, "stars": stars,
            "constraints": {"darkness": "astronomical", "min_altitude": 0.0, "max_airmass": None,
                            "airmass_altitude": None, "moon_distance": None, "moon_down": False, "k": [0.2]},
            "samples": [start + 21600]}


def main():
    probe = sys.argv[1]
    rng = random.Random(20260614)
    nights = [random_night(rng) for _ in range(200)]
    tromso, pole = (69.65, 18.96, 0.0), (-90.0, 0.0, 2835.0)
    polar = [polar_night(tromso, 19895, [(5.6, 60.0)]),    # 2024-06-21
             polar_night(tromso, 20078, [(5.6, 60.0)]),    # 2024-12-21
             polar_night(pole, 19895, [(5.6, -60.0), (5.6, 30.0)]),
             polar_night(pole, 20078, [(5.6, -60.0)])]
    results = run_probe(probe, nights + polar)
    ck = Checker()
    for n, r in zip(nights + polar, results):
        check_sun(ck, n, r)
        check_moon(ck, n, r)
        for index in range(len(n["stars"])):
            check_star(ck, n, r, index)
            check_windows(ck, n, r, index)
        check_samples(ck, n, r)
    # The polar cases' states and nulls.
    june, december, pole_june, pole_december = results[-4:]
    ck.expect(june["sun_state"] == "always" and all(v is None for v in june["sun"]), "Tromso June: %s" % june["sun"])
    ck.expect(june["darkness"] == 0 and not june["windows"], "Tromso June: darkness %r" % june["darkness"])
    ck.expect(december["sun_state"] == "never" and december["sun"][0] is None and december["sun"][7] is None,
              "Tromso December: %s %s" % (december["sun_state"], december["sun"]))
    ck.expect(december["objects"][0]["state"] == "always", "Tromso December: dec 60 not always up")
    ck.expect(pole_june["sun_state"] == "never" and abs(pole_june["darkness"] - 24) < 1e-9,
              "South Pole June: %s darkness %r" % (pole_june["sun_state"], pole_june["darkness"]))
    ck.expect([w[:2] for w in pole_june["windows"].get(0, [])] == [[polar[2]["start"], polar[2]["end"]]],
              "South Pole June: windows %s" % pole_june["windows"])
    ck.expect(pole_june["objects"][1]["state"] == "never" and not pole_june["windows"].get(1),
              "South Pole June: dec +30 %s" % pole_june["objects"][1])
    ck.expect(pole_december["sun_state"] == "always" and pole_december["darkness"] == 0,
              "South Pole December: %s" % pole_december["sun_state"])

    print("%d nights (%d polar), %d stars" % (len(nights) + len(polar), len(polar),
                                              sum(len(n["stars"]) for n in nights + polar)))
    for what in sorted(ck.count):
        print("  %-28s %5d compared, largest difference %s" % (what, ck.count[what],
              "%.6f" % ck.worst[what] if what in ck.worst else "-"))
    for what in sorted(ck.skipped):
        print("  skipped as grazing: %s %d" % (what, ck.skipped[what]))
    for f in ck.failures[:30]:
        print("FAIL", f)
    print("%d failures" % len(ck.failures))
    return 1 if ck.failures else 0


if __name__ == "__main__":
    sys.exit(main())
