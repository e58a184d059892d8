"""quelmaris-night --model calculator against the exact reference of the
calculator's arithmetic (tests/reference/quelmaris_reference.py): every
row's altitude, azimuth, air mass and transmissivity are the calculator's
printed fields, digit for digit, for the answers the row stands for (the
site and object as typed, the row's local date and clock time, the UT
offset of that instant).

Usage: calculator_rows_test.py PATH_TO_QUELMARIS_NIGHT
"""
import csv
import io
import json
import math
import os
import re
import subprocess
import sys
from fractions import Fraction

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "reference"))
import quelmaris_reference as ref  # noqa: E402

PROGRAM = sys.argv[1]

# (description, arguments, the typed fields: lat, lon, objects [(ra, dec)], k)
CASES = [
    ("New York in July, daylight saving, two bands",
     ["--site", "40:42:46,-74:0:21", "--zone", "America/New_York", "--date", "2020-07-14",
      "--object", "Vega=18:36:56.34,+38:47:01.3", "--k", "0.2,0.15", "--step", "60"],
     ("40", "42", "46"), ("-74", "0", "21"), [(("18", "36", "56.34"), ("+38", "47", "01.3"))],
     ["0.2", "0.15"]),
    ("a degrees field of -0 keeps the angle positive, as the calculator reads it",
     ["--site", "-0:30:00,-0:45:00", "--zone", "UTC", "--date", "2021-03-20",
      "--object", "Near=-0:0:0,-0:20:00", "--step", "120"],
     ("-0", "30", "00"), ("-0", "45", "00"), [(("-0", "0", "0"), ("-0", "20", "00"))], []),
    ("Kathmandu's quarter-hour offset, decimal answers",
     ["--site", "27.7172,85.324,1400", "--zone", "Asia/Kathmandu", "--date", "2019-12-01",
      "--object", "Sirius=6.752477,-16.716116", "--object", "Polaris=2:31:49,89:15:51",
      "--k", "0.25", "--step", "90"],
     ("27.7172", "", ""), ("85.324", "", ""),
     [(("6.752477", "", ""), ("-16.716116", "", "")), (("2", "31", "49"), ("89", "15", "51"))],
     ["0.25"]),
]


def exact(text):
    return Fraction(text) if text.strip() not in ("", "+", "-") else Fraction(0)


def json_number(printed):
    """The calculator's printed field as the planner's JSON number text."""
    text = printed.strip()
    if "E+998" in text:
        return "null"
    sign = ""
    if text.startswith("-"):
        sign, text = "-", text[1:]
    if text.startswith("."):
        text = "0" + text
    return sign + text


ROW_TIME = re.compile(r"^(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)([+-])(\d\d):(\d\d)$")


