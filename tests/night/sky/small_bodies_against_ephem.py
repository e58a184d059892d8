#!/usr/bin/env python3
"""Comets and minor planets of the planner against PyEphem's.

Usage: small_bodies_against_ephem.py PATH_TO_QUELMARIS_NIGHT

The elements are kstars-data's (its comets and minor planets, of 2022),
written in the Minor Planet Center's layouts by write_mpc_elements.py into a
temporary folder. Seeded random bodies with |e - 1| >= 0.02 (24 comets, 24
minor planets, and both hyperbolic comets), up to six to a run on a random
night within a year of each one's epoch at a random site (latitude -60..60,
any longitude, height 0-3000 m), planned with --elements FILE --object
DESIGNATION... --format json; and each comet that passes within 0.2 AU of
the Sun within a year of its epoch, on the night of its perihelion, where
its path bends most. PyEphem's
body is built from the same values as written, attribute by attribute:
EllipticalBody (a, M at an epoch; a comet's a = q / (1 - e), M = 0 at
perihelion) or HyperbolicBody (q, perihelion), elements of the ecliptic and
equinox of J2000; magnitudes H, G for a minor planet (G 0.15 where the line
has none) and g = H, k = G for a comet (m = g + 5 log Delta + 2.5 k log r).
PyEphem moves the orbit in TT from epochs read as TT (as the Minor Planet
Center's are), so the elements' JDs go in unchanged; its dates are UT with
its own Delta T, so each of its dates is shifted to the planner's TT (UT1 =
UTC plus the planner's Delta T, reference_erfa.py).

Checked, the worst printed:
  - the astrometric geocentric J2000 place at "place_at" (PyEphem's a_ra,
    a_dec from a geocentric computation) within 2" in RA x cos Dec and in
    Dec; the magnitude there within 0.05 (PyEphem keeps magnitudes to
    0.01); the distances from the Sun and the Earth within 2e-6 AU and
    1e-6 of themselves (PyEphem's are single precision, its Earth's
    distance series cut) and the elongation within 0.003 degree;
  - every row's altitude and azimuth (x cos altitude) within 0.003 degree:
    PyEphem's topocentric apparent place, unrefracted (pressure 0), at the
    planner's TT, turned by PyEphem's sidereal time at the row's UT;
  - the state, the transit (PyEphem's upper transit nearest place_at)
    within 10 s, the rising before it and the setting after it (the centre
    at -0:34, pressure 0) within 20 s; nights where the body passes within
    0.3 degree of that horizon at a transit are skipped and counted.
Then the name forms: each form of a body gives the same JSON, a name no
body has gives status 2 and one line with "nearest:", a name two bodies
share status 2 and one line; neither writes to stdout.

QUELMARIS_QUICK=1 takes 3 random comets and 3 minor planets (the hyperbolic
and perihelion cases and the names as ever).
"""
import datetime as dt
import json
import math
import os
import random
import subprocess
import sys
import tempfile

import ephem

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "catalogues"))
from reference_erfa import delta_t  # noqa: E402
import write_mpc_elements as mpc  # noqa: E402

PROGRAM = sys.argv[1]
QUICK = bool(os.environ.get("QUELMARIS_QUICK"))
ELLIPTIC_COMETS, MINOR_PLANETS = (3, 3) if QUICK else (24, 24)
UNIX_DUBLIN = 25567.5  # ephem.Date('1970/1/1')
DUBLIN_JD = 2415020.0
HORIZON = -34 / 60
ARCSEC = 1 / 3600

failures, worst, counts, skipped = [], {}, {}, {}


def close(what, ours, reference, tolerance, context):
    if ours is None or reference is None:
        if (ours is None) != (reference is None):
            failures.append(f"{what}: ours {ours}, PyEphem {reference} ({context})")
        return
    error = abs(ours - reference)
    counts[what] = counts.get(what, 0) + 1
    if error >= worst.get(what, (-1.0, ""))[0]:
        worst[what] = (error, context)
    if not error <= tolerance:
        failures.append(f"{what}: ours {ours:.7f}, PyEphem {reference:.7f}, off {error:.7f} ({context})")


def edate(t):
    return ephem.Date(UNIX_DUBLIN + t / 86400.0)


def unix(d):
    return (float(d) - UNIX_DUBLIN) * 86400.0


def instant(text):
    return dt.datetime.fromisoformat(text.replace("Z", "+00:00")).timestamp() if text else None


