#!/usr/bin/env python3
"""Writes the planner's series tables from KStars' data files.

Source: the data files of KStars (Debian package kstars-data), which carry
  - /usr/share/kstars/<body>.{L,B,R}{0..5}.vsop: the VSOP87 series of the
    Earth and of Mercury to Neptune (Bretagnon & Francou 1988),
    heliocentric spherical coordinates referred to the dynamical ecliptic
    and equinox of J2000 (version B), lines "A B C" for A cos(B + C tau),
    tau in Julian millennia of TT from J2000;
  - /usr/share/kstars/moonLR.dat and moonB.dat: the truncated ELP-2000/82
    series of the Moon as printed in Meeus, Astronomical Algorithms (2nd
    ed., 1998), chapter 47, tables 47.A and 47.B: multiples of D, M, M', F
    and the coefficients of sine (longitude, 1e-6 degree), cosine
    (distance, 1e-3 km) and sine (latitude, 1e-6 degree).

The VSOP87 series are truncated: among all the terms of L_0..L_5 (and of
B, of R) the smallest are dropped while the sum of their amplitudes, each
times 0.1^n (|tau| <= 0.1 between 1900 and 2100), stays below the body's
budget: a length eps (AU, BUDGET_AU), eps / a radians for L and B. The
budgets are the largest that keep every planet's geocentric direction
(the planet's and the Earth's cut together) within 0.5" of the whole
series every day from 1900 to 2100, the Earth's cut alone within 0.25" on
the nearest planet, as measure_vsop87_truncation.py measures and chooses
(--search); the worst per planet is stated in doc/night-model.md.

Run: python3 night/sky/generate_series_tables.py (from the repository's root;
apt-get install kstars-data first if /usr/share/kstars is missing).
"""
import math
import os
import sys

KSTARS = "/usr/share/kstars"
HERE = os.path.dirname(os.path.abspath(__file__))
ARCSECOND = math.pi / 648000.0
# Mean distances from the Sun (AU): a cut of the longitude and latitude is
# budgeted as a length, eps / a radians.
MEAN_DISTANCE = {"mercury": 0.387, "venus": 0.723, "earth": 1.0, "mars": 1.524, "jupiter": 5.203,
                 "saturn": 9.537, "uranus": 19.19, "neptune": 30.07}
# Each body's budget eps (AU) for the sum of the weighted amplitudes dropped
# from each coordinate, chosen with measure_vsop87_truncation.py so that
# the geocentric directions stay within the stated error of the whole
# series over 1900-2100 (the sum is a bound: the errors met are a few times
# smaller).
BUDGET_AU = {"mercury": 4.0e-6, "venus": 1.6e-6, "earth": 1.0e-6, "mars": 6.4e-6, "jupiter": 5.12e-5,
             "saturn": 7.68e-5, "uranus": 2.048e-4, "neptune": 1.536e-4}
TAU_MAX = 0.1
PLANETS = ["mercury", "venus", "mars", "jupiter", "saturn", "uranus", "neptune"]


def read_vsop(name):
    terms = []
    with open(os.path.join(KSTARS, name)) as f:
        for line in f:
            fields = line.split()
            if len(fields) == 3:
                terms.append(fields)
    return terms


def truncate(series, budget):
    # series: power -> terms. Drops the smallest weighted amplitudes of all
    # the powers together while their sum stays within the budget.
    weighted = []
    for power, terms in series.items():
        for i, t in enumerate(terms):
            weighted.append((abs(float(t[0])) * TAU_MAX ** power, power, i))
    weighted.sort()
    dropped = set()
    total = 0.0
    for weight, power, i in weighted:
        if total + weight > budget:
            break
        total += weight
        dropped.add((power, i))
    return {power: [t for i, t in enumerate(terms) if (power, i) not in dropped]
            for power, terms in series.items()}


def full_series(body, coordinate):
    """power -> terms (strings A, B, C) of the whole series in KStars' files."""
    return {power: read_vsop("%s.%s%d.vsop" % (body, coordinate, power)) for power in range(6)
            if os.path.exists(os.path.join(KSTARS, "%s.%s%d.vsop" % (body, coordinate, power)))}


def truncated_series(body, budget_au=None):
    """coordinate -> power -> the kept terms, with the body's budget."""
    eps = BUDGET_AU[body] if budget_au is None else budget_au
    budgets = {"L": eps / MEAN_DISTANCE[body], "B": eps / MEAN_DISTANCE[body], "R": eps}
    return {coordinate: truncate(full_series(body, coordinate), budgets[coordinate]) for coordinate in "LBR"}


