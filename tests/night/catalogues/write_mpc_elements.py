"""Lines in the Minor Planet Center's element layouts, written from Debian's
kstars-data and checked two ways.

kstars-data carries the MPC's comet elements (cometels.json.gz: CometEls.txt
as JSON, with H and G) and JPL's minor planet elements (asteroids.dat, JSON
from JPL's small-body database). This script writes them as CometEls.txt and
MPCORB.DAT lines, packing designations and epochs itself, reads the files back
with Skyfield's readers (skyfield.data.mpc) and checks every value against
its source to the digits written; given the C++ reader's tool
(read_elements_tool), it checks that the tool reads every line and gets the
same elements, worked out here from the source (perihelion times as JDs from
Python's dates, q = a(1 - e) and T = epoch - M/n for minor planets).

Usage:
  write_mpc_elements.py COMETS_FILE MPCORB_FILE [--reader READ_ELEMENTS_TOOL]
  write_mpc_elements.py --mpcorb-lines N FILE
The second form writes N minor planet lines (the real ones over and over,
under numbers and provisional designations of every packed form) for a
benchmark, and with --reader checks them too.
"""
import datetime as dt
import gzip
import io
import json
import math
import re
import subprocess
import sys

from skyfield.data import mpc

COMETS = "/usr/share/kstars/cometels.json.gz"
ASTEROIDS = "/usr/share/kstars/asteroids.dat"
BASE62 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
ORDER = "ABCDEFGHJKLMNOPQRSTUVWXYZ"  # half-months A-Y, order letters A-Z, no I
J2000_DATE = dt.date(2000, 1, 1)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def julian_day(year, month, day):
    """JD of 0h on a Gregorian date (Python's own calendar)."""
    return (dt.date(year, month, day) - J2000_DATE).days + 2451544.5