def date_at_tt(t):
    """PyEphem's date (UT) whose TT by its Delta T is the planner's TT at t."""
    tt = t + delta_t(2000 + (t - 946684800) / (365.2425 * 86400))
    d = UNIX_DUBLIN + tt / 86400.0
    for _ in range(3):
        d = UNIX_DUBLIN + (tt - ephem.delta_t(ephem.Date(d))) / 86400.0
    return ephem.Date(d)


def observer(site, t, horizon=0.0):
    o = ephem.Observer()
    o.lat, o.lon = math.radians(site[0]), math.radians(site[1])
    o.elevation = site[2]
    o.pressure = 0
    o.horizon = math.radians(horizon)
    o.date = edate(t)
    return o


# The bodies: each a dict of the values as written, with its line.
def comets():
    bodies = []
    for row in mpc.json.load(mpc.gzip.open(mpc.COMETS)):
        v = mpc.comet_expected(row)
        v["line"] = mpc.comet_line(row)
        bodies.append(v)
    return bodies


def minor_planets():
    bodies = []
    for row in mpc.asteroid_rows():
        v = mpc.mpcorb_values(row)
        epoch = mpc.julian_day(v["epoch"].year, v["epoch"].month, v["epoch"].day)
        bodies.append({"kind": "minorPlanet", "designation": row["designation"], "a": v["a"], "e": v["e"],
                       "i": v["i"], "node": v["node"], "peri": v["w"], "M": v["M"], "epoch": epoch,
                       "H": v["H"], "G": 0.15 if v["G"] is None else v["G"], "line": mpc.mpcorb_line(row, v)})
    return bodies


def ephem_body(v):
    if v["kind"] == "comet" and v["e"] > 1:
        b = ephem.HyperbolicBody()
        b._q, b._epoch_p = v["q"], v["T"] - DUBLIN_JD
    else:
        b = ephem.EllipticalBody()
        if v["kind"] == "comet":
            b._a, b._M, b._epoch_M = v["q"] / (1 - v["e"]), 0.0, v["T"] - DUBLIN_JD
        else:
            b._a, b._M, b._epoch_M = v["a"], v["M"], v["epoch"] - DUBLIN_JD
    b._e, b._inc, b._Om, b._om = v["e"], v["i"], v["node"], v["peri"]
    b._epoch = ephem.Date("2000/1/1.5")
    if v["kind"] == "comet":
        b._g, b._k = v["H"], v["G"]
    else:
        b._H, b._G = v["H"], v["G"]
    return b


def run(args):
    return subprocess.run([PROGRAM, *args], capture_output=True, text=True)


def check_place(v, entry, context):
    """The geocentric place and physics at the middle of the night."""
    b = ephem_body(v)
    b.compute(date_at_tt(instant(entry["place_at"])))
    dec = math.radians(entry["dec"])
    dra = (entry["ra"] * 15 - math.degrees(b.a_ra) + 180) % 360 - 180
    close("RA x cos Dec (arcsec)", dra * math.cos(dec) / ARCSEC, 0.0, 2.0, context)
    close("Dec (arcsec)", entry["dec"] / ARCSEC, math.degrees(b.a_dec) / ARCSEC, 2.0, context)
    close("magnitude", entry["magnitude"], b.mag, 0.05, context)
    for what, ours, reference in [("distance from the Sun (AU)", entry["sun_distance_au"], b.sun_distance),
                                  ("distance from the Earth (AU)", entry["distance_au"], b.earth_distance)]:
        close(what, ours, reference, 2e-6 + 1e-6 * reference, context)
    close("elongation (deg)", entry["elongation"], abs(math.degrees(b.elong)), 0.003, context)


def horizontal_at_same_tt(v, site, t):
    """PyEphem's topocentric apparent place at the planner's TT, turned by
    PyEphem's apparent sidereal time at the row's UT."""
    o = observer(site, 0)
    o.date = date_at_tt(t)
    b = ephem_body(v)
    b.compute(o)
    h = float(observer(site, t).sidereal_time()) - float(b.ra)
    lat, dec = math.radians(site[0]), float(b.dec)
    alt = math.asin(math.sin(lat) * math.sin(dec) + math.cos(lat) * math.cos(dec) * math.cos(h))
    az = math.atan2(-math.cos(dec) * math.sin(h),
                    math.sin(dec) * math.cos(lat) - math.cos(dec) * math.sin(lat) * math.cos(h))
    return math.degrees(alt), math.degrees(az) % 360


def check_rows(v, k, site, doc, context):
    for row in doc["rows"]:
        got = row["objects"][k]
        alt, az = horizontal_at_same_tt(v, site, instant(row["utc"]))
        where = f"{row['utc']} {context}"
        close("altitude (deg)", got["altitude"], alt, 0.003, where)
        daz = (got["azimuth"] - az + 180) % 360 - 180
        close("azimuth x cos alt (deg)", daz * math.cos(math.radians(alt)), 0.0, 0.003, where)


