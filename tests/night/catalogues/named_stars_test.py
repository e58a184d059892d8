"""quelmaris-night's named stars against PyEphem: every star of the
catalogue by name (an objects file of bare names), on nights from 2000 to
2060 so that the proper motions count (Arcturus, Rigil Kentaurus), its
transit time and transit altitude against ephem.star(name) seen from the
same site without refraction; --list-stars; and an unknown star or zone
rejected with one line naming the nearest names, status 2.

Usage: named_stars_test.py PATH_TO_QUELMARIS_NIGHT
"""
import datetime as dt
import json
import os
import subprocess
import sys
import tempfile

import ephem
import ephem.stars

PROGRAM = sys.argv[1]
TRANSIT_SECONDS = 10
TRANSIT_DEGREES = 0.005
# Site (lat, lon, height), zone, evening date.
NIGHTS = [
    ((40.4461, -79.9822, 300), "America/New_York", "2000-03-15"),
    ((-33.8688, 151.2093, 50), "Australia/Sydney", "2025-09-10"),
    ((-30.2407, -70.7366, 2200), "America/Santiago", "2060-12-01"),
    ((64.1466, -21.9426, 0), "Atlantic/Reykjavik", "2060-06-21"),
]

failures = []
largest = {"seconds": 0.0, "degrees": 0.0}


def check(condition, message):
    if not condition:
        failures.append(message)


def run(args):
    return subprocess.run([PROGRAM, *args], capture_output=True, text=True)


def check_rejected(args, start, must_name):
    result = run(args)
    where = " ".join(args)
    check(result.returncode == 2, f"{where}: status {result.returncode}")
    check(result.stdout == "", f"{where}: wrote to standard output")
    lines = result.stderr.splitlines()
    check(len(lines) == 1, f"{where}: {len(lines)} lines on standard error")
    line = lines[0] if lines else ""
    check(line.startswith("quelmaris-night: " + start), f"{where}: {line}")
    nearest = line.partition("; nearest: ")[2].split(", ")
    check(len(nearest) == 3 and must_name in nearest, f"{where}: nearest {nearest}")


def utc_of(text):
    return dt.datetime.fromisoformat(text).astimezone(dt.timezone.utc).replace(tzinfo=None)


def check_night(names, objects_file, site, zone, date):
    result = run(["--site", ",".join(map(str, site)), "--zone", zone, "--date", date,
                  "--objects", objects_file, "--format", "json"])
    where = f"{zone} {date}"
    if result.returncode != 0:
        check(False, f"{where}: status {result.returncode}: {result.stderr}")
        return 0
    doc = json.loads(result.stdout)
    check([o["name"] for o in doc["objects"]] == names, f"{where}: the catalogue's names in order")
    observer = ephem.Observer()
    observer.lat, observer.lon, observer.elevation = str(site[0]), str(site[1]), site[2]
    observer.pressure = 0
    compared = 0
    for obj in doc["objects"]:
        name = obj["name"]
        star = ephem.star(name)
        # The catalogue's J2000 place, as given to the planner.
        check(abs(obj["ra"] - float(star._ra) * 12 / ephem.pi) < 1e-6 and
              abs(obj["dec"] - float(star._dec) * 180 / ephem.pi) < 1e-5,
              f"{where} {name}: J2000 place {obj['ra']}, {obj['dec']}")
        if obj["transit"] is None:
            check(obj["state"] == "never up", f"{where} {name}: no transit but {obj['state']}")
            star.compute(observer)
            continue
        transit = utc_of(obj["transit"])
        observer.date = transit - dt.timedelta(hours=1)
        expected = observer.next_transit(star).datetime()
        observer.date = expected
        star.compute(observer)
        seconds = abs((transit - expected).total_seconds())
        degrees = abs(obj["transit_altitude"] - float(star.alt) * 180 / ephem.pi)
        check(seconds <= TRANSIT_SECONDS, f"{where} {name}: transit {obj['transit']}, PyEphem "
              f"{expected}Z ({seconds:.1f} s)")
        check(degrees <= TRANSIT_DEGREES, f"{where} {name}: transit altitude "
              f"{obj['transit_altitude']}, PyEphem {float(star.alt) * 180 / ephem.pi:.5f}")
        largest["seconds"] = max(largest["seconds"], seconds)
        largest["degrees"] = max(largest["degrees"], degrees)
        compared += 1
    return compared


def main():
    names = [line.split(",")[0] for line in ephem.stars.db.splitlines() if line.strip()]
    check(len(names) == 115, f"{len(names)} stars in PyEphem's catalogue")
    with tempfile.TemporaryDirectory() as scratch:
        objects_file = os.path.join(scratch, "stars.txt")
        with open(objects_file, "w", encoding="utf-8") as out:
            out.write("# PyEphem's catalogue, by name\n" + "\n".join(names) + "\n")
        compared = sum(check_night(names, objects_file, *night) for night in NIGHTS)
    check(compared > 300, f"only {compared} transits compared")

    # Names typed as a person types them.
    result = run(["--site", "52,13", "--zone", "UTC", "--date", "2025-01-01", "--format", "json",
                  "--object", "rigil kentaurus", "--object", "ALPHERATZ", "--object", "Aln\u00e4ir"])
    check(result.returncode == 0, f"typed names: status {result.returncode}: {result.stderr}")
    if result.returncode == 0:
        got = [o["name"] for o in json.loads(result.stdout)["objects"]]
        check(got == ["Rigil Kentaurus", "Alpheratz", "Alnair"], f"typed names: {got}")

    # The list: no site needed, one line a star, sorted by name.
    result = run(["--list-stars"])
    check(result.returncode == 0 and result.stderr == "", f"--list-stars: status {result.returncode}")
    lines = result.stdout.splitlines()
    listed = [line[:line.index("  ")] for line in lines]
    check(listed == sorted(names), "--list-stars: every star, sorted by name")
    for line in lines:
        name = line[:line.index("  ")]
        star = ephem.star(name)
        star.compute("2000/1/1")
        ra, dec, magnitude = line[len(name):].split()
        degrees, _, rest = str(star._dec).lstrip("-").partition(":")
        pyephem_dec = ("-" if star._dec < 0 else "+") + degrees.zfill(2) + ":" + rest
        check((ra, dec, float(magnitude)) == (str(star._ra).zfill(11), pyephem_dec, round(star.mag, 2)),
              f"--list-stars: {line}")

    check_rejected(["--site", "52,13", "--object", "Vgea"], '--object: unknown object "Vgea"', "Vega")
    check_rejected(["--site", "52,13", "--zone", "Europe/Berln", "--date", "2025-01-01"],
                   '--zone: unknown zone "Europe/Berln"', "Europe/Berlin")

    for failure in failures[:40]:
        print("FAIL:", failure)
    print(f"{compared} transits compared, largest differences {largest['seconds']:.2f} s and "
          f"{largest['degrees']:.5f} degrees; {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
