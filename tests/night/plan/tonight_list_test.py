"""What is up tonight (--catalog all) against a brute-force scan with
PyEphem: on random sites, nights and constraints, a random sample of the
catalogues' objects (OpenNGC read from Debian's kstars-data with sqlite3,
PyEphem's named stars, the planets and the Moon) is scanned every 10
minutes over the night's span (the site's noon to noon) with PyEphem's
places (pressure 0: no refraction, as the planner) and the same
constraints: the Sun's centre below the darkness's depth, the object at
or above the altitude and within the air mass (Young 1994, written here),
the Moon's upper limb below -34' or the object far enough from the
topocentric Moon. A run of k samples that all hold is a window of between
(k - 1) and (k + 1) steps.

The listing must hold every sampled object whose scan shows a window
certainly as long as --min-window, and none whose scan shows none that
long; where the scan cannot tell (a window within a step of the least
length, or one shorter than a step that fell between two samples: a
grazing window), the object may go either way: those that differ are
counted and printed, and every other difference fails. A listed object's
longest window must lie within the scan's bounds.

The text and CSV of one night hold the JSON's list, one line an object,
in 80 columns; the README's listing is the program's.

QUELMARIS_QUICK=1 runs a tenth of the nights.

Usage: tonight_list_test.py PATH_TO_QUELMARIS_NIGHT
"""
import csv
import datetime as dt
import io
import json
import math
import os
import random
import re
import shlex
import sqlite3
import subprocess
import sys

import ephem
import ephem.stars

PROGRAM = sys.argv[1]
SOURCE = "/usr/share/kstars/OpenNGC.kscat"
UNKNOWN_TYPE = 255
STEP = 600  # seconds
SLACK = 30  # seconds: the two models' altitudes moving a crossing past a sample
QUICK = bool(os.environ.get("QUELMARIS_QUICK"))
NIGHTS = 1 if QUICK else 10
SAMPLE = 600  # objects a night
BODIES = {"Mercury": ephem.Mercury, "Venus": ephem.Venus, "Mars": ephem.Mars, "Jupiter": ephem.Jupiter,
          "Saturn": ephem.Saturn, "Uranus": ephem.Uranus, "Neptune": ephem.Neptune, "Pluto": ephem.Pluto,
          "Moon": ephem.Moon}
DEPTHS = {"civil": -6, "nautical": -12, "astronomical": -18}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def deep_sky():
    """(shown name, RA hours, Dec degrees) of OpenNGC's rows of known type."""
    connection = sqlite3.connect(f"file:{SOURCE}?mode=ro", uri=True)
    rows = []
    for ra, dec, name, identifier in connection.execute(
            "SELECT ra, dec, name, catalog_identifier FROM cat WHERE type != ?", (UNKNOWN_TYPE,)):
        if name.startswith("M "):
            shown = name
        else:
            m = re.fullmatch(r"(NGC|IC|M) ?0*(\d+)(.*)", identifier)
            shown = f"{m.group(1)} {m.group(2)}{m.group(3)}"
        rows.append((shown, ra / 15, dec))
    return rows


def fixed_body(ra_hours, dec_degrees):
    body = ephem.FixedBody()
    body._ra = math.radians(ra_hours * 15)
    body._dec = math.radians(dec_degrees)
    body._epoch = ephem.J2000
    return body


def young_airmass(altitude):
    c = math.sin(altitude)
    return ((1.002432 * c * c + 0.148386 * c + 0.0096467) /
            (c * c * c + 0.149864 * c * c + 0.0102963 * c + 0.000303978))


