#!/usr/bin/env python3
"""The night of a planet and of the Moon as a target against PyEphem.

Seeded random sites (latitudes -60..65) and nights (1900 to 2100), one
planet and the Moon each, in UT. PyEphem observes with no refraction
(pressure 0), at the site's height: a planet's centre at -0:34, the Moon's
upper limb at -0:34.

Checked: the transit is PyEphem's upper transit nearest the middle of the
night (place_at) within 10 s, the rising PyEphem's rising before it and the
setting its setting after it within 20 s (events within 0.3 degree of
grazing skipped and counted); at random rows the altitude and azimuth
within 0.003 degree (azimuth times cos altitude), PyEphem's place taken at
the planner's TT (its date shifted by the difference of the two Delta T)
and turned by its sidereal time at the row's UT (not Pluto's: PyEphem's
Pluto and Meeus's series part by 2" in 1990 and 19" in 2096, more than
the tolerance; its events are checked). The windows of a planet
under random constraints against a brute-force scan of PyEphem's
altitudes (the Sun's and the planet's, and the Moon distance) every
minute: every instant inside a window where all constraints hold, every
instant outside where one fails, but for instants whose constraint is
within a small margin of its limit; each best instant the highest of its
window's scan. The Moon as a target under --moon-distance and --moon-down
has no window. Pluto beyond its series' range is refused.

Usage: moving_bodies_test.py PATH_TO_QUELMARIS_NIGHT
"""
import datetime as dt
import json
import math
import random
import subprocess
import sys

import ephem

PROGRAM = sys.argv[1]
PLANETS = ["Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto"]
UNIX_DUBLIN = 25567.5  # ephem.Date('1970/1/1')
HORIZON = -34 / 60
NIGHTS = 40

failures, worst, skipped, counts = [], {}, {}, {}


def close(what, ours, reference, tolerance, context):
    if ours is None or reference is None:
        if (ours is None) != (reference is None):
            failures.append(f"{what}: ours {ours}, PyEphem {reference} ({context})")
        return
    error = abs(ours - reference)
    counts[what] = counts.get(what, 0) + 1
    worst[what] = max(worst.get(what, 0.0), error)
    if error > tolerance:
        failures.append(f"{what}: ours {ours:.6f}, PyEphem {reference:.6f}, off {error:.6f} ({context})")


def edate(t):
    return ephem.Date(UNIX_DUBLIN + t / 86400.0)


def unix(d):
    return (float(d) - UNIX_DUBLIN) * 86400.0


def instant(text):
    return dt.datetime.fromisoformat(text.replace("Z", "+00:00")).timestamp() if text else None


def espenak_meeus(y):
    """Delta T of the planner's model (Espenak & Meeus 2006), 1900-2150."""
    if y < 1920:
        t = y - 1900
        return -2.79 + 1.494119 * t - 0.0598939 * t ** 2 + 0.0061966 * t ** 3 - 0.000197 * t ** 4
    if y < 1941:
        t = y - 1920
        return 21.20 + 0.84493 * t - 0.076100 * t ** 2 + 0.0020936 * t ** 3
    if y < 1961:
        t = y - 1950
        return 29.07 + 0.407 * t - t ** 2 / 233 + t ** 3 / 2547
    if y < 1986:
        t = y - 1975
        return 45.45 + 1.067 * t - t ** 2 / 260 - t ** 3 / 718
    if y < 2005:
        t = y - 2000
        return (63.86 + 0.3345 * t - 0.060374 * t ** 2 + 0.0017275 * t ** 3 + 0.000651814 * t ** 4
                + 0.00002373599 * t ** 5)
    if y < 2050:
        t = y - 2000
        return 62.92 + 0.32217 * t + 0.005589 * t ** 2
    return -20 + 32 * ((y - 1820) / 100) ** 2 - 0.5628 * (2150 - y)


def observer(site, t, horizon=0.0):
    o = ephem.Observer()
    o.lat, o.lon = math.radians(site[0]), math.radians(site[1])
    o.elevation = site[2]
    o.pressure = 0
    o.horizon = math.radians(horizon)
    o.date = edate(t)
    return o


def body_of(name):
    return getattr(ephem, name)()


def altitude(site, name, t, upper_limb=False):
    b = body_of(name)
    b.compute(observer(site, t))
    return math.degrees(b.alt) + (math.degrees(b.radius) if upper_limb else 0.0)


