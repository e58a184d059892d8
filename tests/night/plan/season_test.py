"""A season (--from/--to) night by night against the one-night runs of
its dates: for a table of sites and seasons (clock changes in both
hemispheres, a leap day, polar summer and winter in the north and the
south, zones by the date line and the dates they skipped), with a star,
a deep-sky object and a planet, with and without --moon-down and
--max-airmass, each night of the season's JSON must hold the one-night
JSON's darkness, Sun state, clock change, Moon and windows to the
letter. The season's dates are every date from --from to --to but those
the zone skipped.

What the one-night run does not hold is checked against PyEphem (pressure
0: no refraction, as the planner): the Moon's hours up in the darkness
(its upper limb above -34', within the darkness of the one-night run's
dusk and dawn) within a minute, and the Moon's distance at each window's
best time within 0.02 degrees. A night's window hours are the sum of its
windows.

Then the refusals of a season's options: one line on standard error
naming the option, status 2, nothing on standard output.

QUELMARIS_QUICK=1 samples fewer nights of the year-long season.

Usage: season_test.py PATH_TO_QUELMARIS_NIGHT
"""
import datetime as dt
import json
import math
import os
import random
import subprocess
import sys

import ephem

PROGRAM = sys.argv[1]
QUICK = bool(os.environ.get("QUELMARIS_QUICK"))
MOON_SLACK = 60  # seconds
DISTANCE_SLACK = 0.02  # degrees

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(args):
    return subprocess.run([PROGRAM, *args], capture_output=True, text=True, timeout=120)


BERLIN = ["--site", "52.52,13.405", "--zone", "Europe/Berlin"]
SYDNEY = ["--site", "-33.87,151.21", "--zone", "Australia/Sydney"]
TOKYO = ["--site", "35.68,139.69,40", "--zone", "Asia/Tokyo"]
TROMSO = ["--site", "69.65,18.96", "--zone", "Europe/Oslo"]
MCMURDO = ["--site", "-77.85,166.67", "--zone", "Antarctica/McMurdo"]
KIRITIMATI = ["--site", "1.87,-157.43", "--zone", "Pacific/Kiritimati"]
APIA = ["--site", "-13.83,-171.76", "--zone", "Pacific/Apia"]
NORTH = ["--object", "Vega", "--object", "M 31", "--object", "Jupiter"]
SOUTH = ["--object", "Sirius", "--object", "M 42", "--object", "Saturn"]

# (what, site and objects and constraints, first evening, last evening,
# dates the zone skipped, how many nights to compare: None for all)
SEASONS = [
    ("Berlin, spring clock change", BERLIN + NORTH, "2026-03-26", "2026-04-01", [], None),
    ("Berlin, autumn clock change, Moon down", BERLIN + NORTH + ["--moon-down"], "2026-10-22", "2026-10-28",
     [], None),
    ("Sydney, clocks back", SYDNEY + SOUTH + ["--max-airmass", "2"], "2026-04-02", "2026-04-08", [], None),
    ("Sydney, clocks forward, nautical", SYDNEY + SOUTH + ["--dark", "nautical", "--moon-down"],
     "2026-10-01", "2026-10-07", [], None),
    ("Tokyo, leap day", TOKYO + NORTH + ["--object", "Mars", "--max-airmass", "1.5"], "2028-02-26", "2028-03-02",
     [], None),
    ("Tromso, darkness ending", TROMSO + NORTH + ["--object", "Capella"], "2026-04-08", "2026-04-16", [], None),
    ("Tromso, midnight Sun", TROMSO + NORTH + ["--dark", "civil"], "2026-06-17", "2026-06-22", [], None),
    ("Tromso, polar night, Moon down", TROMSO + NORTH + ["--moon-down"], "2026-12-17", "2026-12-23", [], None),
    ("McMurdo, polar night", MCMURDO + SOUTH + ["--object", "Canopus"], "2026-06-17", "2026-06-23", [], None),
    ("McMurdo, midnight Sun", MCMURDO + SOUTH + ["--dark", "nautical"], "2026-12-17", "2026-12-21", [], None),
    ("Kiritimati", KIRITIMATI + NORTH + SOUTH[2:4], "2026-01-01", "2026-01-04", [], None),
    ("Kiritimati, across the skipped 1994-12-31", KIRITIMATI + SOUTH, "1994-12-29", "1995-01-02",
     ["1994-12-31"], None),
    ("Apia, across the skipped 2011-12-30", APIA + SOUTH + ["--moon-down"], "2011-12-27", "2012-01-02",
     ["2011-12-30"], None),
    ("Berlin, a year", BERLIN + NORTH + ["--max-airmass", "3"], "2026-01-01", "2026-12-31", [], 6 if QUICK else 30),
]


