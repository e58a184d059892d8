"""quelmaris-night's JSON as a script reads it: every key present in its
order, the rows on the local clock's multiples of the step between sunset
and sunrise (the repeated hour twice on a night the clocks go back, the
skipped one absent when they go forward), each row's offset and UTC as
Python's zoneinfo gives them, the clock change named, the events as the
program prints them (local time with its offset) against PyEphem, and bad
input rejected with one line and status 2, nothing on standard output.
The text format in 80 columns with the JSON's events and one table line
per row; the CSV with the JSON's numbers.

Usage: planner_output_test.py PATH_TO_QUELMARIS_NIGHT
"""
import csv
import datetime as dt
import io
import json
import math
import os
import re
import subprocess
import sys
import zoneinfo

import ephem

PROGRAM = sys.argv[1]
# "listing" is null but for what is up tonight (--catalog).
TOP_KEYS = ["version", "site", "zone", "date", "model", "night", "sun", "moon", "objects", "rows", "listing"]
SUN_KEYS = ["state", "set", "civil_dusk", "nautical_dusk", "astronomical_dusk",
            "astronomical_dawn", "nautical_dawn", "civil_dawn", "rise"]
OBJECT_KEYS = ["name", "ra", "dec", "state", "rise", "rise_azimuth", "transit", "transit_altitude",
               "set", "set_azimuth", "windows", "kind", "type", "magnitude", "size", "place_at",
               "illuminated_fraction", "diameter_arcsec", "elongation", "sun_distance_au", "distance_au",
               "designation", "elements_epoch", "elements_age_days"]
WINDOW_KEYS = ["start", "end", "best", "best_airmass", "best_extinction"]
ROW_KEYS = ["local", "utc", "lst", "sun_altitude", "moon_altitude", "objects"]
ROW_OBJECT_KEYS = ["hour_angle", "altitude", "azimuth", "airmass", "transmissivity", "moon_distance"]
# A body of the solar system's entries add its apparent place of date.
MOVING_ROW_OBJECT_KEYS = ROW_OBJECT_KEYS + ["ra_of_date", "dec_of_date"]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(args, env=None):
    return subprocess.run([PROGRAM, *args], capture_output=True, text=True, env=env)


def night(args):
    result = run(args + ["--format", "json"])
    check(result.returncode == 0, f"{args}: status {result.returncode}: {result.stderr}")
    return json.loads(result.stdout)


def parse_local(text):
    return dt.datetime.fromisoformat(text)


def check_layout(doc, ks, where):
    check(list(doc) == TOP_KEYS, f"{where}: top keys {list(doc)}")
    check(doc.get("listing", 0) is None, f"{where}: listing {doc.get('listing')}")
    check(list(doc["version"]) == ["program", "schema", "tzdata"], f"{where}: version keys")
    check(list(doc["site"]) == ["latitude", "longitude", "height"], f"{where}: site keys")
    check(list(doc["night"]) == ["darkness_hours", "clock_change"], f"{where}: night keys")
    check(list(doc["sun"]) == SUN_KEYS, f"{where}: sun keys")
    check(list(doc["moon"]) == ["rise", "set", "illumination"], f"{where}: moon keys")
    for o in doc["objects"]:
        check(list(o) == OBJECT_KEYS, f"{where}: object keys {list(o)}")
        for w in o["windows"]:
            check(list(w) == WINDOW_KEYS, f"{where}: window keys")
            check(len(w["best_extinction"]) == ks, f"{where}: one extinction per k")
            check(w["start"] <= w["best"] <= w["end"] or
                  parse_local(w["start"]) <= parse_local(w["best"]) <= parse_local(w["end"]),
                  f"{where}: best inside its window")
    for row in doc["rows"]:
        check(list(row) == ROW_KEYS, f"{where}: row keys")
        check(len(row["objects"]) == len(doc["objects"]), f"{where}: one entry per object")
        for o, entry in zip(row["objects"], doc["objects"]):
            keys = MOVING_ROW_OBJECT_KEYS if entry["kind"] in ("body", "small body") else ROW_OBJECT_KEYS
            check(list(o) == keys, f"{where}: row object keys {list(o)}")
            check(len(o["transmissivity"]) == ks, f"{where}: one transmissivity per k")
            if o["altitude"] < 0:
                check(o["airmass"] is None and all(a is None for a in o["transmissivity"]),
                      f"{where}: no air mass below the horizon")