# Packing, from the MPC's pages on packed designations and packed dates.
def pack_number(number):
    if number < 100000:
        return f"{number:05d}"
    if number < 620000:
        return BASE62[number // 10000] + f"{number % 10000:04d}"
    rest, digits = number - 620000, ""
    for _ in range(4):
        rest, digit = divmod(rest, 62)
        digits = BASE62[digit] + digits
    return "~" + digits


def pack_year(year):
    return "IJK"[year // 100 - 18] + f"{year % 100:02d}"


def pack_provisional(text):
    """'2024 YR4' -> 'K24Y04R', '2026 CZ6190' -> '_QC0aEM', '2040 P-L' ->
    'PLS2040'; None for a form not packed here."""
    m = re.fullmatch(r"(\d{4}) (P-L|T-[123])", text)
    if m:
        return {"P-L": "PLS", "T-1": "T1S", "T-2": "T2S", "T-3": "T3S"}[m[2]] + m[1]
    m = re.fullmatch(r"(\d{4}) ([A-Y])([A-Z])(\d*)", text)
    if not m or not 1800 <= int(m[1]) <= 2099:
        return None
    year, half, letter, cycle = int(m[1]), m[2], m[3], int(m[4] or 0)
    if cycle < 620:
        return pack_year(year) + half + BASE62[cycle // 10] + str(cycle % 10) + letter
    count, digits = (cycle - 620) * 25 + ORDER.index(letter), ""
    for _ in range(4):
        count, digit = divmod(count, 62)
        digits = BASE62[digit] + digits
    return "_" + BASE62[year - 2000] + half + digits


def pack_comet_provisional(text):
    """'2013 R3-A' -> 'K13R03a', '1995 O1' -> 'J95O010'."""
    m = re.fullmatch(r"(\d{4}) ([A-Y])(\d+)(?:-([A-Z]))?", text)
    year, order = int(m[1]), int(m[3])
    return pack_year(year) + m[2] + BASE62[order // 10] + str(order % 10) + (m[4] or "0").lower()


def pack_date(date):
    return pack_year(date.year) + BASE62[date.month] + BASE62[date.day]


def fixed(value, width, decimals):
    return " " * width if value is None else f"{value:{width}.{decimals}f}"


# CometEls.txt.
def comet_designation(row):
    """The readable designation and name the MPC's field gives."""
    text = row["Designation_and_name"]
    if "Comet_num" in row:
        designation, _, name = text.partition("/")
        return designation, name
    m = re.fullmatch(r"(.*?)(?: \((.*)\))?", text)
    return m[1], m[2] or ""


def comet_line(row):
    number = f"{row['Comet_num']:04d}" if "Comet_num" in row else "    "
    if "Comet_num" in row:
        packed = f"{row.get('Provisional_packed_desig', ''):>7}"
    else:
        packed = row["Provisional_packed_desig"]
    if "Epoch_year" in row:
        epoch = f"{row['Epoch_year']:04d}{row['Epoch_month']:02d}{row['Epoch_day']:02d}"
    else:
        epoch = " " * 8
    return (f"{number}{row['Orbit_type']}{packed}  {row['Year_of_perihelion']:4d} "
            f"{row['Month_of_perihelion']:02d} {row['Day_of_perihelion']:7.4f} "
            f"{row['Perihelion_dist']:9.6f}  {row['e']:8.6f}  {row['Peri']:8.4f}  {row['Node']:8.4f}  "
            f"{row['i']:8.4f}  {epoch}  {fixed(row.get('H'), 4, 1)} {fixed(row.get('G'), 4, 1)}  "
            f"{row['Designation_and_name']:56} {row['Ref']:9}")


def comet_expected(row):
    designation, name = comet_designation(row)
    year, month, day = row["Year_of_perihelion"], row["Month_of_perihelion"], round(row["Day_of_perihelion"], 4)
    T = julian_day(year, month, 1) + day - 1
    epoch = julian_day(row["Epoch_year"], row["Epoch_month"], row["Epoch_day"]) if "Epoch_year" in row else T
    return {"kind": "comet", "designation": designation, "name": name,
            "q": round(row["Perihelion_dist"], 6), "e": round(row["e"], 6), "i": round(row["i"], 4),
            "node": round(row["Node"], 4), "peri": round(row["Peri"], 4), "T": T, "epoch": epoch,
            "H": round(row["H"], 1), "G": round(row["G"], 1)}


# MPCORB.DAT, from JPL's elements.
def asteroid_rows():
    with open(ASTEROIDS) as f:
        data = json.load(f)
    fields = data["fields"]
    rows = []
    for values in data["data"]:
        row = dict(zip(fields, values))
        m = re.fullmatch(r"\s*(\d+) (.*)", row["full_name"])
        if m:
            number, rest = int(m[1]), m[2]
            if rest.startswith("("):
                row["readable"], row["name"] = f"({number}) {rest[1:-1]}", ""
            else:
                row["name"] = re.sub(r" \(.*\)$", "", rest)
                row["readable"] = f"({number}) {row['name']}"
            row["designation"], row["packed"] = str(number), pack_number(number)
        else:
            provisional = row["full_name"].strip()[1:-1]
            row["designation"], row["readable"], row["name"] = provisional, provisional, ""
            row["packed"] = pack_provisional(provisional)
        # Those with every element, which MPCORB.DAT can hold (a few have no
        # mean anomaly or H; none is hyperbolic).
        needed = ["H", "epoch_mjd", "e", "a", "i", "om", "w", "ma", "per_y"]
        if row["packed"] is not None and all(row[key] is not None for key in needed) and float(row["e"]) < 1:
            rows.append(row)
    return rows


def mpcorb_values(row):
    """The values a line holds, each rounded as written."""
    epoch = dt.date(1858, 11, 17) + dt.timedelta(days=int(row["epoch_mjd"]))
    n = 360 / (float(row["per_y"]) * 365.25)
    return {"H": round(float(row["H"]), 2), "G": None if row["G"] is None else round(float(row["G"]), 2),
            "epoch": epoch, "M": round(float(row["ma"]), 5), "w": round(float(row["w"]), 5),
            "node": round(float(row["om"]), 5), "i": round(float(row["i"]), 5), "e": round(float(row["e"]), 7),
            "n": round(n, 8), "a": round(float(row["a"]), a_decimals(row)), "a_decimals": a_decimals(row)}


def a_decimals(row):
    """f11.7 for a, as many places as fit past 1000 AU (the MPC's way too)."""
    return 7 if float(row["a"]) < 999.99999995 else 6


def mpcorb_line(row, values):
    v = values
    return (f"{row['packed']:7} {v['H']:5.2f} {fixed(v['G'], 5, 2)} {pack_date(v['epoch'])} {v['M']:9.5f}  "
            f"{v['w']:9.5f}  {v['node']:9.5f}  {v['i']:9.5f}  {v['e']:9.7f} {v['n']:11.8f} {v['a']:11.{v['a_decimals']}f}  "
            f"0 JPL{row['orbit_id'][-6:]:>6}  1000  10 2000-2022 0.50 M-v 38h JPL        0000 "
            f"{row['readable']:28}20220809")


def mpcorb_expected(row, v):
    epoch = julian_day(v["epoch"].year, v["epoch"].month, v["epoch"].day)
    M = math.fmod(v["M"], 360.0)
    M = M - 360 if M > 180 else M + 360 if M < -180 else M
    return {"kind": "minorPlanet", "designation": row["designation"], "name": row["name"],
            "q": v["a"] * (1 - v["e"]), "e": v["e"], "i": v["i"], "node": v["node"], "peri": v["w"],
            "T": epoch - M / v["n"], "epoch": epoch, "H": v["H"], "G": 0.15 if v["G"] is None else v["G"]}


def compare_tool(tool, path, expected):
    """The C++ reader's values, line by line, against the expected ones."""
    result = subprocess.run([tool, path], capture_output=True, text=True)
    check(result.returncode == 0, f"{tool} {path}: status {result.returncode}: {result.stderr[:200]}")
    lines = result.stdout.splitlines()
    check(len(lines) == len(expected), f"{path}: {len(lines)} lines read, {len(expected)} written")
    for line, want in zip(lines, expected):
        fields = line.split("\t")
        if fields[0] != want["kind"]:
            check(False, f"{path}: {want['designation']}: {line}")
            continue
        got = dict(zip(["kind", "designation", "name", "q", "e", "i", "node", "peri", "T", "epoch", "H", "G"],
                       fields))
        where = f"{path}: {want['designation']}"
        check(got["designation"] == want["designation"], f"{where}: designation {got['designation']!r}")
        check(got["name"] == want["name"], f"{where}: name {got['name']!r}, not {want['name']!r}")
        for key in ["q", "e", "i", "node", "peri", "T", "epoch", "H", "G"]:
            value = float(got[key]) if got[key] != "none" else None
            # The JDs to a microsecond; the rest to a part in 10^14.
            tolerance = 1e-11 if key in ("T", "epoch") else 1e-14 * max(1.0, abs(want[key]))
            check(value is not None and abs(value - want[key]) <= tolerance,
                  f"{where}: {key} {got[key]}, not {want[key]!r}")


def write_and_check(comets_path, mpcorb_path, tool):
    with gzip.open(COMETS) as f:
        comets = json.load(f)
    comet_lines = [comet_line(row) for row in comets]
    with open(comets_path, "w") as f:
        f.write("\n".join(comet_lines) + "\n")
    rows = asteroid_rows()
    values = [mpcorb_values(row) for row in rows]
    with open(mpcorb_path, "w") as f:
        # MPCORB.DAT's header: free text to a line of dashes.
        f.write("MINOR PLANET CENTER ORBIT DATABASE (MPCORB)\n\n"
                "Des'n     H     G   Epoch     M        Peri.      Node       Incl.       e            n"
                "           a        Reference #Obs #Opp    Arc    rms  Perts   Computer\n" + "-" * 160 + "\n")
        f.write("\n".join(mpcorb_line(row, v) for row, v in zip(rows, values)) + "\n")

    # Skyfield's readers against the sources, to the digits written.
    with open(comets_path, "rb") as f:
        frame = mpc.load_comets_dataframe(f)
    check(len(frame) == len(comets), f"skyfield read {len(frame)} comets of {len(comets)}")
    for row, read in zip(comets, frame.itertuples()):
        where = row["Designation_and_name"]
        check(read.designation == row["Designation_and_name"], f"{where}: designation {read.designation!r}")
        check((read.perihelion_year, read.perihelion_month) ==
              (row["Year_of_perihelion"], row["Month_of_perihelion"]), f"{where}: perihelion date")
        for column, key, decimals in [("perihelion_day", "Day_of_perihelion", 4), ("perihelion_distance_au",
                                      "Perihelion_dist", 6), ("eccentricity", "e", 6),
                                      ("argument_of_perihelion_degrees", "Peri", 4),
                                      ("longitude_of_ascending_node_degrees", "Node", 4),
                                      ("inclination_degrees", "i", 4), ("magnitude_g", "H", 1),
                                      ("magnitude_k", "G", 1)]:
            check(abs(getattr(read, column) - row[key]) <= 0.5 * 10.0 ** -decimals + 1e-12,
                  f"{where}: {column} {getattr(read, column)} for {row[key]}")
    with open(mpcorb_path, "rb") as f:
        head = b"".join(f.readline() for _ in range(4))
        frame = mpc.load_mpcorb_dataframe(f)
    check(head.endswith(b"-" * 160 + b"\n"), "the header ends in dashes")
    check(len(frame) == len(rows), f"skyfield read {len(frame)} minor planets of {len(rows)}")
    for row, read in zip(rows, frame.itertuples()):
        where = row["full_name"].strip()
        check(read.designation_packed == row["packed"], f"{where}: packed {read.designation_packed}")
        check(read.designation == row["readable"], f"{where}: readable {read.designation!r}")
        check(read.epoch_packed == pack_date(dt.date(1858, 11, 17) + dt.timedelta(days=int(row["epoch_mjd"]))),
              f"{where}: epoch {read.epoch_packed}")
        sources = {"magnitude_H": (row["H"], 2), "mean_anomaly_degrees": (row["ma"], 5),
                   "argument_of_perihelion_degrees": (row["w"], 5),
                   "longitude_of_ascending_node_degrees": (row["om"], 5), "inclination_degrees": (row["i"], 5),
                   "eccentricity": (row["e"], 7), "semimajor_axis_au": (row["a"], a_decimals(row)),
                   "mean_daily_motion_degrees": (360 / (float(row["per_y"]) * 365.25), 8)}
        if row["G"] is not None:
            sources["magnitude_G"] = (row["G"], 2)
        else:
            check(math.isnan(read.magnitude_G), f"{where}: G {read.magnitude_G} for a blank")
        for column, (source, decimals) in sources.items():
            check(abs(getattr(read, column) - float(source)) <= 0.5 * 10.0 ** -decimals + 1e-12,
                  f"{where}: {column} {getattr(read, column)} for {source}")

    if tool:
        compare_tool(tool, comets_path, [comet_expected(row) for row in comets])
        compare_tool(tool, mpcorb_path, [mpcorb_expected(row, v) for row, v in zip(rows, values)])
    return len(comets), len(rows)


def write_generated(count, path, tool):
    """count lines of the real minor planets' elements under numbers from 1
    and provisional designations of every packed form, in turn."""
    rows = asteroid_rows()
    values = [mpcorb_values(row) for row in rows]
    expected = []
    with open(path, "w") as f:
        for k in range(count):
            row = dict(rows[k % len(rows)])
            if k % 2 == 0:
                number = 1 + k * 7919 % 2000000  # past 620000 as well
                row["designation"], row["packed"] = str(number), pack_number(number)
                row["readable"], row["name"] = f"({number}) {row['name'] or 'Generated'}", row["name"] or "Generated"
            else:
                cycle = k * 104729 % 5000  # past cycle 619 as well
                provisional = f"{2000 + k % 36} {ORDER[k % 24]}{ORDER[k // 24 % 25]}{cycle or ''}"
                row["designation"], row["packed"] = provisional, pack_provisional(provisional)
                row["readable"], row["name"] = provisional, ""
            f.write(mpcorb_line(row, values[k % len(rows)]) + "\n")
            if tool:
                expected.append(mpcorb_expected(row, values[k % len(rows)]))
    if tool:
        compare_tool(tool, path, expected)


def main():
    args = sys.argv[1:]
    tool = None
    if "--reader" in args:
        at = args.index("--reader")
        tool = args[at + 1]
        del args[at:at + 2]
    if args[:1] == ["--mpcorb-lines"]:
        write_generated(int(args[1]), args[2], tool)
        print(f"{args[1]} minor planet lines written to {args[2]}")
    else:
        comets, planets = write_and_check(args[0], args[1], tool)
        print(f"{comets} comets and {planets} minor planets written and read back")
    for failure in failures[:40]:
        print("FAIL:", failure)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
