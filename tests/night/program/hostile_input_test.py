"""quelmaris-night on hostile input: each case is refused with exit status
2, nothing on standard output, and one line on standard error that names
what it refuses (the option, or the objects file and its line), however
long, binary or unreadable the input is.

Usage: hostile_input_test.py PATH_TO_QUELMARIS_NIGHT
"""
import json
import os
import random
import subprocess
import sys
import tempfile

PROGRAM = sys.argv[1]
PLACE = ["--site", "40.4461,-79.9822", "--zone", "UTC", "--date", "2020-07-14"]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(args, env=None):
    return subprocess.run([PROGRAM, *args], capture_output=True, env=env, timeout=60)


def write(directory, name, data):
    path = os.path.join(directory, name)
    with open(path, "wb") as f:
        f.write(data)
    return path


def main():
    with tempfile.TemporaryDirectory() as scratch:
        run_cases(scratch)
    for failure in failures:
        print("FAILED:", failure)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


def run_cases(scratch):
    rng = random.Random(20200714)
    long_line = write(scratch, "long_line.txt", b"Vega=18.6156,38.7837\nLong=" + b"1" * 1000 + b",0\n")
    too_many = write(scratch, "too_many.txt",
                     b"".join(b"S%d=%d.5,%d\n" % (i, i % 24, i % 90 - 45) for i in range(100001)))
    junk = write(scratch, "junk.bin", bytes(rng.choice(range(1, 256)) for _ in range(65536)))
    unreadable = write(scratch, "unreadable.txt", b"Vega=18.6156,38.7837\n")
    os.chmod(unreadable, 0)
    dangling = os.path.join(scratch, "dangling.txt")
    os.symlink(os.path.join(scratch, "nowhere"), dangling)
    digits = "0." + "0" * 100000 + "1"
    # Elements files: two comets of one name, a line cut in its eccentricity,
    # a line of 300 MB with no line end, and lines of neither layout.
    halley = b"0001P         1986 02 22.6950  0.598630  0.966503  112.1408   59.2191  162.1946  20220824   4.0  6.0  1P/Halley\n"
    twins = write(scratch, "twins.txt",
                  b"    CK22E030  2023 01 12.7863  1.112247  1.000278  145.8149  302.5540  109.1687  20220824   7.5  4.0  C/2022 E3 (ZTF)\n"
                  b"    CK19L020  2019 04  1.7075  1.624922  0.934897   18.8122   12.5499  152.2089  20220824  16.0  4.0  C/2019 L2 (ZTF)\n")
    cut = write(scratch, "cut.txt", halley + halley[:45] + b"\n")
    endless = write(scratch, "endless.txt", halley + b"9" * (3 << 20))
    neither = write(scratch, "neither.txt", halley + b"Vega=18.6156,38.7837\n")
    # A minor planet too faint for --brighter-than 14 wherever it is (H 11.95,
    # q 2.8 AU): its line is refused all the same when a field is wrong.
    faint = b"_DO0OcV 11.95       K2289 110.59874   59.99571   92.46357    3.22474  0.0140373  0.20530923   2.8457521"
    faint_designation = write(scratch, "faint_designation.txt", faint + b"\nK20F030" + faint[7:] + b"\n")
    faint_anomaly = write(scratch, "faint_anomaly.txt", faint + b"\n" + faint[:29] + b"x" + faint[30:] + b"\n")
    faint_motion = write(scratch, "faint_motion.txt", faint + b"\n" + faint[:80] + b"     1e-307" + faint[91:] + b"\n")

    # (what, arguments, the start of the line after "quelmaris-night: ")
    cases = [
        ("a line over 1000 characters", PLACE + ["--objects", long_line], f"{long_line}:2: "),
        ("more than 100000 objects in a file", PLACE + ["--objects", too_many], f"{too_many}:100001: "),
        ("binary junk as the objects file", PLACE + ["--objects", junk], f"{junk}:"),
        ("a file that cannot be opened", PLACE + ["--objects", dangling], "--objects: "),
        ("a file whose reading fails", PLACE + ["--objects", "/proc/self/mem"], "--objects: "),
        ("a directory as the objects file", PLACE + ["--objects", scratch], "--objects: "),
        ("an option as --site's value", ["--site", "--zone", "UTC"], "--site: "),
        ("a negative step", PLACE + ["--step", "-5"], "--step: "),
        ("a negative k", PLACE + ["--k", "-0.1"], "--k: "),
        ("- as the objects file", PLACE + ["--objects", "-"], "--objects: "),
        ("--site= empty", ["--site="], "--site: "),
        ("--site empty", ["--site", ""], "--site: "),
        ("a latitude of 100000 digits beyond 90", ["--site", "4" + "0" * 100000 + ",0"], "--site: "),
        ("an RA of 100000 digits", PLACE + ["--object", "X=" + "9" * 100000 + ",0"], "--object: "),
        ("a height of 100000 digits", ["--site", "0,0," + "1" * 100000], "--site: "),
        ("--site twice", PLACE + ["--site", "1,1"], "--site: "),
        ("--zone twice", PLACE + ["--zone", "UTC"], "--zone: "),
        ("--format twice", PLACE + ["--format", "json", "--format", "json"], "--format: "),
        ("a line break in an unknown option", PLACE + ["--da\nte", "x"], "--da\\x0ate: "),
        ("a line break in a zone name", ["--site", "1,2", "--zone", "Europe/\nBerlin"], "--zone: "),
        ("a line break in an objects file's name", PLACE + ["--objects", scratch + "/a\nb"], "--objects: "),
        # What is up tonight: an unknown catalogue or type, a magnitude that
        # is not a number, no object kept, and the mixes refused.
        ("an unknown catalogue", PLACE + ["--catalog", "caldwell"], '--catalog: unknown catalogue "caldwell"'),
        ("an unknown type", PLACE + ["--catalog", "ngc", "--type", "quasar"], '--type: unknown type "quasar"'),
        ("a magnitude that is not a number", PLACE + ["--catalog", "ngc", "--brighter-than", "bright"],
         "--brighter-than: "),
        ("a magnitude of NaN", PLACE + ["--catalog", "ngc", "--brighter-than", "nan"], "--brighter-than: "),
        ("--top 0", PLACE + ["--catalog", "ngc", "--top", "0"], "--top: "),
        ("--top of 100000 digits", PLACE + ["--catalog", "ngc", "--top", "9" * 100000], "--top: "),
        ("a catalogue with an object", PLACE + ["--catalog", "messier", "--object", "Vega"], "--catalog: "),
        ("a filter without a catalogue", PLACE + ["--object", "Vega", "--top", "3"], "--top: "),
        # Elements files: a line cut short or of neither layout named by its
        # file and line, an unreadable file, a name of two bodies, a name
        # of none, and --catalog elements without a file.
        ("an elements line cut short", PLACE + ["--elements", cut, "--object", "Halley"], f"{cut}:2: expected "),
        ("an elements line of neither layout", PLACE + ["--elements", neither, "--object", "Halley"],
         f"{neither}:2: expected "),
        ("an elements line without end", PLACE + ["--elements", endless, "--object", "Halley"], f"{endless}:2: "),
        ("binary junk as an elements file", PLACE + ["--elements", junk, "--object", "Halley"], f"{junk}:"),
        ("an elements file that cannot be opened", PLACE + ["--elements", dangling, "--object", "X"],
         "--elements: "),
        ("a directory as an elements file", PLACE + ["--elements", scratch, "--object", "X"], "--elements: "),
        ("a name of two comets", PLACE + ["--elements", twins, "--object", "ZTF"],
         '--object: "ZTF" is more than one object: C/2022 E3 (ZTF), C/2019 L2 (ZTF)'),
        ("a name of no body", PLACE + ["--elements", twins, "--object", "C/2022 E4"],
         '--object: unknown object "C/2022 E4"; nearest: C/2022 E3 (ZTF)'),
        ("--catalog elements without --elements", PLACE + ["--catalog", "elements"], "--catalog: elements "),
        ("a faint minor planet's bad designation",
         PLACE + ["--elements", faint_designation, "--catalog", "elements", "--brighter-than", "14"],
         f"{faint_designation}:2: expected a packed designation in columns 1-7"),
        ("a faint minor planet's bad mean anomaly",
         PLACE + ["--elements", faint_anomaly, "--catalog", "elements", "--brighter-than", "14"],
         f"{faint_anomaly}:2: expected a mean anomaly in columns 27-35"),
        ("a faint minor planet's perihelion time beyond any double",
         PLACE + ["--elements", faint_motion, "--catalog", "elements", "--brighter-than", "14"],
         f"{faint_motion}:2: expected a mean daily motion in columns 81-91"),
        # Days the zones' calendars skipped, crossing the date line.
        ("a date Samoa skipped", ["--site", "-13.8,-172", "--zone", "Pacific/Apia", "--date", "2011-12-30"],
         "--date: 2011-12-30 does not exist in Pacific/Apia"),
        ("a date Kiribati skipped", ["--site", "1.87,-157.43", "--zone", "Pacific/Kiritimati", "--date",
                                     "1994-12-31"], "--date: 1994-12-31 does not exist in Pacific/Kiritimati"),
    ]
    if os.geteuid() != 0:  # root reads a file whatever its mode
        cases.append(("an unreadable file", PLACE + ["--objects", unreadable], "--objects: "))
    for what, args, start in cases:
        result = run(args)
        stderr = result.stderr.decode("utf-8", "replace")
        check(result.returncode == 2, f"{what}: status {result.returncode}")
        check(result.stdout == b"", f"{what}: {len(result.stdout)} bytes on standard output")
        check(stderr.count("\n") == 1 and stderr.endswith("\n"), f"{what}: not one line: {stderr[:300]!r}")
        check(stderr.startswith("quelmaris-night: " + start), f"{what}: {stderr[:300]!r}")
        check(len(stderr) < 500, f"{what}: a line of {len(stderr)} characters")

    # A name with a tab is named, with its line or its place among --object.
    tab_file = write(scratch, "tab.txt", b"Vega\nA\tB=1,2\n")
    for what, args, line in [
            ("a tab in a file's name", PLACE + ["--objects", tab_file],
             f'{tab_file}:2: the name "A\\x09B" holds a control character\n'),
            ("a tab in the 2nd --object", PLACE + ["--object", "Vega", "--object", "A\tB=1,2"],
             '--object: the name "A\\x09B" holds a control character (the 2nd --object)\n')]:
        result = run(args)
        check(result.returncode == 2 and result.stderr.decode() == "quelmaris-night: " + line,
              f"{what}: status {result.returncode}, {result.stderr[:300]!r}")

    # An objects file saved with a byte-order mark (as Windows editors save
    # UTF-8): the mark is no part of the first line, so a first-line comment
    # stays a comment and the first name is itself.
    for first in (b"# targets\nVega\n", b"Vega\n"):
        bom = write(scratch, "bom.txt", b"\xef\xbb\xbf" + first + b"A=1,2\n")
        result = run(PLACE + ["--objects", bom, "--format", "json", "--step", "1440"])
        names = [o["name"] for o in json.loads(result.stdout)["objects"]] if result.returncode == 0 else None
        check(names == ["Vega", "A"], f"a byte-order mark before {first[:9]!r}: status {result.returncode}, "
              f"names {names}, {result.stderr[:300]!r}")

    # TZ as systems set it: a leading colon, an absolute path to a zone file
    # (named by its place in the zone folder), a zone name, a POSIX rule;
    # a refusal names TZ, never --zone, in one short line.
    berlin = "/usr/share/zoneinfo/Europe/Berlin"
    for tz, zone in [(":" + berlin, "Europe/Berlin"), (berlin, "Europe/Berlin"), (":Asia/Tokyo", "Asia/Tokyo"),
                     ("EST5EDT,M3.2.0,M11.1.0", "EST5EDT,M3.2.0,M11.1.0")]:
        result = run(["--site", "1,2", "--format", "json", "--step", "1440"], env=dict(os.environ, TZ=tz))
        found = json.loads(result.stdout)["zone"] if result.returncode == 0 else None
        check(found == zone, f"TZ={tz}: zone {found}, status {result.returncode}, {result.stderr[:300]!r}")
    for tz in ["garbage", ":nowhere/zone", "/nowhere/zone"]:
        result = run(["--site", "1,2"], env=dict(os.environ, TZ=tz))
        stderr = result.stderr.decode("utf-8", "replace")
        check(result.returncode == 2 and stderr.startswith(f'quelmaris-night: TZ="{tz}": ') and
              stderr.count("\n") == 1 and len(stderr) < 120 and "--zone" not in stderr,
              f"TZ={tz}: status {result.returncode}, {stderr[:300]!r}")

    # TZ holding a line break: the system's zone refused on one line too.
    result = run(["--site", "1,2"], env=dict(os.environ, TZ="Europe/\nBerlin"))
    check(result.returncode == 2 and result.stdout == b"" and result.stderr.count(b"\n") == 1,
          f"TZ with a line break: status {result.returncode}, {result.stderr[:300]!r}")

    # What is near the limits and still accepted: a negative latitude (a
    # value starting with '-'), a latitude of 100000 digits that is
    # within range, a line of exactly 1000 characters.
    exact = write(scratch, "exact.txt", b"E=" + b"1" * 991 + b"e-992,0\n")
    for what, args in [("a negative latitude", ["--site", "-33.87,151.21", "--zone", "UTC"]),
                       ("a latitude of 100000 digits", ["--site", digits + ",0", "--zone", "UTC"]),
                       ("a line of 1000 characters", PLACE + ["--objects", exact]),
                       ("the day before Samoa's skipped date", ["--site", "-13.8,-172", "--zone", "Pacific/Apia",
                                                                "--date", "2011-12-29"]),
                       ("the day after it", ["--site", "-13.8,-172", "--zone", "Pacific/Apia", "--date", "2011-12-31"])]:
        result = run(args + ["--format", "json"])
        check(result.returncode == 0 and result.stdout.startswith(b"{") and result.stderr == b"",
              f"{what}: status {result.returncode}, {result.stderr[:300]!r}")


if __name__ == "__main__":
    sys.exit(main())
