"""quelmaris-night's deep sky against OpenNGC as Debian's kstars-data carries
it (/usr/share/kstars/OpenNGC.kscat, read here with sqlite3, not the
generated table): every Messier object by every form of its name, in an
objects file, with its place, type, magnitude and size equal to the
catalogue's; every common name that names one object; every common name
shared by several objects refused with the designations it could mean;
names of the other catalogues (a star, a planet) before a nebula's; and
unknown names refused with the three nearest names of all the catalogues,
checked by an edit distance written here.

Usage: deep_sky_test.py PATH_TO_QUELMARIS_NIGHT

QUELMARIS_QUICK=1 takes every tenth row by its designation and numbers
(the sanitizers' tier, whose numbers are the release build's).
"""
import collections
import json
import os
import re
import sqlite3
import subprocess
import sys
import tempfile
import unicodedata

import ephem.stars

PROGRAM = sys.argv[1]
SOURCE = "/usr/share/kstars/OpenNGC.kscat"
UNKNOWN_TYPE = 255
TYPE_NAMES = {0: "star", 3: "open cluster", 4: "globular cluster", 5: "nebula",
              6: "planetary nebula", 7: "supernova remnant", 8: "galaxy", 13: "asterism",
              14: "galaxy cluster", 17: "multiple star"}
BODIES = ["Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto", "Moon"]
STARS = [line.split(",")[0] for line in ephem.stars.db.splitlines() if line.strip()]
NIGHT = ["--site", "45,7", "--zone", "UTC", "--date", "2024-01-10", "--step", "1440"]

QUICK = bool(os.environ.get("QUELMARIS_QUICK"))

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(args):
    return subprocess.run([PROGRAM, *NIGHT, *args], capture_output=True, text=True)


def designation(identifier):
    """'NGC0224' -> 'NGC 224', 'IC0080 NED01' -> 'IC 80 NED01', 'M 40' -> 'M 40'."""
    m = re.fullmatch(r"(NGC|IC|M) ?0*(\d+)(.*)", identifier)
    return f"{m.group(1)} {m.group(2)}{m.group(3)}"


def catalogue():
    connection = sqlite3.connect(f"file:{SOURCE}?mode=ro", uri=True)
    rows = []
    for kind, ra, dec, magnitude, name, long_name, identifier, major, minor in connection.execute(
            "SELECT type, ra, dec, magnitude, name, long_name, catalog_identifier, major_axis, "
            "minor_axis FROM cat WHERE type != ?", (UNKNOWN_TYPE,)):
        others = [p.strip() for p in long_name.split(",") if p.strip()]
        rows.append({
            "shown": name if name.startswith("M ") else designation(identifier),
            "designation": designation(identifier),
            "messier": int(name[2:]) if name.startswith("M ") else 0,
            "ra": ra / 15, "dec": dec, "type": TYPE_NAMES[kind], "magnitude": magnitude,
            "size": None if major is None else [major, minor],
            "common": [p for p in others if not re.match(r"(NGC|IC|PGC|UGC) \d", p)],
            "numbered": [p for p in others if re.fullmatch(r"(PGC|UGC) \d+", p)],
        })
    return rows


def plan_objects(names):
    """The JSON objects of a night of the names, given in an objects file."""
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False, encoding="utf-8") as f:
        f.write("# deep-sky names\n" + "\n".join(names) + "\n")
        path = f.name
    try:
        result = run(["--objects", path, "--format", "json"])
    finally:
        os.unlink(path)
    if result.returncode != 0:
        check(False, f"objects file: status {result.returncode}: {result.stderr.strip()}")
        return []
    return json.loads(result.stdout)["objects"]


def check_place(typed, got, row):
    where = f"{typed!r}"
    check(got["name"] == row["shown"], f"{where}: name {got['name']}, expected {row['shown']}")
    check(got["kind"] == "deep sky", f"{where}: kind {got['kind']}")
    check(abs(got["ra"] - row["ra"]) <= 0.6e-7, f"{where}: ra {got['ra']}, catalogue {row['ra']}")
    check(abs(got["dec"] - row["dec"]) <= 0.6e-6, f"{where}: dec {got['dec']}, catalogue {row['dec']}")
    check(got["type"] == row["type"], f"{where}: type {got['type']}, catalogue {row['type']}")
    check(got["magnitude"] == row["magnitude"], f"{where}: magnitude {got['magnitude']}, catalogue {row['magnitude']}")
    check(got["size"] == row["size"], f"{where}: size {got['size']}, catalogue {row['size']}")


