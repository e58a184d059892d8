#!/usr/bin/python3
"""Writes night/catalogues/deep_sky_table.h, the planner's table of the deep sky.

Source: OpenNGC by Mattia Verga (https://github.com/mattiaverga/OpenNGC),
licensed CC BY-SA 4.0, as Debian's kstars-data carries it: the SQLite file
/usr/share/kstars/OpenNGC.kscat (KStars' catalogue format, table `cat`).
Run it with the system's Python:

    /usr/bin/python3 night/catalogues/generate_deep_sky.py > night/catalogues/deep_sky_table.h

The columns read from `cat`:
- type: KStars' object type (3 open cluster, 8 galaxy, ...); 255, the type
  OpenNGC leaves unknown (its duplicates and non-existent entries), is left out;
- ra, dec: degrees, J2000, converted by KStars from OpenNGC's texts
  HH:MM:SS.ss and +DD:MM:SS.s, so they are kept as whole hundredths of a
  second of time and tenths of an arcsecond (the generator checks that they
  are exactly that, to 1e-9 degrees);
- magnitude: visual, or else blue (OpenNGC's V-Mag, B-Mag), or none;
- major_axis, minor_axis: arcminutes, or none;
- name: "M 31" for a Messier object, else its NGC or IC designation;
- catalog_identifier: the NGC or IC designation ("NGC0224", "IC0080 NED01"),
  or the Messier one for M 40 and M 45;
- long_name: the other names, separated by commas: PGC and UGC numbers,
  NGC and IC designations of the same object, common names.

The table is compact, for it travels in the page (inside the planner's
WebAssembly, compressed with gzip): the rows in order of RA, each field a
column of unsigned integers made small (each RA as its step from the row
before; each PGC and UGC number as its step from the one before it), and
each column of more than one byte written as planes of bytes, the low
bytes of all rows, then the next bytes: a plane of high bytes is mostly
alike and compresses well. The names that are not numbers are strings.
"""
import re
import sqlite3
import sys

SOURCE = "/usr/share/kstars/OpenNGC.kscat"

# KStars' object types found in OpenNGC, named as observers name them.
TYPE_NAMES = {
    0: "star",
    3: "open cluster",
    4: "globular cluster",
    5: "nebula",
    6: "planetary nebula",
    7: "supernova remnant",
    8: "galaxy",
    13: "asterism",
    14: "galaxy cluster",
    17: "multiple star",
}
UNKNOWN_TYPE = 255
CATALOGUES = ["NGC", "IC", "M"]
# Stored magnitude = hundredths + MAGNITUDE_OFFSET; 0 when there is none.
MAGNITUDE_OFFSET = 1000
# Stored Dec = tenths of an arcsecond + DEC_OFFSET (90 degrees).
DEC_OFFSET = 90 * 36000


def hundredths(value):
    whole = round(value * 100)
    if abs(whole / 100 - value) > 1e-9:
        raise SystemExit(f"{value}: more than two decimals")
    return whole