def altitude(v, site, d):
    o = observer(site, 0)
    o.date = d
    b = ephem_body(v)
    b.compute(o)
    return math.degrees(b.alt)


def check_events(v, site, entry, context):
    middle = edate(instant(entry["place_at"]))
    b = ephem_body(v)
    o = observer(site, 0)
    o.date = middle
    later = o.next_transit(b)
    o.date = middle
    earlier = o.previous_transit(b)
    transit = min(later, earlier, key=lambda d: abs(float(d) - float(middle)))
    close("transit (s)", instant(entry["transit"]), unix(transit), 10, context)
    o.date = transit
    before = o.previous_antitransit(b)
    o.date = transit
    after = o.next_antitransit(b)
    around = [altitude(v, site, d) for d in (transit, before, after)]
    if any(abs(a - HORIZON) < 0.3 for a in around):
        skipped["grazing nights"] = skipped.get("grazing nights", 0) + 1
        return
    state = ("never up" if around[0] < HORIZON else
             "always up" if min(around[1:]) > HORIZON else "rises and sets")
    counts["states"] = counts.get("states", 0) + 1
    if entry["state"] != state:
        failures.append(f"state: ours {entry['state']}, PyEphem {state} ({context})")
        return
    o = observer(site, 0, HORIZON)
    if around[1] < HORIZON < around[0]:
        o.date = transit
        close("rise (s)", instant(entry["rise"]), unix(o.previous_rising(b, use_center=True)), 20, context)
    if around[2] < HORIZON < around[0]:
        o.date = transit
        close("set (s)", instant(entry["set"]), unix(o.next_setting(b, use_center=True)), 20, context)


def compare(chosen, files, rng):
    """Each group of bodies on one night: a night within a year of each
    body's epoch (or the perihelion night the group was made for)."""
    for group, jd in chosen:
        site = (round(rng.uniform(-60, 60), 4), round(rng.uniform(-180, 180), 4), round(rng.uniform(0, 3000)))
        if jd is None:
            jd = max(v["epoch"] for v in group) - 365 + rng.randint(0, 730 - round(
                max(v["epoch"] for v in group) - min(v["epoch"] for v in group)))
        day = mpc.J2000_DATE + dt.timedelta(days=math.floor(jd - 2451544.5))
        args = ["--site", ",".join(map(str, site)), "--zone", "UTC", "--date", day.isoformat(), "--format", "json",
                "--step", "45", "--elements", files["comet"], "--elements", files["minorPlanet"]]
        for v in group:
            args += ["--object", v["designation"]]
        where = f"at {site} on {day}"
        result = run(args)
        if result.returncode != 0:
            failures.append(f"status {result.returncode}: {result.stderr.strip()} ({where})")
            continue
        doc = json.loads(result.stdout)
        for k, (v, entry) in enumerate(zip(group, doc["objects"])):
            context = f"{v['designation']} e {v['e']} {where}"
            if entry["designation"] != v["designation"]:
                failures.append(f"found {entry['designation']} for {context}")
                continue
            counts["nights of a body"] = counts.get("nights of a body", 0) + 1
            check_place(v, entry, context)
            check_rows(v, k, site, doc, context)
            check_events(v, site, entry, context)


def groups(bodies, size):
    """The bodies in groups of up to size whose epochs are within two years
    of one another, in their order."""
    out = []
    for v in bodies:
        for group in out:
            if len(group) < size and all(abs(w["epoch"] - v["epoch"]) <= 700 for w in group):
                group.append(v)
                break
        else:
            out.append([v])
    return out