def main():
    failures = 0
    checked = 0
    for description, args, lat, lon, objects, ks in CASES:
        out = subprocess.run([PROGRAM, *args, "--model", "calculator", "--format", "json"],
                             capture_output=True, text=True, check=True).stdout
        # The JSON numbers are compared as the text the program wrote.
        doc = json.loads(out, parse_float=str, parse_int=str)
        assert doc["model"] == "calculator", description
        assert doc["rows"], description + ": no rows"
        assert all(o["windows"] == [] for o in doc["objects"]), description
        assert doc["sun"]["set"] is None and doc["moon"]["illumination"] is None, description
        for row in doc["rows"]:
            m = ROW_TIME.match(row["local"])
            assert m, row["local"]
            year, month, day, hour, minute, second = (int(g) for g in m.groups()[:6])
            offset_east = (int(m.group(8)) + Fraction(int(m.group(9)), 60)) * (1 if m.group(7) == "+" else -1)
            for (ra, dec), got in zip(objects, row["objects"]):
                want = ref.observe(tuple(map(exact, lat)), tuple(map(exact, lon)), -offset_east,
                                   tuple(map(exact, ra)), tuple(map(exact, dec)),
                                   (month, day, year), (hour, minute, second))
                expected = {
                    "altitude": json_number(ref.number_text(want["ELEV"])),
                    "azimuth": json_number(ref.number_text(want["AZM"])),
                    "airmass": json_number(ref.number_text(want["X"])),
                    "transmissivity": [json_number(ref.number_text(
                        ref.transmissivity(want["X"], ref.f32(exact(k))))) for k in ks],
                }
                actual = {key: got[key] for key in expected}
                checked += 1
                if actual != expected:
                    failures += 1
                    print(f"{description}: {row['local']}: got {actual}, want {expected}")
                assert got["hour_angle"] is None and got["moon_distance"] is None
    # Where the transmissivity overflows, the calculator prints its infinity
    # ("9.999999E+998"): text and CSV show that field, JSON has null.
    k, lat, lon, ra, dec = "100", ("40", "", ""), ("-80", "", ""), ("18", "36", "56.34"), ("+38", "47", "01.3")
    args = ["--site", "40,-80", "--zone", "America/New_York", "--date", "2024-01-10", "--object", "Vega=18:36:56.34,+38:47:01.3",
            "--k", k, "--step", "60", "--model", "calculator"]
    rows = list(csv.DictReader(io.StringIO(subprocess.run([PROGRAM, *args, "--format", "csv"], capture_output=True,
                                                          text=True, check=True).stdout)))
    text = subprocess.run([PROGRAM, *args], capture_output=True, text=True, check=True).stdout
    infinities = 0
    for row in rows:
        m = ROW_TIME.match(row["local"])
        year, month, day, hour, minute, second = (int(g) for g in m.groups()[:6])
        want = ref.observe(tuple(map(exact, lat)), tuple(map(exact, lon)), 5, tuple(map(exact, ra)),
                           tuple(map(exact, dec)), (month, day, year), (hour, minute, second))
        a = ref.transmissivity(want["X"], ref.f32(exact(k)))
        # The number format's field for an infinity: its largest seven
        # digits at its largest exponent.
        printed = "9.999999E+998" if math.isinf(a) else ref.number_text(a).strip()
        shown = json_number(printed) if "E+998" not in printed else printed
        infinities += "E+998" in printed
        line = f"{hour:02}:{minute:02}  "
        in_text = [t for t in text.splitlines() if t.startswith(line)]
        if row["transmissivity_100"] != shown or not in_text or not in_text[0].endswith(" " + shown):
            failures += 1
            print(f"k 100 at {row['local']}: CSV {row['transmissivity_100']!r}, text {in_text}, want {shown!r}")
    if infinities == 0:
        failures += 1
        print("k 100: no row's transmissivity overflowed, the case shows nothing")
    # A body of the solar system: each row types its apparent place of date
    # at the row's instant, RA to 0.01 s and Dec to 0.1" (within rounding of
    # the modern model's place at that instant); the digits are the
    # calculator's for those fields. The Moon on 2024-03-10 crosses the
    # equator during the night: between 0 and -1 degree its sign rides on the
    # minutes and seconds, the calculator reading the sign of the degrees
    # alone.
    body_cases = [
        ("Jupiter from New York", ["--site", "40.7,-74", "--zone", "America/New_York", "--date", "2024-01-15",
                                   "--object", "Jupiter", "--k", "0.2", "--step", "60"], ("40.7", "", ""),
         ("-74", "", ""), ["0.2"]),
        ("the Moon crossing the equator", ["--site", "0,0", "--zone", "UTC", "--date", "2024-03-10",
                                           "--object", "Moon", "--step", "20"], ("0", "", ""), ("0", "", ""), []),
    ]
    near_zero = 0
    for description, args, lat, lon, ks in body_cases:
        typed_doc = json.loads(subprocess.run([PROGRAM, *args, "--model", "calculator", "--format", "json"],
                                              capture_output=True, text=True, check=True).stdout,
                               parse_float=str, parse_int=str)
        modern_doc = json.loads(subprocess.run([PROGRAM, *args, "--format", "json"], capture_output=True,
                                               text=True, check=True).stdout)
        assert [r["utc"] for r in typed_doc["rows"]] == [r["utc"] for r in modern_doc["rows"]], description
        for row, modern in zip(typed_doc["rows"], modern_doc["rows"]):
            got, place = row["objects"][0], modern["objects"][0]
            ra, dec = float(got["ra_of_date"]), float(got["dec_of_date"])
            centiseconds, tenths = round(ra * 360000), round(abs(dec) * 36000)
            on_grid = abs(centiseconds / 360000 - ra) < 2e-7 and abs(tenths / 36000 - abs(dec)) < 2e-6
            rounded = (abs(ra - place["ra_of_date"]) * 3600 <= 0.005 + 0.0008 and
                       abs(dec - place["dec_of_date"]) * 3600 <= 0.05 + 0.008)
            h, m, cs = centiseconds // 360000, centiseconds // 6000 % 60, centiseconds % 6000
            d, am, ts = tenths // 36000, tenths // 600 % 60, tenths % 600
            ra_fields = (Fraction(h), Fraction(m), Fraction(cs, 100))
            if dec < 0 and d == 0:
                near_zero += 1
                dec_fields = (Fraction(0), -Fraction(am), -Fraction(ts, 10))
            else:
                dec_fields = (Fraction(-d if dec < 0 else d), Fraction(am), Fraction(ts, 10))
            m_ = ROW_TIME.match(row["local"])
            year, month, day, hour, minute, second = (int(g) for g in m_.groups()[:6])
            offset_east = (int(m_.group(8)) + Fraction(int(m_.group(9)), 60)) * (1 if m_.group(7) == "+" else -1)
            want = ref.observe(tuple(map(exact, lat)), tuple(map(exact, lon)), -offset_east, ra_fields, dec_fields,
                               (month, day, year), (hour, minute, second))
            expected = {
                "altitude": json_number(ref.number_text(want["ELEV"])),
                "azimuth": json_number(ref.number_text(want["AZM"])),
                "airmass": json_number(ref.number_text(want["X"])),
                "transmissivity": [json_number(ref.number_text(
                    ref.transmissivity(want["X"], ref.f32(exact(k))))) for k in ks],
            }
            actual = {key: got[key] for key in expected}
            checked += 1
            if actual != expected or not on_grid or not rounded:
                failures += 1
                print(f"{description}: {row['local']}: typed {got['ra_of_date']}, {got['dec_of_date']} "
                      f"(modern {place['ra_of_date']}, {place['dec_of_date']}): got {actual}, want {expected}")
    if near_zero == 0:
        failures += 1
        print("the Moon crossing the equator: no row between 0 and -1 degree, the case shows nothing")
    print(f"{checked} object rows checked, {failures} differ")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
