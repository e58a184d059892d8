#!/usr/bin/env python3
"""The night belongs to the site, whatever clock shows it.

The night of an evening date runs from the site's mean solar noon on that
date (12:00 UTC less the longitude in hours) to the next. For sites shown in
a zone far from their own time (an observatory keeping UT, a zone a day
ahead) and one shown in its own zone, the planner's sunset and sunrise must
be PyEphem's first setting after that noon and the rising after it, the Sun's
and the Moon's events and each transit must fall in that day, the windows inside the darkness, and the rows
run from sunset to sunrise.

    site_night_test.py QUELMARIS-NIGHT
"""
import datetime as dt
import json
import math
import subprocess
import sys

import ephem

CASES = [
    ("Mauna Kea in UT", "19.82,-155.47,4200", "UTC", "2024-03-10"),
    ("an ordinary site in UT", "40,-80", "UTC", "2026-12-12"),
    ("longitude 0, a clock 14 hours ahead", "51.48,0", "UTC+14", "2025-01-20"),
    ("Samoa's clock, west of the date line", "-13.8,-172", "Pacific/Apia", "2024-05-02"),
    ("a site in its own zone", "40.7,-74", "America/New_York", "2024-07-04"),
]


def instant(stamp):
    return dt.datetime.fromisoformat(stamp.replace("Z", "+00:00")).astimezone(dt.timezone.utc)


def main():
    program = sys.argv[1]
    failures = []
    for name, site, zone, date in CASES:
        lat, lon, *height = (float(v) for v in site.split(","))
        out = subprocess.run([program, "--site", site, "--zone", zone, "--date", date, "--object", "Vega",
                              "--format", "json", "--step", "30"], capture_output=True, text=True)
        if out.returncode != 0:
            failures.append(f"{name}: status {out.returncode}: {out.stderr.strip()}")
            continue
        night = json.loads(out.stdout)
        evening = dt.date.fromisoformat(date)
        noon = dt.datetime.combine(evening, dt.time(12), dt.timezone.utc) - dt.timedelta(hours=lon / 15)
        end = noon + dt.timedelta(days=1)

        site_obs = ephem.Observer()
        site_obs.lat, site_obs.lon = str(lat), str(lon)
        site_obs.elevation = height[0] if height else 0
        site_obs.pressure = 0
        site_obs.horizon = "-0:50"
        site_obs.date = ephem.Date(noon.replace(tzinfo=None))
        sun = ephem.Sun()
        sunset = site_obs.next_setting(sun, use_center=True).datetime().replace(tzinfo=dt.timezone.utc)
        site_obs.date = ephem.Date(sunset.replace(tzinfo=None))
        sunrise = site_obs.next_rising(sun, use_center=True).datetime().replace(tzinfo=dt.timezone.utc)

        def near(stamp, expected, what):
            if stamp is None or abs((instant(stamp) - expected).total_seconds()) > 20:
                failures.append(f"{name}: {what} {stamp}, PyEphem {expected.isoformat()}")

        near(night["sun"]["set"], sunset, "sunset")
        near(night["sun"]["rise"], sunrise, "sunrise")
        stamps = [v for k, v in night["sun"].items() if k != "state" and v] + \
                 [v for k, v in night["moon"].items() if k in ("rise", "set") and v]
        for o in night["objects"]:
            # An object's rising and setting belong to its transit nearest
            # the middle of the night, and may lie beyond the night.
            stamps += [o["transit"]] if o["transit"] else []
            for w in o["windows"]:
                dusk, dawn = night["sun"]["astronomical_dusk"], night["sun"]["astronomical_dawn"]
                if not (instant(dusk) <= instant(w["start"]) <= instant(w["end"]) <= instant(dawn)):
                    failures.append(f"{name}: window {w['start']} to {w['end']} outside the darkness")
        for stamp in stamps:
            if not noon <= instant(stamp) < end:
                failures.append(f"{name}: {stamp} outside the site's day from {noon.isoformat()}")
        rows = [instant(r["utc"]) for r in night["rows"]]
        if not rows or rows[0] < instant(night["sun"]["set"]) or rows[-1] > instant(night["sun"]["rise"]):
            failures.append(f"{name}: rows from {rows[0] if rows else None} to {rows[-1] if rows else None}")
        darkness = night["night"]["darkness_hours"]
        dusk, dawn = night["sun"]["astronomical_dusk"], night["sun"]["astronomical_dawn"]
        if dusk and dawn and not math.isclose(darkness, (instant(dawn) - instant(dusk)).total_seconds() / 3600,
                                              abs_tol=0.001):
            failures.append(f"{name}: darkness {darkness} h is not dusk to dawn")
    for failure in failures:
        print("FAILED", failure)
    print(f"{len(CASES)} nights, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