def horizontal_at_same_tt(site, name, t):
    """PyEphem's topocentric apparent place at the planner's TT, turned by
    PyEphem's apparent sidereal time at the row's UT."""
    decimal = 2000 + (t - 946684800) / (365.2425 * 86400)
    shift = espenak_meeus(decimal) - ephem.delta_t(edate(t))
    b = body_of(name)
    b.compute(observer(site, t + shift))
    lst = float(observer(site, t).sidereal_time())
    h = lst - float(b.ra)
    lat, dec = math.radians(site[0]), float(b.dec)
    alt = math.asin(math.sin(lat) * math.sin(dec) + math.cos(lat) * math.cos(dec) * math.cos(h))
    az = math.atan2(-math.cos(dec) * math.sin(h),
                    math.sin(dec) * math.cos(lat) - math.cos(dec) * math.sin(lat) * math.cos(h))
    return math.degrees(alt), math.degrees(az) % 360


def run(args):
    return subprocess.run([PROGRAM, *args], capture_output=True, text=True)


def night(site, date, objects, extra=()):
    args = ["--site", ",".join(str(v) for v in site), "--zone", "UTC", "--date", date, "--format", "json",
            "--step", "30", *extra]
    for o in objects:
        args += ["--object", o]
    result = run(args)
    if result.returncode != 0:
        failures.append(f"{args}: status {result.returncode}: {result.stderr.strip()}")
        return None
    return json.loads(result.stdout)


def reference_transit(site, name, middle):
    o = observer(site, middle)
    b = body_of(name)
    candidates = [unix(o.next_transit(b))]
    o.date = edate(middle)
    candidates.append(unix(o.previous_transit(b)))
    return min(candidates, key=lambda t: abs(t - middle))


def reference_event(site, name, start, rising):
    moon = name == "Moon"
    o = observer(site, start, HORIZON)
    b = body_of(name)
    try:
        d = o.previous_rising(b, use_center=not moon) if rising else o.next_setting(b, use_center=not moon)
    except (ephem.AlwaysUpError, ephem.NeverUpError):
        return None
    return unix(d)


def check_events(site, name, entry, context):
    middle = instant(entry["place_at"])
    transit = reference_transit(site, name, middle)
    close("transit (s)", instant(entry["transit"]), transit, 10, context)
    upper = name == "Moon"
    # The altitudes that decide whether the body rises and sets: grazing
    # passes are skipped.
    around = [altitude(site, name, transit, upper)]
    o = observer(site, transit)
    b = body_of(name)
    around.append(altitude(site, name, unix(o.previous_antitransit(b)), upper))
    o.date = edate(transit)
    around.append(altitude(site, name, unix(o.next_antitransit(b)), upper))
    if any(abs(a - HORIZON) < 0.3 for a in around):
        skipped["grazing events"] = skipped.get("grazing events", 0) + 1
        return
    state = ("never up" if around[0] < HORIZON else
             "always up" if min(around[1:]) > HORIZON else "rises and sets")
    if entry["state"] != state:
        failures.append(f"state: ours {entry['state']}, PyEphem {state} ({context})")
        return
    if around[1] < HORIZON < around[0]:
        close("rise (s)", instant(entry["rise"]), reference_event(site, name, transit, True), 20, context)
    if around[2] < HORIZON < around[0]:
        close("set (s)", instant(entry["set"]), reference_event(site, name, transit, False), 20, context)


def check_rows(site, doc, names, rng, context):
    rows = doc["rows"]
    for row in rng.sample(rows, min(4, len(rows))):
        t = instant(row["utc"])
        for name, got in zip(names, row["objects"]):
            if name == "Pluto":
                continue
            alt, az = horizontal_at_same_tt(site, name, t)
            close("altitude (deg)", got["altitude"], alt, 0.003, f"{name} {row['utc']} {context}")
            daz = (got["azimuth"] - az + 180) % 360 - 180
            close("azimuth (deg) x cos alt", daz * math.cos(math.radians(alt)), 0.0, 0.003,
                  f"{name} {row['utc']} {context}")


def scan_windows(site, name, doc, min_altitude, moon_distance):
    """The scan's verdict every minute of the night: True where every
    constraint holds, False where one fails, None within the margins."""
    start = instant(doc["sun"]["set"]) if doc["sun"]["set"] else instant(doc["rows"][0]["utc"])
    end = instant(doc["sun"]["rise"]) if doc["sun"]["rise"] else instant(doc["rows"][-1]["utc"])
    verdicts = []
    sun, planet, moon = ephem.Sun(), body_of(name), ephem.Moon()
    t = start
    while t <= end:
        o = observer(site, t)
        sun.compute(o)
        planet.compute(o)
        values = [(-18 - math.degrees(sun.alt), 0.01), (math.degrees(planet.alt) - min_altitude, 0.01)]
        if moon_distance is not None:
            moon.compute(o)
            values.append((math.degrees(ephem.separation(planet, moon)) - moon_distance, 0.02))
        if any(abs(v) < margin for v, margin in values):
            verdict = None
        else:
            verdict = all(v > 0 for v, _ in values)
        verdicts.append((t, verdict, math.degrees(planet.alt)))
        t += 60
    return verdicts


