"""A season's summary against a brute-force scan with PyEphem: on random
sites (latitudes -60 to 65), random fixed objects (RA, Dec) and random
seasons of a few months (years 2000 to 2040, a fixed seed), every night is
scanned every 10 minutes over its span (the site's mean noon to noon) with
PyEphem's places (pressure 0: no refraction, as the planner): the Sun's
centre below the darkness's depth and the object at or above
--min-altitude. A run of k samples that all hold is a window of between
(k - 1) and (k + 1) steps.

Per night and object, the planner's longest window must lie within the
scan's bounds, and its window hours within the bounds of the scan's runs.
The summary (the nights with a window of --min-window, their count,
first and last night and months) must be the scan's, but for grazing
nights: those where the scan cannot tell whether the longest window
reaches the least length (within a step of it, or a window shorter than
a step that may lie between two samples). Nights that differ and graze
are counted and printed; every other difference fails.

QUELMARIS_QUICK=1 scans fewer and shorter seasons.

Usage: season_against_ephem.py PATH_TO_QUELMARIS_NIGHT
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
STEP = 600  # seconds
SLACK = 30  # seconds: the two models' altitudes moving a crossing past a sample
QUICK = bool(os.environ.get("QUELMARIS_QUICK"))
SEASONS = 3 if QUICK else 12
OBJECTS = 8
DEPTHS = {"civil": -6, "nautical": -12, "astronomical": -18}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def random_season(rng):
    first = dt.date(2000, 1, 1) + dt.timedelta(days=rng.randrange(41 * 365))
    nights = rng.randrange(20, 40) if QUICK else rng.randrange(60, 120)
    lat, lon = round(rng.uniform(-60, 65), 3), round(rng.uniform(-180, 180), 3)
    objects = []
    for i in range(OBJECTS):
        # Dec within reach of the site's sky, most of them.
        dec = rng.uniform(max(-89, lat - 100), min(89, lat + 100))
        objects.append((f"R{i}", round(rng.uniform(0, 24), 5), round(dec, 4)))
    return {"lat": lat, "lon": lon, "first": first, "last": first + dt.timedelta(days=nights - 1),
            "dark": rng.choice(["astronomical", "astronomical", "nautical", "civil"]),
            "min_altitude": rng.choice([0, 0, 20, 40]), "min_window": rng.choice([0.5, 1, 1, 2, 4]),
            "objects": objects}


def arguments(season):
    args = ["--site", f"{season['lat']},{season['lon']}", "--zone", "UTC",
            "--from", season["first"].isoformat(), "--to", season["last"].isoformat(),
            "--dark", season["dark"], "--min-window", str(season["min_window"]), "--format", "json"]
    if season["min_altitude"]:
        args += ["--min-altitude", str(season["min_altitude"])]
    for name, ra, dec in season["objects"]:
        args += ["--object", f"{name}={ra},{dec}"]
    return args


def scan_night(season, date, bodies):
    """Per object, the runs of consecutive samples at which the Sun is below
    the depth and the object at or above the altitude."""
    observer = ephem.Observer()
    observer.lat, observer.lon = str(season["lat"]), str(season["lon"])
    observer.pressure = 0
    sun = ephem.Sun()
    noon = dt.datetime.combine(date, dt.time(12)) - dt.timedelta(seconds=round(season["lon"] * 240))
    depth = math.radians(DEPTHS[season["dark"]])
    lowest = math.radians(season["min_altitude"])
    runs = [[] for _ in bodies]
    current = [0] * len(bodies)
    for i in range(24 * 3600 // STEP + 1):
        observer.date = ephem.Date(noon + dt.timedelta(seconds=i * STEP))
        sun.compute(observer)
        dark = sun.alt < depth
        for j, body in enumerate(bodies):
            ok = False
            if dark:
                body.compute(observer)
                ok = body.alt >= lowest
            if ok:
                current[j] += 1
            elif current[j]:
                runs[j].append(current[j])
                current[j] = 0
    for j in range(len(bodies)):
        if current[j]:
            runs[j].append(current[j])
    return runs


def seconds(text):
    return dt.datetime.fromisoformat(text).timestamp()


def check_season(season):
    args = arguments(season)
    where = " ".join(a if " " not in a else repr(a) for a in args)
    result = subprocess.run([PROGRAM, *args], capture_output=True, text=True, timeout=300)
    if result.returncode != 0:
        check(False, f"{where}: status {result.returncode}: {result.stderr.strip()}")
        return 0, 0, []
    document = json.loads(result.stdout)
    bodies = []
    for _, ra, dec in season["objects"]:
        body = ephem.FixedBody()
        body._ra, body._dec, body._epoch = math.radians(ra * 15), math.radians(dec), ephem.J2000
        bodies.append(body)
    least = season["min_window"] * 3600
    counted = [[] for _ in bodies]  # the scan's certain nights, per object
    grazing = []
    ambiguous = 0
    for night in document["nights"]:
        date = dt.date.fromisoformat(night["date"])
        runs = scan_night(season, date, bodies)
        for j, o in enumerate(night["objects"]):
            name = o["name"]
            lengths = [seconds(w["end"]) - seconds(w["start"]) for w in o["windows"]]
            longest = max(lengths, default=0)
            k = max(runs[j], default=0)
            low, high = ((k - 1) * STEP - SLACK, (k + 1) * STEP + SLACK) if k else (0, STEP + SLACK)
            check(low <= longest <= high,
                  f"{night['date']} {name}: longest window {longest:.0f} s, the scan's run of {k} samples; {where}")
            # The windows' total: each run of the scan within a step either
            # way, and windows the scan did not see shorter than a step.
            unseen = max(0, len(lengths) - len(runs[j]))
            total_low = sum((r - 1) * STEP - SLACK for r in runs[j])
            total_high = sum((r + 1) * STEP + SLACK for r in runs[j]) + unseen * (STEP + SLACK)
            check(total_low <= o["window_hours"] * 3600 <= total_high + 1,
                  f"{night['date']} {name}: window hours {o['window_hours']}, the scan's runs {runs[j]}; {where}")
            certainly_long = k > 0 and low >= least
            certainly_short = high < least
            planned = longest >= least
            if certainly_long or certainly_short:
                check(planned == certainly_long,
                      f"{night['date']} {name}: longest window {longest:.0f} s, the scan's run of {k} samples, "
                      f"the least {least:.0f} s; {where}")
                if certainly_long:
                    counted[j].append(night["date"])
            else:
                ambiguous += 1
                # Grazing: the planner's answer stands; differences from a
                # naive reading of the scan are reported.
                if planned:
                    counted[j].append(night["date"])
                if planned != (k * STEP >= least):
                    grazing.append(f"{night['date']} {name}: planner {longest / 3600:.3f} h, scan {k} samples, "
                                   f"least {season['min_window']} h ({season['lat']},{season['lon']})")
    for j, s in enumerate(document["summary"]):
        nights = counted[j]
        expected = {"first_night": nights[0] if nights else None, "last_night": nights[-1] if nights else None,
                    "nights": len(nights), "months": sorted({d[:7] for d in nights})}
        found = {k: s[k] for k in expected}
        check(found == expected, f"{s['name']}: summary {found}, the scan's {expected}; {where}")
        check((s["best_night"] is None) == (not nights), f"{s['name']}: best night {s['best_night']}; {where}")
    return len(document["nights"]) * len(bodies), ambiguous, grazing


def main():
    rng = random.Random(20000101)
    compared, ambiguous, grazing = 0, 0, []
    for _ in range(SEASONS):
        n, a, g = check_season(random_season(rng))
        compared += n
        ambiguous += a
        grazing += g
    print(f"{SEASONS} seasons, {compared} object-nights scanned; {ambiguous} grazing (the scan's longest "
          f"window within a step of the least length, or one shorter than the step), {len(grazing)} of them "
          f"where the planner's answer differs from the scan's samples:")
    for g in grazing:
        print("  grazing:", g)
    for failure in failures[:50]:
        print("FAILED:", failure)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