def check_names(comets_file, mpcorb_file):
    """Each form of a name finds the same body; an unknown name and a shared
    one are refused with one line."""
    def night(name, files):
        args = ["--site", "52.5,13.4,40", "--zone", "UTC", "--date", "2022-11-20", "--object", name,
                "--format", "json"]
        for f in files:
            args += ["--elements", f]
        return run(args)

    both = [comets_file, mpcorb_file]
    # (433) Eros with both files; the comets with their file only, as (2688)
    # Halley shares 1P/Halley's name.
    for forms, files in [(["1P/Halley", "1P", "halley"], [comets_file]),
                         (["(433) Eros", "433", "Eros"], both),
                         (["C/2022 E3 (ZTF)", "c/2022e3"], [comets_file])]:
        outputs = [night(name, files) for name in forms]
        first = outputs[0]
        if first.returncode != 0 or json.loads(first.stdout)["objects"][0]["kind"] != "small body":
            failures.append(f"{forms[0]}: status {first.returncode}: {first.stderr.strip()}")
            continue
        for name, result in zip(forms[1:], outputs[1:]):
            if result.returncode != 0 or result.stdout != first.stdout:
                failures.append(f"{name} gives other JSON than {forms[0]} (status {result.returncode}, "
                                f"{result.stderr.strip()!r})")
    # The listing of both files in every format: the same bodies, named and
    # kinded alike in JSON and CSV, and in the text and the chart.
    listing = ["--site", "52.5,13.4,40", "--zone", "UTC", "--date", "2022-11-20", "--elements", comets_file,
               "--elements", mpcorb_file, "--catalog", "elements", "--brighter-than", "11", "--top", "8"]
    outputs = {f: run(listing + ["--format", f]) for f in ["json", "csv", "text", "svg"]}
    if any(r.returncode != 0 for r in outputs.values()):
        failures.append("listing: " + "; ".join(f"{f} status {r.returncode} {r.stderr.strip()!r}"
                                                for f, r in outputs.items()))
    else:
        listed = [(o["name"], o["kind"], o["type"]) for o in json.loads(outputs["json"].stdout)["objects"]]
        rows = [line.split(",") for line in outputs["csv"].stdout.splitlines()[1:]]
        if not listed or any(kind != "small body" or kind_type not in ("comet", "minor planet")
                             for _, kind, kind_type in listed):
            failures.append(f"listing JSON: {listed}")
        if [(r[0].strip('"'), r[1], r[2]) for r in rows] != listed:
            failures.append(f"listing CSV: {rows[:3]} against JSON {listed[:3]}")
        for name, _, _ in listed:
            if name[:11] not in outputs["text"].stdout:
                failures.append(f"listing text: {name} missing")
    for name, words in [("Halleyy Comet", "nearest:"), ("Halley", "more than one object")]:
        result = night(name, both)
        if not (result.returncode == 2 and result.stdout == "" and result.stderr.count("\n") == 1
                and words in result.stderr):
            failures.append(f"{name}: status {result.returncode}, stdout {result.stdout[:80]!r}, "
                            f"stderr {result.stderr!r}")


def main():
    rng = random.Random(2022)
    all_comets, all_planets = comets(), minor_planets()
    eligible = [v for v in all_comets if abs(v["e"] - 1) >= 0.02]
    hyperbolic = [v for v in eligible if v["e"] > 1]
    # The comets that pass within 0.2 AU of the Sun within a year of their
    # epoch, on the night of their perihelion, where they move fastest.
    sungrazing = [v for v in eligible if v["q"] < 0.2 and abs(v["T"] - v["epoch"]) <= 365]
    bodies = (rng.sample([v for v in eligible if v["e"] < 1], ELLIPTIC_COMETS) + hyperbolic
              + rng.sample([v for v in all_planets if abs(v["e"] - 1) >= 0.02], MINOR_PLANETS))
    chosen = [(group, None) for group in groups(bodies, 6)] + [([v], v["T"]) for v in sungrazing
                                                                if v not in bodies]
    with tempfile.TemporaryDirectory() as folder:
        comets_file, mpcorb_file = os.path.join(folder, "CometEls.txt"), os.path.join(folder, "MPCORB.DAT")
        with open(comets_file, "w") as f:
            f.write("".join(v["line"] + "\n" for v in all_comets))
        with open(mpcorb_file, "w") as f:
            f.write("".join(v["line"] + "\n" for v in all_planets))
        # The chosen bodies' lines alone, for short runs.
        files = {"comet": os.path.join(folder, "chosen_comets.txt"),
                 "minorPlanet": os.path.join(folder, "chosen_minor_planets.txt")}
        for kind, path in files.items():
            with open(path, "w") as f:
                f.write("".join(v["line"] + "\n" for group, _ in chosen for v in group if v["kind"] == kind))
        compare(chosen, files, rng)
        check_names(comets_file, mpcorb_file)

    for what, (error, where) in sorted(worst.items()):
        print(f"worst {what}: {error:.6g} of {counts[what]} ({where})")
    for what, count in sorted(skipped.items()):
        print(f"skipped {what}: {count}")
    for f in failures[:40]:
        print("FAIL:", f)
    print(f"{counts.get('nights of a body', 0)} nights of a body compared ({len(hyperbolic)} hyperbolic comets, "
          f"{len(sungrazing)} comets at a perihelion within 0.2 AU) in {len(chosen)} runs; {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
