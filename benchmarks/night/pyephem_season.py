"""A baseline of the planner's season figures in scripts/bench: the same
season with PyEphem by brute force. Every night from FROM to TO, from the
site's mean noon to the next, sampled every 10 minutes: the Sun's centre
below -18 degrees and each object of the file at or above the horizon
(pressure 0: unrefracted, as the planner); the runs of samples that hold
are its windows. Prints each night's windows (their start and end) and
each object's summary: the nights with a window of at least an hour,
the first and last of them and their months, as JSON.

Usage: pyephem_season.py LAT LON FROM TO OBJECTS-FILE  (the JSON on stdout)
"""
import datetime as dt
import json
import math
import sys

import ephem

STEP = 600  # seconds
LEAST = 3600  # seconds: a counted night's window


def read_objects(path):
    objects = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            name, place = line.split("=", 1)
            ra, dec = place.split(",")
            body = ephem.FixedBody()
            body._ra, body._dec, body._epoch = math.radians(float(ra) * 15), math.radians(float(dec)), ephem.J2000
            objects.append((name.strip(), body))
    return objects


def main():
    lat, lon = float(sys.argv[1]), float(sys.argv[2])
    first, last = dt.date.fromisoformat(sys.argv[3]), dt.date.fromisoformat(sys.argv[4])
    objects = read_objects(sys.argv[5])
    observer = ephem.Observer()
    observer.lat, observer.lon = str(lat), str(lon)
    observer.pressure = 0
    sun = ephem.Sun()
    depth = math.radians(-18)
    nights = []
    summary = {name: [] for name, _ in objects}
    date = first
    while date <= last:
        noon = dt.datetime.combine(date, dt.time(12)) - dt.timedelta(seconds=round(lon * 240))
        windows = {name: [] for name, _ in objects}
        opened = {}
        samples = 24 * 3600 // STEP + 1
        for i in range(samples):
            t = noon + dt.timedelta(seconds=i * STEP)
            observer.date = ephem.Date(t)
            sun.compute(observer)
            dark = sun.alt < depth
            for name, body in objects:
                up = False
                if dark:
                    body.compute(observer)
                    up = body.alt >= 0
                if up and name not in opened:
                    opened[name] = t
                elif not up and name in opened:
                    windows[name].append((opened.pop(name), t - dt.timedelta(seconds=STEP)))
        for name, start in opened.items():
            windows[name].append((start, noon + dt.timedelta(seconds=(samples - 1) * STEP)))
        for name, found in windows.items():
            if any((end - start).total_seconds() >= LEAST for start, end in found):
                summary[name].append(date.isoformat())
        nights.append({"date": date.isoformat(),
                       "objects": {name: [[s.isoformat(), e.isoformat()] for s, e in found]
                                   for name, found in windows.items()}})
        date += dt.timedelta(days=1)
    json.dump({"nights": nights,
               "summary": {name: {"nights": len(d), "first": d[0] if d else None, "last": d[-1] if d else None,
                                  "months": sorted({x[:7] for x in d})} for name, d in summary.items()}},
              sys.stdout)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