def rows():
    connection = sqlite3.connect(f"file:{SOURCE}?mode=ro", uri=True)
    query = ("SELECT type, ra, dec, magnitude, name, long_name, catalog_identifier, "
             "major_axis, minor_axis FROM cat WHERE type != ? ORDER BY ra, catalog_identifier")
    for kind, ra, dec, magnitude, name, long_name, identifier, major, minor in connection.execute(
            query, (UNKNOWN_TYPE,)):
        if kind not in TYPE_NAMES:
            raise SystemExit(f"{name}: type {kind} not known to the generator")
        ra_steps = round(ra / 15 * 360000)  # hundredths of a second of time
        dec_steps = round(dec * 36000)      # tenths of an arcsecond
        if abs(ra_steps / 360000 * 15 - ra) > 1e-9 or abs(dec_steps / 36000 - dec) > 1e-9:
            raise SystemExit(f"{name}: RA or Dec not in whole 0.01 s and 0.1 arcsec")
        match = re.fullmatch(r"(NGC|IC|M) ?0*(\d+)(.*)", identifier)
        if not match:
            raise SystemExit(f"{identifier}: not an NGC, IC or Messier designation")
        messier = re.fullmatch(r"M (\d+)", name)
        pgc = ugc = 0
        names = []
        for part in (p.strip() for p in long_name.split(",")):
            if not part:
                continue
            if m := re.fullmatch(r"PGC (\d+)", part):
                pgc = int(m.group(1))
            elif m := re.fullmatch(r"UGC (\d+)", part):
                ugc = int(m.group(1))
            else:
                names.append(part)
        yield {
            "ra": ra_steps,
            "dec": dec_steps,
            "catalogue": CATALOGUES.index(match.group(1)),
            "number": int(match.group(2)),
            "suffix": match.group(3),
            "type": kind,
            "magnitude": 0 if magnitude is None else hundredths(magnitude) + MAGNITUDE_OFFSET,
            "major": 0 if major is None else hundredths(major),
            "minor": 0 if minor is None else hundredths(minor),
            "pgc": pgc,
            "ugc": ugc,
            "messier": int(messier.group(1)) if messier else 0,
            "names": names,
        }


def planes(out, name, values, size, meaning):
    """A column of unsigned integers of SIZE bytes as SIZE planes of bytes:
    NAME[0] the low bytes of every row, NAME[SIZE - 1] the high bytes."""
    for v in values:
        if not 0 <= v < 1 << (8 * size):
            raise SystemExit(f"{name}: {v} does not fit in {size} bytes")
    out.write(f"// {meaning}\n")
    if size == 1:
        out.write(f"inline constexpr std::uint8_t {name}[deepSkyCount] = {{\n")
    else:
        out.write(f"inline constexpr std::uint8_t {name}[{size}][deepSkyCount] = {{\n")
    for plane in range(size):
        if size > 1:
            out.write("  {\n")
        row_bytes = [(v >> (8 * plane)) & 0xFF for v in values]
        for start in range(0, len(row_bytes), 32):
            out.write("    " + ",".join(str(b) for b in row_bytes[start:start + 32]) + ",\n")
        if size > 1:
            out.write("  },\n")
    out.write("};\n\n")


def zigzag(step):
    """A signed step as an unsigned number: 0, -1, 1, -2, 2 ... as 0, 1, 2, 3, 4 ..."""
    return 2 * step if step >= 0 else -2 * step - 1


def numbered_steps(numbers):
    """0 where a row has no number, else 1 + the zigzag of its step from the
    last row before it that has one (from 0 for the first)."""
    steps, previous = [], 0
    for n in numbers:
        if n == 0:
            steps.append(0)
        else:
            steps.append(1 + zigzag(n - previous))
            previous = n
    return steps


def c_string(text):
    if any(ord(c) < 0x20 or c in '"\\' for c in text):
        raise SystemExit(f"{text!r}: a character the table does not quote")
    return '"' + text + '"'