def check_rows(doc, zone_name, step, where):
    zone = zoneinfo.ZoneInfo(zone_name)
    rows = doc["rows"]
    check(rows, f"{where}: no rows")
    instants = []
    for row in rows:
        local = parse_local(row["local"])
        utc = dt.datetime.fromisoformat(row["utc"].replace("Z", "+00:00"))
        check(local == utc, f"{where}: {row['local']} is not {row['utc']}")
        check(utc.astimezone(zone).utcoffset() == local.utcoffset(),
              f"{where}: {row['local']}: zoneinfo gives {utc.astimezone(zone).isoformat()}")
        seconds_of_day = local.hour * 3600 + local.minute * 60 + local.second
        check(seconds_of_day % step == 0, f"{where}: {row['local']} is not on the step")
        instants.append(utc)
    check(all(a < b for a, b in zip(instants, instants[1:])), f"{where}: rows out of order")
    sun = doc["sun"]
    if sun["set"] and sun["rise"]:
        first, last = parse_local(sun["set"]), parse_local(sun["rise"])
        check(instants[0] >= first - dt.timedelta(seconds=1) and instants[0] - first < dt.timedelta(seconds=step),
              f"{where}: first row {rows[0]['local']} after sunset {sun['set']}")
        check(instants[-1] <= last + dt.timedelta(seconds=1) and last - instants[-1] < dt.timedelta(seconds=step),
              f"{where}: last row {rows[-1]['local']} before sunrise {sun['rise']}")
    return rows


def ephem_observer(lat, lon, height, horizon, when):
    o = ephem.Observer()
    o.lat, o.lon, o.elevation, o.pressure = str(lat), str(lon), height, 0
    o.horizon = horizon
    o.date = ephem.Date(when.astimezone(dt.timezone.utc).replace(tzinfo=None))
    return o


def ephem_time(d):
    return ephem.Date(d).datetime().replace(tzinfo=dt.timezone.utc)


def check_events_against_ephem(doc, lat, lon, height, ra, dec, where):
    """The Sun's set and rise, the astronomical twilights, the Moon's first
    rise and set after 12:00 local, and the object's transit, rising and
    setting, each the program's local text against PyEphem's instant."""
    noon = parse_local(doc["rows"][0]["local"]).replace(hour=12, minute=0, second=0)
    if parse_local(doc["rows"][0]["local"]).hour < 12:
        noon -= dt.timedelta(days=1)

    def near(text, expected, seconds, name):
        check(text is not None, f"{where}: {name} missing")
        if text is not None:
            error = abs((parse_local(text) - expected).total_seconds())
            check(error <= seconds, f"{where}: {name} {text} is {error:.1f} s from PyEphem's {expected}")

    for horizon, down, up in [("-0:50", "set", "rise"), ("-18", "astronomical_dusk", "astronomical_dawn")]:
        o = ephem_observer(lat, lon, height, horizon, noon)
        near(doc["sun"][down], ephem_time(o.next_setting(ephem.Sun(), use_center=True)), 20, down)
        o.date = ephem.Date(noon.astimezone(dt.timezone.utc).replace(tzinfo=None) + dt.timedelta(days=1))
        near(doc["sun"][up], ephem_time(o.previous_rising(ephem.Sun(), use_center=True)), 20, up)
    o = ephem_observer(lat, lon, height, "-0:34", noon)
    near(doc["moon"]["rise"], ephem_time(o.next_rising(ephem.Moon())), 60, "moonrise")
    o = ephem_observer(lat, lon, height, "-0:34", noon)
    near(doc["moon"]["set"], ephem_time(o.next_setting(ephem.Moon())), 60, "moonset")
    star = ephem.FixedBody()
    star._ra, star._dec, star._epoch = ephem.hours(str(ra)), ephem.degrees(str(dec)), ephem.J2000
    obj = doc["objects"][0]
    transit = parse_local(obj["transit"])
    o = ephem_observer(lat, lon, height, "-0:34", transit - dt.timedelta(hours=1))
    expected_transit = ephem_time(o.next_transit(star))
    near(obj["transit"], expected_transit, 10, "transit")
    o.date = ephem.Date(expected_transit.replace(tzinfo=None))
    try:
        rising, setting = o.previous_rising(star), o.next_setting(star)
    except ephem.AlwaysUpError:
        check(obj["state"] == "always up" and obj["rise"] is None and obj["set"] is None,
              f"{where}: PyEphem has the object always up")
    else:
        near(obj["rise"], ephem_time(rising), 20, "object's rising")
        near(obj["set"], ephem_time(setting), 20, "object's setting")
    star.compute(o)
    check(abs(math.degrees(star.alt) - obj["transit_altitude"]) <= 0.005, f"{where}: transit altitude")