def check_windows(site, name, doc, entry, min_altitude, moon_distance, context):
    windows = [(instant(w["start"]), instant(w["end"]), instant(w["best"])) for w in entry["windows"]]
    for t, verdict, _ in scan_windows(site, name, doc, min_altitude, moon_distance):
        inside = any(a <= t <= b for a, b, _ in windows)
        # Within two seconds of a window's end the scan and the root agree
        # to the root's tolerance only.
        near = any(abs(t - a) < 2 or abs(t - b) < 2 for a, b, _ in windows)
        if verdict is not None and not near:
            counts["scan instants"] = counts.get("scan instants", 0) + 1
            counts["scan instants in windows"] = counts.get("scan instants in windows", 0) + inside
        if verdict is not None and not near and inside != verdict:
            failures.append(f"window: at {t} the scan says {verdict}, the windows {entry['windows']} ({context})")
            break
    scan = scan_windows(site, name, doc, min_altitude, moon_distance)
    for a, b, best in windows:
        highest = max((alt for t, _, alt in scan if a <= t <= b), default=None)
        if highest is not None:
            reached = altitude(site, name, best)
            if reached < highest - 0.003:
                failures.append(f"best: {reached:.4f} at {best}, the scan reaches {highest:.4f} ({context})")


def main():
    rng = random.Random(25)
    for n in range(NIGHTS):
        site = (round(rng.uniform(-60, 65), 4), round(rng.uniform(-180, 180), 4), round(rng.uniform(0, 3000)))
        day = dt.date(1900, 1, 1) + dt.timedelta(days=rng.randrange(0, 73049))
        planet = rng.choice(PLANETS if 1890 <= day.year <= 2098 else PLANETS[:-1])
        min_altitude = rng.choice([0, 10, 25])
        moon_distance = rng.choice([None, 30])
        extra = ["--min-altitude", str(min_altitude)]
        if moon_distance is not None:
            extra += ["--moon-distance", str(moon_distance)]
        doc = night(site, day.isoformat(), [planet, "Moon"], extra)
        if doc is None:
            continue
        context = f"{site} {day}"
        for name, entry in zip([planet, "Moon"], doc["objects"]):
            check_events(site, name, entry, f"{name} {context}")
        check_rows(site, doc, [planet, "Moon"], rng, context)
        check_windows(site, planet, doc, doc["objects"][0], min_altitude, moon_distance, f"{planet} {context}")

    # The Moon as a target is at no distance from itself and never up while
    # it is down: no window under either constraint, one under neither.
    for extra, windows in [([], True), (["--moon-distance", "1"], False), (["--moon-down"], False)]:
        doc = night((40.0, -80.0, 0), "2024-03-17", ["Moon"], extra)
        if doc is not None and bool(doc["objects"][0]["windows"]) != windows:
            failures.append(f"the Moon as a target with {extra}: windows {doc['objects'][0]['windows']}")

    # Pluto beyond its series: one line, status 2, nothing written; within
    # it, planned.
    for date, refused in [("2100-06-01", True), ("2099-12-31", True), ("2099-06-01", False),
                          ("1900-01-01", False)]:
        result = run(["--site", "40,-80", "--zone", "UTC", "--date", date, "--object", "Pluto"])
        if refused:
            ok = (result.returncode == 2 and result.stdout == "" and result.stderr.count("\n") == 1
                  and "1885 to 2099" in result.stderr)
        else:
            ok = result.returncode == 0
        if not ok:
            failures.append(f"Pluto on {date}: status {result.returncode}, {result.stderr.strip()!r}")

    for what, error in sorted(worst.items()):
        print(f"worst {what}: {error:.4f} of {counts[what]}")
    print(f"scan instants compared: {counts.get('scan instants', 0)}, in windows: "
          f"{counts.get('scan instants in windows', 0)}")
    for what, count in sorted(skipped.items()):
        print(f"skipped {what}: {count}")
    for f in failures:
        print(f)
    print(f"{NIGHTS} nights, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
