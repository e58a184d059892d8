"""The baseline of scripts/bench's catalogue figure: what pyephem_night.py
computes (the Sun's and Moon's events, and each object's transit nearest
the middle of the night with the rising before it and the setting after
it), for every object that `quelmaris-night --catalog all` considers:
OpenNGC's objects of known type (read from Debian's kstars-data with
sqlite3), PyEphem's named stars, the planets, Pluto and the Moon.

Usage: pyephem_catalogue.py LAT LON ZONE DATE  (the JSON on stdout)
"""
import datetime as dt
import json
import math
import os
import sqlite3
import sys
import zoneinfo

import ephem
import ephem.stars

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pyephem_night import text  # noqa: E402

SOURCE = "/usr/share/kstars/OpenNGC.kscat"
BODIES = [ephem.Mercury, ephem.Venus, ephem.Mars, ephem.Jupiter, ephem.Saturn, ephem.Uranus, ephem.Neptune,
          ephem.Pluto, ephem.Moon]


def objects():
    found = [(make().name, make()) for make in BODIES]
    found += [(name, ephem.star(name)) for name in
              (line.split(",")[0] for line in ephem.stars.db.splitlines() if line.strip())]
    connection = sqlite3.connect(f"file:{SOURCE}?mode=ro", uri=True)
    for identifier, ra, dec in connection.execute(
            "SELECT catalog_identifier, ra, dec FROM cat WHERE type != 255"):
        body = ephem.FixedBody()
        body._ra, body._dec, body._epoch = math.radians(ra), math.radians(dec), ephem.J2000
        found.append((identifier, body))
    return found


def main():
    lat, lon, zone, date = sys.argv[1:5]
    noon_local = dt.datetime.combine(dt.date.fromisoformat(date), dt.time(12), zoneinfo.ZoneInfo(zone))
    noon = ephem.Date(noon_local.astimezone(dt.timezone.utc).replace(tzinfo=None))
    observer = ephem.Observer()
    observer.lat, observer.lon = lat, lon
    observer.pressure = 0

    def event(search, body, horizon, start, use_center=False):
        observer.horizon = horizon
        observer.date = start
        try:
            return search(body, use_center=use_center)
        except (ephem.AlwaysUpError, ephem.NeverUpError):
            return None

    sun, moon = ephem.Sun(), ephem.Moon()
    night = {}
    for dusk, dawn, horizon in [("sun_set", "sun_rise", "-0:50"), ("civil_dusk", "civil_dawn", "-6"),
                                ("nautical_dusk", "nautical_dawn", "-12"),
                                ("astronomical_dusk", "astronomical_dawn", "-18")]:
        night[dusk] = event(observer.next_setting, sun, horizon, noon, True)
        night[dawn] = event(observer.previous_rising, sun, horizon, noon + 1, True)
    night["moon_rise"] = event(observer.next_rising, moon, "-0:34", noon)
    night["moon_set"] = event(observer.next_setting, moon, "-0:34", noon)
    sunset, sunrise = night["sun_set"], night["sun_rise"]
    middle = ephem.Date((sunset + sunrise) / 2) if sunset and sunrise else ephem.Date(noon + 0.5)

    observer.horizon = "-0:34"
    rows = []
    for name, body in objects():
        observer.date = middle
        after, before = observer.next_transit(body), observer.previous_transit(body)
        transit = after if after - middle < middle - before else before
        observer.date = transit
        try:
            rising, setting = observer.previous_rising(body), observer.next_setting(body)
        except (ephem.AlwaysUpError, ephem.NeverUpError):
            rising = setting = None
        rows.append({"name": name, "rise": text(rising), "transit": text(transit), "set": text(setting)})
    json.dump({"night": {key: text(value) for key, value in night.items()}, "objects": rows},
              sys.stdout, indent=1)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