def main():
    # A night the clocks go back in Berlin: 02:00-03:00 twice, each row
    # with its own offset.
    doc = night(["--site", "52.52,13.405", "--zone", "Europe/Berlin", "--date", "2023-10-28",
                 "--object", "Capella=5:16:41.36,45:59:52.8", "--object", "Saturn", "--k", "0.2,0.3",
                 "--step", "30"])
    check_layout(doc, 2, "berlin")
    check(doc["version"]["schema"] == 3, "schema 3")
    capella, saturn = doc["objects"]
    check(capella["place_at"] is None and capella["elongation"] is None, "a fixed object's body keys are null")
    check(saturn["place_at"] is not None and saturn["magnitude"] is not None, "Saturn's quantities")
    rows = check_rows(doc, "Europe/Berlin", 1800, "berlin")
    locals_ = [r["local"] for r in rows]
    check("2023-10-29T02:30:00+02:00" in locals_ and "2023-10-29T02:30:00+01:00" in locals_,
          "berlin: the repeated hour twice")
    check(doc["night"]["clock_change"] == {"at": "2023-10-29T03:00:00+02:00", "from": "+02:00", "to": "+01:00"},
          f"berlin: clock change {doc['night']['clock_change']}")

    # The events as written, against PyEphem: a summer night, a southern
    # one, and the night the clocks go back.
    for zone, lat, lon, height, date, ra, dec in [
            ("America/New_York", 40.4461, -79.9822, 300, "2020-07-14", "18:36:56.34", "38:47:01.3"),
            ("Australia/Sydney", -33.8688, 151.2093, 58, "2031-04-05", "6:23:57.1", "-52:41:44"),
            ("Europe/Berlin", 52.52, 13.405, 34, "2023-10-28", "5:16:41.36", "45:59:52.8")]:
        doc = night(["--site", f"{lat},{lon},{height}", "--zone", zone, "--date", date,
                     "--object", f"Star={ra},{dec}"])
        check_events_against_ephem(doc, lat, lon, height, ra, dec, f"{zone} {date}")

    # New York springs forward: no row between 02:00 and 03:00.
    doc = night(["--site", "40.7128,-74.006", "--zone", "America/New_York", "--date", "2021-03-13",
                 "--object", "Vega=18.6156,38.7837", "--step", "15"])
    rows = check_rows(doc, "America/New_York", 900, "new york")
    check(not any("T02:" in r["local"] for r in rows), "new york: a row in the skipped hour")
    check(doc["night"]["clock_change"] == {"at": "2021-03-14T02:00:00-05:00", "from": "-05:00", "to": "-04:00"},
          f"new york: clock change {doc['night']['clock_change']}")

    # Half- and quarter-hour zones, the date line, after 2037, fixed offsets.
    for zone, site, date in [("Asia/Kolkata", "28.61,77.21", "2024-01-10"),
                             ("Asia/Kathmandu", "27.72,85.32", "2024-01-10"),
                             ("Australia/Adelaide", "-34.93,138.6", "2041-10-05"),
                             ("America/St_Johns", "47.56,-52.71", "2050-11-04"),
                             ("Pacific/Kiritimati", "1.87,-157.43", "2039-06-01"),
                             ("Pacific/Pago_Pago", "-14.28,-170.7", "2030-12-31"),
                             ("America/New_York", "40.71,-74.0", "2050-07-01")]:
        doc = night(["--site", site, "--zone", zone, "--date", date, "--object", "X=12,0", "--step", "20"])
        check(doc["zone"] == zone and doc["date"] == date, f"{zone}: header")
        check_rows(doc, zone, 1200, zone)
    for zone, offset in [("UTC+05:45", "+05:45"), ("UTC-4", "-04:00"), ("UTC", "+00:00")]:
        doc = night(["--site", "10,80", "--zone", zone, "--date", "2022-02-02"])
        check(all(r["local"].endswith(offset) for r in doc["rows"]), f"{zone}: row offsets")

    # The system's zone from TZ, and tonight's date when none is given.
    env = dict(os.environ, TZ="Asia/Tokyo")
    result = run(["--site", "35.68,139.69", "--format", "json"], env=env)
    check(result.returncode == 0, "TZ zone: status")
    doc = json.loads(result.stdout)
    now = dt.datetime.now(zoneinfo.ZoneInfo("Asia/Tokyo"))
    evening = (now - dt.timedelta(hours=12)).date()
    check(doc["zone"] == "Asia/Tokyo", f"TZ zone: {doc['zone']}")
    check(doc["date"] in (evening.isoformat(), (evening - dt.timedelta(days=1)).isoformat()),
          f"tonight: {doc['date']} at {now}")

    # The same night as text and as CSV.
    args = ["--site", "40.4461,-79.9822,300", "--zone", "America/New_York", "--date", "2020-07-14",
            "--object", "Vega=18:36:56.34,+38:47:01.3", "--object", 'Name, "quoted"=16:29:24.46,-26:25:55.2',
            "--object", "Ünïcödé name that is long=5.5,-5", "--k", "0.2,0.15,0.3", "--step", "30"]
    doc = night(args)
    text = run(args).stdout
    lines = text.splitlines()
    check(all(len(line) <= 80 for line in lines), "text: a line over 80 columns")
    sun_set = doc["sun"]["set"][11:19]
    check(f"sets {sun_set}" in text, f"text: sunset {sun_set}")
    for o in doc["objects"]:
        check(o["name"] in text, f"text: {o['name']}")
        for w in o["windows"]:
            # A time off the evening carries its weekday ("to Wed 04:04:17").
            check(re.search(rf"{w['start'][11:19]} to ([A-Z][a-z]{{2}} )?{w['end'][11:19]}", text) is not None,
                  "text: a window")
    table_lines = [line for line in lines if len(line) > 12 and line[2] == ":" and line[9] == ":"]
    tables = text.count("\nLocal  UT")
    check(tables >= 2 and len(table_lines) == tables * len(doc["rows"]),
          f"text: {len(table_lines)} table lines in {tables} tables for {len(doc['rows'])} rows")
    # A step that is not a whole number of minutes: the table's times carry
    # their seconds, row for row the JSON's, and no two read the same.
    half = ["--site", "40.4461,-79.9822", "--zone", "America/New_York", "--date", "2020-07-14",
            "--object", "Vega", "--step", "0.5"]
    half_rows = [r["local"][11:19] for r in night(half)["rows"]]
    half_table = [line[:8] for line in run(half).stdout.splitlines()
                  if len(line) > 8 and line[2] == ":" and line[5] == ":"]
    check(half_table == half_rows and len(set(half_table)) == len(half_table) > 100,
          f"text: a half-minute step's rows {half_table[:3]} against the JSON's {half_rows[:3]}")
    help_text = run(["--help"]).stdout
    check("in whole seconds" in help_text, "--help: the step's wording")

    # A place that rounds up to the next unit: carried, and RA wrapped at 24.
    carried = run(["--site", "40.4461,-79.9822", "--zone", "America/New_York", "--date", "2020-07-14",
                   "--object", "X=23:59:59.999,-0:59:59.96", "--step", "1440"]).stdout
    check("RA 00:00:00.00, Dec -01:00:00.0 (J2000)" in carried, "text: RA 23:59:59.999 not carried to 00:00:00.00")

    # Names longer than a column: a cut name ends in "...", the full name
    # stays in JSON and CSV.
    long_names = ["N" * 150 + "1", "N" * 150 + "2"]
    long_args = ["--site", "40.4461,-79.9822", "--zone", "America/New_York", "--date", "2020-07-14",
                 "--step", "240"] + [a for name in long_names for a in ("--object", name + "=18.6,38.8")]
    long_text = run(long_args).stdout.splitlines()
    shown = [line for line in long_text if line.lstrip().startswith("NNNN")]
    check(len(shown) >= 4 and all(line.endswith("...") and len(line) <= 80 for line in shown),
          f"text: long names not marked as cut: {shown}")
    check([o["name"] for o in night(long_args)["objects"]] == long_names, "JSON: a long name cut")
    long_csv = list(csv.reader(io.StringIO(run(long_args + ["--format", "csv"]).stdout, newline="")))
    check({r[5] for r in long_csv[1:]} == set(long_names), "CSV: a long name cut")
    result = run(args + ["--format", "csv"])
    records = list(csv.reader(io.StringIO(result.stdout, newline="")))
    header = records[0]
    check(header == ["local", "utc", "lst", "sun_altitude", "moon_altitude", "object", "hour_angle", "altitude",
                     "azimuth", "airmass", "transmissivity_0.2", "transmissivity_0.15", "transmissivity_0.3",
                     "moon_distance"], f"csv header {header}")
    raw = json.loads(run(args + ["--format", "json"]).stdout, parse_float=str, parse_int=str)
    expected = []
    for row in raw["rows"]:
        for o, obj in zip(row["objects"], raw["objects"]):
            fields = [row["local"], row["utc"], row["lst"], row["sun_altitude"], row["moon_altitude"], obj["name"],
                      o["hour_angle"], o["altitude"], o["azimuth"], o["airmass"], *o["transmissivity"],
                      o["moon_distance"]]
            expected.append(["" if f is None else f for f in fields])
    check(records[1:] == expected, "csv: not the JSON's numbers")
    # A night with a body: its columns at the end, the JSON's numbers (its
    # place of date per row, its quantities per object), empty for a star.
    body_args = ["--site", "40.4461,-79.9822", "--zone", "America/New_York", "--date", "2020-07-14",
                 "--object", "Jupiter", "--object", "Vega", "--step", "120"]
    body_doc = night(body_args)
    body_csv = list(csv.DictReader(io.StringIO(run(body_args + ["--format", "csv"]).stdout, newline="")))
    quantities = ["magnitude", "illuminated_fraction", "diameter_arcsec", "elongation"]
    want = []
    for row in body_doc["rows"]:
        for o, entry in zip(row["objects"], body_doc["objects"]):
            moving = entry["kind"] == "body"
            want.append([repr(o[k]) if moving else "" for k in ("ra_of_date", "dec_of_date")] +
                        [repr(entry[k]) if moving else "" for k in quantities])
    got = [[r[k] for k in ["ra_of_date", "dec_of_date"] + quantities] for r in body_csv]
    number_text = lambda v: v if v == "" else repr(float(v))  # noqa: E731
    check([[number_text(v) for v in g] for g in got] == [[number_text(v.replace("'", "")) if v else v
                                                            for v in w] for w in want],
          f"csv: a body's columns {got[:2]} against the JSON's {want[:2]}")
    crlf = subprocess.run([PROGRAM, *args, "--format", "csv"], capture_output=True).stdout
    check(crlf.count(b"\r\n") == len(records) and crlf.count(b"\n") == len(records), "csv: CR LF line ends")
    polar = run(["--site", "69.6492,18.9553", "--zone", "Europe/Oslo", "--date", "2025-06-21"]).stdout
    check("polar day" in polar, "text: polar day in words")
    help_text = run(["--help"]).stdout
    check(all(len(line) <= 80 for line in help_text.splitlines()) and "--moon-distance" in help_text,
          "help: every option within 80 columns")
    check(run(["--version"]).stdout.startswith("quelmaris-night "), "version")

    # Rejections: one line naming the option, status 2, nothing written.
    for args, option in [(["--site", "45,0", "--zone", "Mars/Olympus"], "--zone"),
                         (["--site", "45,0", "--zone", "../../etc/passwd"], "--zone"),
                         (["--site", "95,0"], "--site"),
                         (["--site", "45,0", "--date", "2101-01-01"], "--date"),
                         (["--site", "45,0", "--step", "0"], "--step")]:
        result = run(args + ["--format", "json"])
        check(result.returncode == 2 and result.stdout == "", f"{args}: status {result.returncode}")
        lines = result.stderr.splitlines()
        check(len(lines) == 1 and option in lines[0], f"{args}: {result.stderr!r}")

    for failure in failures:
        print("FAILED:", failure)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