def scan(night, sample):
    """For each sampled object, the longest run of consecutive samples at
    which every constraint holds."""
    observer = ephem.Observer()
    observer.lat, observer.lon = str(night["lat"]), str(night["lon"])
    observer.pressure = 0
    sun, moon = ephem.Sun(), ephem.Moon()
    runs = {name: 0 for name, _ in sample}
    current = dict(runs)
    lowest = math.radians(max(0.0, night["min_altitude"]))
    for i in range(24 * 3600 // STEP + 1):
        observer.date = ephem.Date(night["start"] + dt.timedelta(seconds=i * STEP))
        sun.compute(observer)
        moon.compute(observer)
        dark = sun.alt < math.radians(DEPTHS[night["dark"]])
        moon_up = moon.alt + moon.radius >= math.radians(-34 / 60)
        for name, body in sample:
            ok = dark and not (night["moon_down"] and moon_up)
            if ok:
                if name == "Moon":
                    # The Moon is no distance from itself, and never below
                    # its own horizon while above the altitude.
                    ok = not night["moon_down"] and not night["moon_distance"]
                    altitude = moon.alt
                else:
                    body.compute(observer)
                    altitude = body.alt
                    if night["moon_distance"]:
                        ok = ephem.separation(body, moon) >= math.radians(night["moon_distance"])
                ok = ok and altitude >= lowest
                if ok and night["max_airmass"]:
                    ok = young_airmass(altitude) <= night["max_airmass"]
            current[name] = current[name] + 1 if ok else 0
            runs[name] = max(runs[name], current[name])
    return runs


def random_night(rng):
    date = dt.date(2000, 1, 1) + dt.timedelta(days=rng.randrange(40 * 366))
    lat = round(rng.uniform(-60, 65), 3)
    lon = round(rng.uniform(-180, 180), 3)
    night = {"lat": lat, "lon": lon, "date": date, "dark": rng.choice(list(DEPTHS)),
             "min_altitude": rng.choice([0, 0, 15, 30]), "max_airmass": rng.choice([None, None, 2, 1.5]),
             "moon_down": rng.random() < 0.25, "moon_distance": rng.choice([None, None, 20, 45]),
             "min_window": rng.choice([0, 0.5, 1, 1, 2, 3.5])}
    # The site's noon, of its mean solar time: the planner's search span.
    noon = dt.datetime.combine(date, dt.time(12)) - dt.timedelta(seconds=round(lon * 240))
    night["start"] = noon
    return night


def arguments(night):
    args = ["--site", f"{night['lat']},{night['lon']}", "--zone", "UTC", "--date", night["date"].isoformat(),
            "--dark", night["dark"], "--min-window", str(night["min_window"]), "--catalog", "all"]
    if night["min_altitude"]:
        args += ["--min-altitude", str(night["min_altitude"])]
    if night["max_airmass"]:
        args += ["--max-airmass", str(night["max_airmass"])]
    if night["moon_down"]:
        args += ["--moon-down"]
    if night["moon_distance"]:
        args += ["--moon-distance", str(night["moon_distance"])]
    return args


def run(args):
    return subprocess.run([PROGRAM, *args], capture_output=True, text=True, timeout=120)


def seconds(text):
    return dt.datetime.fromisoformat(text).timestamp()


def check_night(night, catalogue, stars, rng):
    args = arguments(night)
    where = " ".join(args)
    result = run(args + ["--format", "json"])
    if result.returncode != 0:
        check(False, f"{where}: status {result.returncode}: {result.stderr.strip()}")
        return 0, 0
    document = json.loads(result.stdout)
    listing = document["listing"]
    check(listing["candidates"] == len(catalogue) + len(stars) + len(BODIES),
          f"{where}: {listing['candidates']} candidates")
    check(document["rows"] == [] and len(listing["objects"]) == len(document["objects"]),
          f"{where}: the listing's objects and rows")
    listed = {}
    for o, entry in zip(document["objects"], listing["objects"]):
        window = o["windows"][entry["window"]]
        length = seconds(window["end"]) - seconds(window["start"])
        check(abs(length - entry["hours"] * 3600) <= 1.01, f"{where}: {o['name']}: hours {entry['hours']}")
        listed[o["name"]] = length
    sample = [(name, fixed_body(ra, dec)) for name, ra, dec in rng.sample(catalogue, SAMPLE - 30)]
    sample += [(name, ephem.star(name)) for name in rng.sample(stars, 21)]
    sample += [(name, make()) for name, make in BODIES.items()]
    runs = scan(night, sample)
    least = night["min_window"] * 3600
    grazing = 0
    for name, _ in sample:
        k = runs[name]
        # The longest window's length as the scan bounds it: a run of k
        # samples, or none seen (a window shorter than a step may lie
        # between two samples).
        low, high = ((k - 1) * STEP - SLACK, (k + 1) * STEP + SLACK) if k > 0 else (0, STEP + SLACK)
        certainly_long = k > 0 and low >= least
        certainly_short = high < least
        found = name in listed
        if found:
            check(low <= listed[name] <= high,
                  f"{where}: {name}: longest window {listed[name]:.0f} s, the scan's run of {k} samples")
        if (found and certainly_short) or (not found and certainly_long):
            check(False, f"{where}: {name} {'listed' if found else 'not listed'}; "
                         f"the scan's longest run is {k} samples")
        elif not certainly_long and not certainly_short and found != (k > 0 and k * STEP >= least):
            grazing += 1
    return grazing, len(sample)


def listed_clock(iso, evening):
    """A listing's time: the local clock to the nearest minute, with its
    weekday unless it falls between noon and midnight of the evening."""
    t = dt.datetime.fromisoformat(iso) + dt.timedelta(seconds=30)
    text = t.strftime("%H:%M")
    if t.date().isoformat() != evening or t.hour < 12:
        text = t.strftime("%a ") + text
    return text


def check_formats(catalogue):
    """The text and the CSV of one night hold the JSON's list."""
    args = ["--site", "40.4461,-79.9822,300", "--zone", "America/New_York", "--date", "2020-07-14",
            "--catalog", "messier", "--catalog", "planets", "--max-airmass", "2"]
    document = json.loads(run(args + ["--format", "json"]).stdout)
    names = [o["name"] for o in document["objects"]]
    check(len(names) > 20, f"the Messier night lists {len(names)}")
    text = run(args).stdout
    lines = text.splitlines()
    check(all(len(line) <= 80 for line in lines), "a text line over 80 columns")
    header = next((i for i, line in enumerate(lines) if line.startswith("Name ")), None)
    check(header is not None, "no header line in the text")
    if header is not None:
        rows = lines[header + 1:]
        check([row[:14].rstrip() for row in rows] == names, "the text's names are not the JSON's")
        for row, o, entry in zip(rows, document["objects"], document["listing"]["objects"]):
            window = o["windows"][entry["window"]]
            start, end, best = (listed_clock(window[key], "2020-07-14") for key in ("start", "end", "best"))
            if start[:4] == end[:4] and start[3] == " ":
                end = end[4:]
            check(f" {start}-{end} " in row and f" {best} " in row, f"text {row!r}, JSON window {window}")
            check(row.endswith(f"{entry['hours']:.2f}"), f"text {row!r}, JSON hours {entry['hours']}")
    table = list(csv.DictReader(io.StringIO(run(args + ["--format", "csv"]).stdout)))
    check([r["name"] for r in table] == names, "the CSV's names are not the JSON's")
    for r, o, entry in zip(table, document["objects"], document["listing"]["objects"]):
        window = o["windows"][entry["window"]]
        check((r["window_start"], r["window_end"], r["transit"]) == (window["start"], window["end"], o["transit"]),
              f"CSV {r}, JSON {o['name']}")
    svg = run(args + ["--format", "svg", "--top", "4"]).stdout
    check(all(f">{name}<" in svg for name in names[:4]) and f">{names[4]}<" not in svg,
          "the chart of --top 4 does not name the first four alone")


def check_readme():
    """The README's example of a listing: the command as shown, and its
    lines after the elided header as the program writes them."""
    readme = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "README.md")
    lines = open(readme, encoding="utf-8").read().split("\n")
    start = next(i for i, line in enumerate(lines) if line.startswith("    $ quelmaris-night") and
                 any("--catalog" in l for l in lines[i:i + 4]))
    command, i = "", start
    while True:
        command += lines[i].strip().rstrip("\\") + " "
        if not lines[i].endswith("\\"):
            break
        i += 1
    check(lines[i + 1] == "    ...", "the README's listing does not elide its header")
    shown = []
    for line in lines[i + 2:]:
        if not line.startswith("    ") and line != "":
            break
        shown.append(line[4:])
    while shown and shown[-1] == "":
        shown.pop()
    args = shlex.split(command)[2:]
    written = run(args).stdout.split("\n")
    tail = written[-len(shown) - 1:-1]
    check(tail == shown, "the README's listing is not the program's:\n" + "\n".join(tail))


def main():
    check_readme()
    catalogue = deep_sky()
    stars = [line.split(",")[0] for line in ephem.stars.db.splitlines() if line.strip()]
    rng = random.Random(20251225)
    grazing = compared = 0
    for _ in range(NIGHTS):
        night = random_night(rng)
        g, n = check_night(night, catalogue, stars, rng)
        grazing += g
        compared += n
    check_formats(catalogue)
    print(f"{NIGHTS} nights, {compared} objects scanned; {grazing} grazing windows differ "
          f"(within a step of the least length, or shorter than the step)")
    for failure in failures[:50]:
        print("FAILED:", failure)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