def seconds(text):
    return dt.datetime.fromisoformat(text).timestamp()


def observer_of(args):
    site = args[args.index("--site") + 1].split(",")
    observer = ephem.Observer()
    observer.lat, observer.lon = site[0], site[1]
    observer.elevation = float(site[2]) if len(site) > 2 else 0
    observer.pressure = 0
    return observer


def moon_up_seconds(observer, start, end):
    """Seconds of [start, end] (POSIX seconds) with the Moon's upper limb at
    or above -34', PyEphem's Moon sampled every 5 minutes and each crossing
    bisected to a second."""
    moon = ephem.Moon()
    epoch = dt.datetime(1970, 1, 1)

    def up(t):
        observer.date = ephem.Date(epoch + dt.timedelta(seconds=t))
        moon.compute(observer)
        return moon.alt + moon.radius >= math.radians(-34 / 60)

    def crossing(a, b):  # up(a) != up(b)
        state = up(a)
        while b - a > 0.5:
            m = (a + b) / 2
            if up(m) == state:
                a = m
            else:
                b = m
        return (a + b) / 2

    total, t, state, since = 0.0, start, up(start), start
    while t < end:
        u = min(t + 300, end)
        s = up(u)
        if s != state:
            c = crossing(t, u)
            if state:
                total += c - since
            since, state = c, s
        t = u
    if state:
        total += end - since
    return total


def fixed_body(o):
    if o["kind"] == "body":
        return getattr(ephem, o["name"])()
    body = ephem.FixedBody()
    body._ra, body._dec, body._epoch = math.radians(o["ra"] * 15), math.radians(o["dec"]), ephem.J2000
    return body


