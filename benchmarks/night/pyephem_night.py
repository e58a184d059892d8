"""The baseline of the planner's figure in scripts/bench: the same events
for the same objects and night with PyEphem, written as JSON.

For the night that starts at 12:00 local on DATE: the Sun's setting and
rising (its centre at -0:50) and its civil, nautical and astronomical
twilights (-6, -12, -18 degrees); the Moon's first rising and setting
after that noon; and for each object of the file the transit nearest the
middle of the night, the rising before it and the setting after it. All
with pressure 0 (no refraction by PyEphem) and the objects' and Moon's
horizon at -0:34, as the planner does.

Usage: pyephem_night.py LAT LON ZONE DATE OBJECTS-FILE  (the JSON on stdout)
"""
import datetime as dt
import json
import sys
import zoneinfo

import ephem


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
            body._ra = ephem.hours(ra.strip())
            body._dec = ephem.degrees(dec.strip())
            body._epoch = ephem.J2000
            objects.append((name.strip(), body))
    return objects


def text(date):
    return None if date is None else str(ephem.Date(date))


def write_night(lat, lon, zone, date, objects):
    """The night's events and each of objects' (name, body) pairs, as JSON
    on stdout. objects may be a function instead, given the observer at the
    middle of the night, that returns the pairs."""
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
    if callable(objects):
        observer.date = middle
        objects = objects(observer)
    rows = []
    for name, body in objects:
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


def main():
    lat, lon, zone, date, path = sys.argv[1:6]
    write_night(lat, lon, zone, date, read_objects(path))


if __name__ == "__main__":
    main()