def main():
    table = list(rows())
    types = sorted(TYPE_NAMES)
    suffixes = [""] + sorted({r["suffix"] for r in table} - {""})
    ra_steps, previous = [], 0
    for r in table:
        ra_steps.append(r["ra"] - previous)
        previous = r["ra"]
    out = sys.stdout
    out.write(
        "// Generated by night/catalogues/generate_deep_sky.py from OpenNGC. Do not edit.\n"
        "//\n"
        "// OpenNGC, by Mattia Verga, https://github.com/mattiaverga/OpenNGC, is\n"
        "// licensed under the Creative Commons Attribution-ShareAlike 4.0\n"
        "// International licence (CC BY-SA 4.0,\n"
        "// https://creativecommons.org/licenses/by-sa/4.0/); this table, adapted\n"
        "// from it (the rows of unknown type left out, the columns below), is\n"
        "// shared under the same licence. See night/catalogues/OPENNGC-LICENSE.\n"
        "//\n"
        "// One column a field, the rows in order of RA (J2000), each an unsigned\n"
        "// integer; a column of more than one byte is written as planes of bytes,\n"
        "// [0] the low bytes of every row, then the next (a row's value is\n"
        "// column[0][row] + 256 * column[1][row] + 65536 * column[2][row]).\n"
        "// Apart: the Messier numbers (with their rows), and the other names\n"
        "// (common names and NGC or IC designations of the same object).\n"
        "#pragma once\n\n"
        "#include <cstdint>\n\n"
        "namespace quelmaris::night {\n\n"
        f"inline constexpr int deepSkyCount = {len(table)};\n"
        f"inline constexpr long deepSkyDecOffset = {DEC_OFFSET};\n"
        f"inline constexpr int deepSkyMagnitudeOffset = {MAGNITUDE_OFFSET};\n\n"
        "inline constexpr const char* deepSkyTypeNames[] = {"
        + ", ".join(c_string(TYPE_NAMES[t]) for t in types) + "};\n"
        "inline constexpr const char* deepSkySuffixes[] = {"
        + ", ".join(c_string(s) for s in suffixes) + "};\n\n")
    planes(out, "deepSkyRaStep", ra_steps, 2,
           "RA: hundredths of a second of time from the row before.")
    planes(out, "deepSkyDec", [r["dec"] + DEC_OFFSET for r in table], 3,
           "Dec: tenths of an arcsecond, plus deepSkyDecOffset.")
    planes(out, "deepSkyCatalogue", [r["catalogue"] for r in table], 1,
           "The designation's catalogue: 0 NGC, 1 IC, 2 Messier (for M 40 and M 45 alone).")
    planes(out, "deepSkyNumber", [r["number"] for r in table], 2, "The designation's number.")
    planes(out, "deepSkySuffix", [suffixes.index(r["suffix"]) for r in table], 1,
           "The designation's suffix: an index into deepSkySuffixes.")
    planes(out, "deepSkyType", [types.index(r["type"]) for r in table], 1,
           "The type: an index into deepSkyTypeNames.")
    planes(out, "deepSkyMagnitude", [r["magnitude"] for r in table], 2,
           "The magnitude: hundredths plus deepSkyMagnitudeOffset; 0 when the catalogue has none.")
    planes(out, "deepSkyMajor", [r["major"] for r in table], 2,
           "The major axis: hundredths of an arcminute; 0 when unknown.")
    planes(out, "deepSkyMinor", [r["minor"] for r in table], 2,
           "The minor axis: hundredths of an arcminute; 0 when unknown.")
    planes(out, "deepSkyPgcStep", numbered_steps([r["pgc"] for r in table]), 3,
           "The PGC number: 0 when none, else 1 + its step from the PGC number of the\n"
           "// last row before that has one (from 0), the steps 0, -1, 1, -2, 2 ... as 0, 1, 2, 3, 4 ...")
    planes(out, "deepSkyUgcStep", numbered_steps([r["ugc"] for r in table]), 2,
           "The UGC number, as the PGC number is.")
    messier = sorted((r["messier"], i) for i, r in enumerate(table) if r["messier"])
    out.write("struct DeepSkyNumbered {\n  std::uint8_t messier;\n  std::uint16_t row;\n};\n\n"
              f"inline constexpr DeepSkyNumbered deepSkyMessier[{len(messier)}] = {{\n")
    for number, row in messier:
        out.write(f"    {{{number}, {row}}},\n")
    out.write("};\n\n")
    names = [(i, n) for i, r in enumerate(table) for n in r["names"]]
    out.write("struct DeepSkyName {\n  std::uint16_t row;\n  const char* name;\n};\n\n"
              f"inline constexpr DeepSkyName deepSkyNames[{len(names)}] = {{\n")
    for row, name in names:
        out.write(f"    {{{row}, {c_string(name)}}},\n")
    out.write("};\n\n}  // namespace quelmaris::night\n")


if __name__ == "__main__":
    main()