def check_season(what, args, first, last, skipped, sample, rng):
    dark = args[args.index("--dark") + 1] if "--dark" in args else "astronomical"
    result = run(args + ["--from", first, "--to", last, "--format", "json"])
    if result.returncode != 0:
        check(False, f"{what}: status {result.returncode}: {result.stderr.strip()}")
        return 0
    season = json.loads(result.stdout)
    day, end = dt.date.fromisoformat(first), dt.date.fromisoformat(last)
    expected = []
    while day <= end:
        if day.isoformat() not in skipped:
            expected.append(day.isoformat())
        day += dt.timedelta(days=1)
    dates = [n["date"] for n in season["nights"]]
    check(dates == expected, f"{what}: the season's dates {dates[:3]}...{dates[-3:]} ({len(dates)})")
    nights = season["nights"] if sample is None else rng.sample(season["nights"], sample)
    observer = observer_of(args)
    for n in nights:
        where = f"{what}, {n['date']}"
        single = run(args + ["--date", n["date"], "--format", "json"])
        if single.returncode != 0:
            check(False, f"{where}: the one-night run: status {single.returncode}: {single.stderr.strip()}")
            continue
        one = json.loads(single.stdout)
        check(n["night"] == one["night"], f"{where}: night {n['night']} against {one['night']}")
        sun = {k: one["sun"][k] for k in ("state", f"{dark}_dusk", f"{dark}_dawn")}
        check(n["sun"] == sun, f"{where}: Sun {n['sun']} against {sun}")
        moon = {k: n["moon"][k] for k in ("rise", "set", "illumination")}
        check(moon == one["moon"], f"{where}: Moon {moon} against {one['moon']}")
        check([o["name"] for o in n["objects"]] == [o["name"] for o in one["objects"]], f"{where}: the objects")
        for o, p in zip(n["objects"], one["objects"]):
            windows = [{k: v for k, v in w.items() if k != "best_moon_distance"} for w in o["windows"]]
            check(windows == p["windows"], f"{where}: {o['name']}: windows {windows} against {p['windows']}")
            total = sum(seconds(w["end"]) - seconds(w["start"]) for w in o["windows"]) / 3600
            check(abs(total - o["window_hours"]) <= 0.0001 + len(o["windows"]) / 3600,
                  f"{where}: {o['name']}: window hours {o['window_hours']}, the windows' sum {total:.4f}")
            body = fixed_body(p)
            for w in o["windows"]:
                observer.date = ephem.Date(dt.datetime.fromtimestamp(seconds(w["best"]), dt.timezone.utc)
                                           .replace(tzinfo=None))
                body.compute(observer)
                moon_body = ephem.Moon(observer)
                distance = math.degrees(ephem.separation(body, moon_body))
                check(abs(distance - w["best_moon_distance"]) <= DISTANCE_SLACK,
                      f"{where}: {o['name']}: Moon distance {w['best_moon_distance']} at {w['best']}, "
                      f"PyEphem's {distance:.4f}")
        # The darkness: the one-night run's dusk to dawn; with neither,
        # the whole night's span (the site's mean noon to noon) or none.
        dusk, dawn = one["sun"][f"{dark}_dusk"], one["sun"][f"{dark}_dawn"]
        noon = (dt.datetime.fromisoformat(n["date"] + "T12:00:00+00:00").timestamp()
                - round(observer.lon * 180 / math.pi * 240))
        start = seconds(dusk) if dusk else noon
        stop = seconds(dawn) if dawn else noon + 86400
        hours = one["night"]["darkness_hours"]
        if hours == 0:
            start = stop
        # Times to the second, hours to 0.36 s.
        check(abs(stop - start - hours * 3600) <= 1.2,
              f"{where}: darkness {dusk} to {dawn}, {hours} hours")
        up = moon_up_seconds(observer, start, stop) if stop > start else 0
        check(abs(up - n["moon"]["hours_up_in_darkness"] * 3600) <= MOON_SLACK,
              f"{where}: the Moon up {n['moon']['hours_up_in_darkness']} h in the darkness, "
              f"PyEphem's {up / 3600:.4f} h")
    return len(nights)


PLACE = BERLIN + ["--object", "Vega"]
SEASON = ["--from", "2026-01-01", "--to", "2026-01-03"]

# (what, arguments, the start of the line after "quelmaris-night: ")
REFUSALS = [
    ("--to before --from", PLACE + ["--from", "2026-03-10", "--to", "2026-03-09"],
     "--to: 2026-03-09 is before --from 2026-03-10"),
    ("3661 nights", PLACE + ["--from", "2000-01-01", "--to", "2010-01-08"], "--to: a season of at most 3660 nights"),
    ("--nights 3661", PLACE + ["--date", "2000-01-01", "--nights", "3661"], "--nights: "),
    ("--nights 0", PLACE + ["--date", "2000-01-01", "--nights", "0"], "--nights: "),
    ("--from with --nights", PLACE + SEASON + ["--nights", "3"], "--nights: "),
    ("--from before 1900", PLACE + ["--from", "1899-12-31", "--to", "1900-01-02"], "--from: "),
    ("--to after 2100", PLACE + ["--from", "2100-12-30", "--to", "2101-01-01"], "--to: "),
    ("--nights past 2100", PLACE + ["--date", "2100-12-30", "--nights", "3"], "--nights: "),
    ("--to without --from", PLACE + ["--to", "2026-01-03"], "--to: "),
    ("--to with --nights", PLACE + ["--date", "2026-01-01", "--nights", "3", "--to", "2026-01-03"], "--to: "),
    ("--from without --to", PLACE + ["--from", "2026-01-01"], "--from: "),
    ("--date with --from", PLACE + SEASON + ["--date", "2026-01-01"], "--date: "),
    ("--best without a season", PLACE + ["--date", "2026-01-01", "--best", "airmass"], "--best: "),
    ("--best of no choice", PLACE + SEASON + ["--best", "longest"], "--best: "),
    ("--model calculator", PLACE + SEASON + ["--model", "calculator"], "--model: "),
    ("--catalog", BERLIN + SEASON + ["--catalog", "messier"], "--catalog: "),
    ("--from not a date", PLACE + ["--from", "2026-02-30", "--to", "2026-03-01"], "--from: "),
]