def fold(name):
    """A name as matched: lower case, accents, spaces, tabs, hyphens and underscores left out."""
    decomposed = unicodedata.normalize("NFD", name)
    kept = "".join(c for c in decomposed if not unicodedata.combining(c) and c not in " \t-_")
    return kept.lower().encode("utf-8")


def edit_distance(a, b):
    """Insertions, deletions, substitutions and swaps of neighbours (each byte changed once)."""
    d = [[0] * (len(b) + 1) for _ in range(len(a) + 1)]
    for i in range(len(a) + 1):
        d[i][0] = i
    for j in range(len(b) + 1):
        d[0][j] = j
    for i in range(1, len(a) + 1):
        for j in range(1, len(b) + 1):
            d[i][j] = min(d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1]))
            if i > 1 and j > 1 and a[i - 1] == b[j - 2] and a[i - 2] == b[j - 1]:
                d[i][j] = min(d[i][j], d[i - 2][j - 2] + 1)
    return d[len(a)][len(b)]


def score(typed, name):
    a, b = fold(typed), fold(name)
    return edit_distance(a, b) / max(len(a), len(b), 1)


def main():
    rows = catalogue()
    messier = sorted((r for r in rows if r["messier"]), key=lambda r: r["messier"])
    # M 73 is of unknown type in this catalogue, so left out; M 102 is a row
    # of its own nowhere, but a name of NGC 5866.
    check(len(messier) == 108, f"{len(messier)} Messier objects in the catalogue of known type, expected 108")

    # Every Messier object by every form of its name.
    typed, expected = [], []
    for r in messier:
        n = r["messier"]
        forms = [f"M{n}", f"M {n}", f"m{n}", f"m {n}", f"M{n:03d}", f"Messier {n}"]
        if not r["designation"].startswith("M "):
            cat, number = r["designation"].split(" ", 1)
            forms += [f"{cat} {number}", f"{cat}{int(number):04d}", f"{cat.lower()}{number}",
                      f"{cat.lower()} 0{number}"]
        for form in forms:
            typed.append(form)
            expected.append(r)
    got = plan_objects(typed)
    check(len(got) == len(typed), f"Messier forms: {len(got)} objects for {len(typed)} names")
    for name, o, r in zip(typed, got, expected):
        check_place(name, o, r)

    # Every row by its designation, and by its PGC and UGC numbers: the
    # table, written compactly by its generator, gives each row back whole.
    every = rows[::10] if QUICK else rows
    got = plan_objects([r["designation"] for r in every])
    check(len(got) == len(every), f"designations: {len(got)} objects for {len(every)} rows")
    for r, o in zip(every, got):
        check_place(r["designation"], o, r)
    numbered = [(name, r) for r in every for name in r["numbered"]]
    check(len(numbered) > (1300 if QUICK else 13000), f"only {len(numbered)} PGC and UGC numbers")
    got = plan_objects([name for name, _ in numbered])
    check([o["name"] for o in got] == [r["shown"] for _, r in numbered], "PGC and UGC numbers: not their rows' objects")

    # Common names: each naming one object gives it; the shared ones are refused.
    owners = collections.defaultdict(list)
    for r in rows:
        for name in r["common"]:
            owners[name.lower()].append(r)
    taken = {n.lower() for n in BODIES + STARS}
    single = [(name, rs[0]) for name, rs in owners.items() if len(rs) == 1 and name not in taken]
    check(len(single) > 300, f"only {len(single)} common names")
    got = plan_objects([name.title() if i % 2 else name for i, (name, _) in enumerate(single)])
    check(len(got) == len(single), f"common names: {len(got)} objects for {len(single)} names")
    for (name, r), o in zip(single, got):
        check_place(name, o, r)
    for name in ["Andromeda Galaxy", "Orion Nebula", "North America Nebula", "Ring Nebula", "Pleiades"]:
        check(name.lower() in dict(single), f"{name} is not a common name of one object")

    shared = {name: rs for name, rs in owners.items() if len(rs) > 1}
    check("eagle nebula" in shared and "antennae galaxies" in shared, "Eagle Nebula or Antennae Galaxies not shared")
    for name, rs in shared.items():
        result = run(["--object", name])
        line = result.stderr.strip()
        check(result.returncode == 2 and result.stdout == "" and len(line.splitlines()) == 1,
              f"{name}: status {result.returncode}, {line!r}")
        meant = line.partition("is more than one object: ")[2].partition(" (the 1st")[0].split(", ")
        check(sorted(meant) == sorted(r["shown"] for r in rs), f"{name}: {line}")

    # The other catalogues come first: a body, then a star named like a nebula.
    got = plan_objects(["jupiter", "MOON", "Alnilam", "NGC 1990", "M 102"])
    check([(o["name"], o["kind"]) for o in got] ==
          [("Jupiter", "body"), ("Moon", "body"), ("Alnilam", "star"), ("NGC 1990", "deep sky"),
           ("NGC 5866", "deep sky")],
          f"bodies and stars: {[(o['name'], o['kind']) for o in got]}")

    # The text block: type, magnitude, size and the other names.
    text = run(["--object", "Andromeda Galaxy"]).stdout
    check("M 31\n  galaxy, magnitude 4.36, 177.83 x 69.66 arcmin; NGC 224, Andromeda Galaxy\n  RA 00:42:44.35, "
          "Dec +41:16:08.6 (J2000)" in text, "M 31's block:\n" + text)
    # Names too long for the line beside the size go whole on a line of their
    # own, the text staying within 80 columns.
    for typed_name in ["M 13", "M 42", "NGC 5139"]:
        row = next(r for r in rows if r["designation"] == typed_name or f"M {r['messier']}" == typed_name)
        text = run(["--object", typed_name]).stdout
        block = text.partition("\n" + typed_name + "\n")[2].partition("  RA ")[0]
        names = ", ".join(([row["designation"]] if typed_name.startswith("M ") else []) + row["common"])
        check(block.replace(";\n  ", "; ").endswith("; " + names + "\n")
              and all(len(line) <= 80 for line in text.splitlines()),
              f"{typed_name}'s names, whole within 80 columns:\n{block}")

    # Unknown names: the three nearest of all the catalogues' names.
    candidates = BODIES + STARS
    for r in rows:
        if r["messier"]:
            candidates.append(f"M {r['messier']}")
        candidates.append(r["designation"])
        candidates += r["common"]
    candidates = list(dict.fromkeys(candidates))
    for typed_name in ["Andromeda Galaxx", "Orion Nebulla", "Jupitr", "Betelguese", "Whirlpol Galaxy",
                       "NGC 99999", "M 111", "M 73", "Sombrero", "Crab Nebular", "Plutto"]:
        result = run(["--object", typed_name])
        line = result.stderr.strip()
        prefix = f'quelmaris-night: --object: unknown object "{typed_name}"; nearest: '
        check(result.returncode == 2 and result.stdout == "" and line.startswith(prefix),
              f"{typed_name}: status {result.returncode}, {line!r}")
        nearest = line[len(prefix):].partition(" (the 1st")[0].split(", ")
        check(len(nearest) == 3 and all(n in candidates for n in nearest), f"{typed_name}: nearest {nearest}")
        if len(nearest) != 3 or not all(n in candidates for n in nearest):
            continue
        scores = [score(typed_name, n) for n in nearest]
        rest = min(score(typed_name, c) for c in candidates if c not in nearest)
        check(scores == sorted(scores) and scores[-1] <= rest,
              f"{typed_name}: nearest {nearest} scored {scores}, another name scores {rest}")

    for failure in failures[:40]:
        print("FAILED:", failure)
    if failures:
        print(f"{len(failures)} failures")
        return 1
    print(f"deep sky: {len(rows)} designations, {len(numbered)} PGC and UGC numbers, {len(typed)} Messier names, "
          f"{len(single)} common names, {len(shared)} shared names")
    return 0


if __name__ == "__main__":
    sys.exit(main())