def vsop_body(out, body):
    """Appends one body's tables; returns the number of terms kept."""
    kept_total = 0
    truncated = truncated_series(body)
    for coordinate in "LBR":
        names = []
        full = full_series(body, coordinate)
        for power in sorted(full):
            name = "%s%s%d" % (body, coordinate, power)
            kept = truncated[coordinate][power]
            if not kept:
                continue
            out.append("// %s.%s%d.vsop: %d of %d terms." % (body, coordinate, power, len(kept), len(full[power])))
            out.append("inline constexpr Vsop87Term %s[] = {" % name)
            for a, b, c in kept:
                out.append("    {%s, %s, %s}," % (a, b, c))
            out.append("};")
            out.append("")
            names.append((name, power))
            kept_total += len(kept)
        out.append("inline constexpr Vsop87Series %s%sSeries[] = {" % (body, coordinate))
        for name, power in names:
            out.append("    {%s, sizeof %s / sizeof %s[0], %d}," % (name, name, name, power))
        out.append("};")
        out.append("")
    out.append("inline constexpr Vsop87Body %sVsop87 = {" % body)
    out.append("    %sLSeries, sizeof %sLSeries / sizeof %sLSeries[0]," % (body, body, body))
    out.append("    %sBSeries, sizeof %sBSeries / sizeof %sBSeries[0]," % (body, body, body))
    out.append("    %sRSeries, sizeof %sRSeries / sizeof %sRSeries[0]," % (body, body, body))
    out.append("};")
    out.append("")
    return kept_total


def vsop_header(bodies, files, what):
    out = []
    out.append("// Generated by night/sky/generate_series_tables.py from KStars' data files")
    out.append("// /usr/share/kstars/%s.{L,B,R}{0..5}.vsop: VSOP87 (Bretagnon & Francou" % files)
    out.append("// 1988), version B: %s heliocentric longitude L, latitude B (radians)" % what)
    out.append("// and distance R (AU), ecliptic and equinox of J2000. Each term is")
    out.append("// A cos(B + C tau), tau in Julian millennia from J2000. Truncated by the")
    out.append("// script: geocentric directions within 0.5\" of the whole series from 1900")
    out.append("// to 2100 (measure_vsop87_truncation.py measures it). Do not edit.")
    out.append("#pragma once")
    out.append("")
    out.append('#include "night/sky/vsop87_term.h"')
    out.append("")
    out.append("namespace quelmaris::night {")
    out.append("")
    for body in bodies:
        vsop_body(out, body)
    out.append("}  // namespace quelmaris::night")
    return "\n".join(out) + "\n"


def read_rows(name, width):
    rows = []
    with open(os.path.join(KSTARS, name)) as f:
        for line in f:
            fields = line.split()
            if len(fields) == width:
                rows.append([int(x) for x in fields])
    return rows


def moon_header():
    lr = read_rows("moonLR.dat", 6)
    b = read_rows("moonB.dat", 5)
    out = []
    out.append("// Generated by night/sky/generate_series_tables.py from KStars' data files")
    out.append("// /usr/share/kstars/moonLR.dat and moonB.dat: the periodic terms of the")
    out.append("// Moon's longitude, distance and latitude from ELP-2000/82 as truncated in")
    out.append("// Meeus, Astronomical Algorithms (1998), tables 47.A and 47.B. Multiples of")
    out.append("// D, M, M', F; longitude and latitude in 1e-6 degree (sine), distance in")
    out.append("// 1e-3 km (cosine). Do not edit.")
    out.append("#pragma once")
    out.append("")
    out.append("namespace quelmaris::night {")
    out.append("")
    out.append("struct MoonLongitudeDistanceTerm {")
    out.append("  signed char d, m, mPrime, f;")
    out.append("  int longitude, distance;")
    out.append("};")
    out.append("")
    out.append("struct MoonLatitudeTerm {")
    out.append("  signed char d, m, mPrime, f;")
    out.append("  int latitude;")
    out.append("};")
    out.append("")
    out.append("inline constexpr MoonLongitudeDistanceTerm moonLongitudeDistanceTerms[%d] = {" % len(lr))
    for row in lr:
        out.append("    {%d, %d, %d, %d, %d, %d}," % tuple(row))
    out.append("};")
    out.append("")
    out.append("inline constexpr MoonLatitudeTerm moonLatitudeTerms[%d] = {" % len(b))
    for row in b:
        out.append("    {%d, %d, %d, %d, %d}," % tuple(row))
    out.append("};")
    out.append("")
    out.append("}  // namespace quelmaris::night")
    return "\n".join(out) + "\n"


def main():
    if not os.path.isdir(KSTARS):
        sys.exit("KStars' data files are missing: apt-get install kstars-data")
    with open(os.path.join(HERE, "vsop87_earth_table.h"), "w") as f:
        f.write(vsop_header(["earth"], "earth", "the Earth's"))
    with open(os.path.join(HERE, "vsop87_planet_tables.h"), "w") as f:
        f.write(vsop_header(PLANETS, "{mercury,venus,mars,jupiter,saturn,uranus,neptune}",
                            "the planets'"))
    with open(os.path.join(HERE, "moon_series_table.h"), "w") as f:
        f.write(moon_header())


if __name__ == "__main__":
    main()