# What is at the limits and still planned: the years' last and first
# nights, --nights to the last night of 2100, 3660 nights of no object.
ACCEPTED = [
    ("the last nights of 2100", PLACE + ["--from", "2100-12-30", "--to", "2100-12-31"], 2),
    ("--nights to 2100-12-31", PLACE + ["--date", "2100-12-29", "--nights", "3"], 3),
    ("the first nights of 1900", PLACE + ["--from", "1900-01-01", "--to", "1900-01-02"], 2),
    ("3660 nights", BERLIN + ["--from", "2000-01-01", "--to", "2010-01-07", "--format", "csv"], 3660),
]


def check_refusals():
    for what, args, start in REFUSALS:
        result = run(args)
        check(result.returncode == 2, f"{what}: status {result.returncode}")
        check(result.stdout == "", f"{what}: {len(result.stdout)} characters on standard output")
        check(result.stderr.count("\n") == 1 and result.stderr.endswith("\n"),
              f"{what}: not one line: {result.stderr[:300]!r}")
        check(result.stderr.startswith("quelmaris-night: " + start), f"{what}: {result.stderr[:300]!r}")
    for what, args, count in ACCEPTED:
        csv = "--format" in args
        result = run(args + ([] if csv else ["--format", "json"]))
        if result.returncode != 0:
            check(False, f"{what}: status {result.returncode}: {result.stderr[:300]!r}")
            continue
        nights = (len(result.stdout.splitlines()) - 1 if csv else len(json.loads(result.stdout)["nights"]))
        check(nights == count and result.stderr == "", f"{what}: {nights} nights, {result.stderr[:300]!r}")


# Seasons whose nights each have one window at most, so that a night's
# window hours are its longest window as the summary prints it: an
# object's best night is the earliest of those with the longest window
# (ties at the printed four decimals: around the solstices), or with the
# lowest air mass (five decimals).
BEST = [
    ("the December solstice at 50 N", ["--site", "50,0", "--zone", "UTC", "--object", "P=2.5,89.26",
                                       "--dark", "civil", "--from", "2004-12-17", "--to", "2004-12-24"]),
    ("the June solstice at 40 S", ["--site", "-40,0", "--zone", "UTC", "--object", "O=21,-88.9",
                                   "--dark", "civil", "--from", "2031-06-17", "--to", "2031-06-24"]),
    ("a year in Berlin", BERLIN + ["--object", "Vega", "--object", "Polaris", "--object", "M 42",
                                   "--from", "2026-01-01", "--to", "2026-12-31"]),
]


def check_best():
    for what, args in BEST:
        for best, key in [("window", "window_hours"), ("airmass", "best_airmass")]:
            result = run(args + ["--best", best, "--format", "json"])
            if result.returncode != 0:
                check(False, f"{what}: status {result.returncode}: {result.stderr.strip()}")
                continue
            document = json.loads(result.stdout)
            for j, s in enumerate(document["summary"]):
                nights = [(n["date"], n["objects"][j]) for n in document["nights"]]
                check(all(len(o["windows"]) <= 1 for _, o in nights), f"{what}: {s['name']}: two windows a night")
                counted = [(date, o["window_hours"] if best == "window" else -o["windows"][0]["best_airmass"])
                           for date, o in nights if o["window_hours"] >= document["season"]["min_window_hours"]]
                top = max((v for _, v in counted), default=None)
                expected = next((date for date, v in counted if v == top), None)
                found = s["best_night"]["date"] if s["best_night"] else None
                check(found == expected, f"{what}: --best {best}: {s['name']}'s best night {found}, "
                                         f"the earliest of the best {expected}")


def main():
    rng = random.Random(20260329)
    compared = 0
    for what, args, first, last, skipped, sample in SEASONS:
        compared += check_season(what, args, first, last, skipped, sample, rng)
    check_refusals()
    check_best()
    print(f"{len(SEASONS)} seasons, {compared} nights against their one-night runs; "
          f"{len(REFUSALS)} refusals, {len(ACCEPTED)} limits accepted")
    for failure in failures[:50]:
        print("FAILED:", failure)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
