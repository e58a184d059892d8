#!/usr/bin/env python3
"""Golden values for the astro unit tests, computed independently of the C++.

The arithmetic is tests/reference/quelmaris_reference.py: exact rational,
rounded by hand to a 64-bit significand after every operation and to a
32-bit float at every storage point, its own 90-digit series for sine,
cosine, arctangent, square root and powers of ten, and year epochs counted
by summing Gregorian year lengths one year at a time. Nothing here uses the
C library's long double functions or the x87 unit. This script picks the
cases and writes them as C++ rows.

Run: python3 tests/unit/astro/golden_values.py > /tmp/golden.txt
and copy the rows into the tests; the values are never edited by hand.
"""
from fractions import Fraction
import datetime
import pathlib
import random
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "reference"))
from quelmaris_reference import (  # noqa: E402
    INF, airmass, f32, horizon, observe, transmissivity, year_epoch, year_epoch_days)


# Typed fields and C++ rows ----------------------------------------------------

def fields(a, b, c):
    """Typed fields, exact: a decimal as written in this script."""
    return Fraction(str(a)), Fraction(str(b)), Fraction(str(c))


def flit(v):
    """A decimal C++ float literal for a value typed in this script."""
    text = str(v)
    return (text if "." in text else text + ".0") + "f"


def triple(t):
    return "{" + ", ".join(f"{v}f" if isinstance(v, float) else str(v) for v in t) + "}"


def lit(v):
    if v == INF:
        return "inf"
    if v == -INF:
        return "-inf"
    h = float(v).hex()
    mantissa, exponent = h.split("p")
    if "." in mantissa:
        mantissa = mantissa.rstrip("0").rstrip(".")
    return mantissa + "p" + exponent + "f"


def observation(name, lat, lon, offset, ra, decl, date, clock, previous, k):
    v = observe(fields(*lat), fields(*lon), Fraction(str(offset)), fields(*ra), fields(*decl),
                date, fields(*clock), f32(Fraction(str(previous))))
    a = transmissivity(v["X"], f32(Fraction(k)))
    print(f'    {{"{name}", {triple(lat)}, {triple(lon)}, {flit(offset)}, {triple(ra)}, {triple(decl)},')
    print(f'     {{{date[0]}, {date[1]}, {date[2]}}}, {{{v["HOUR"]}, {flit(clock[1])}, {flit(clock[2])}}}, '
          f'{flit(previous)}, {flit(k)},')
    print(f'     {{{lit(v["UT"])}, {lit(v["DN"])}, {lit(v["DAYS"])}, {lit(v["LST"])}, {lit(v["HA"])}, '
          f'{lit(v["ELEV"])}, {lit(v["AZM"])}, {lit(v["X"])}, {lit(a)}}}}},')
    print(f'    // UT {float(v["UT"])!r} DN {float(v["DN"])!r} DAYS {float(v["DAYS"])!r} '
          f'LST {float(v["LST"])!r} HA {float(v["HA"])!r} ELEV {float(v["ELEV"])!r} '
          f'AZM {float(v["AZM"])!r} X {float(v["X"])!r} A {float(a)!r}')


def main():
    # Self-check of the counted epochs against Python's own calendar.
    for year in (1, 2, 1600, 1900, 1998, 2000, 2021, 2100, 9999):
        delta = (datetime.date(year - 1 if year > 1 else 1, 12, 31) - datetime.date(2000, 1, 1)).days
        if year > 1:
            assert year_epoch_days(year) == Fraction(delta) - Fraction(1, 2), year

    print("// Year epochs outside the table: description, year, epoch  // exact days")
    for year in (1997, 2022, 2024, 1900, 2100, 2400, 1600, 1, 0, -1, -100, -400,
                 -4713, 9999, 32767, -32768, 35497, -35499):
        name = f"Year{year}" if year >= 0 else f"YearMinus{-year}"
        print(f'    {{"{name}", {year}, {lit(year_epoch(year))}}},  // {float(year_epoch_days(year))}')

    print("// Horizon cases: description, LAT, DEC, HA, sinHA, sinALT, cosAZ, ELEV, AZM")
    for name, lat, decl, ha in (
            ("Equator_HA90_West", 0, 0, 90), ("Equator_HA270_East", 0, 0, 270),
            ("Lat40_Dec80_UpperTransit", 40, 80, 0), ("Lat40_Dec80_LowerTransit", 40, 80, 180),
            ("LatMinus30_DecMinus60_SouthOfZenith", -30, -60, 0),
            ("Zenith_Lat30_SinAltExactlyOne", 30, 30, 0),
            ("Zenith_Lat45_SinAltJustBelowOne", 45, 45, 0),
            ("Zenith_LatMinus45_SinAltJustBelowOne", -45, -45, 0),
            ("HA180_NorthernLowerTransit", 52, 10, 180),
            ("JustWestOfMeridian_NorthOfZenith", 40, 80, "0.001"),
            ("Pole_Lat90", 90, 25, 40), ("UnreducedHA7000", "51.5", 20, 7000),
            ("NegativeHAMinus300", -33, -60, -300)):
        lat_v, dec_v, ha_v = (f32(Fraction(v)) for v in (lat, decl, ha))
        h = horizon(lat_v, dec_v, ha_v)
        print(f'    {{"{name}", {lit(lat_v)}, {lit(dec_v)}, {lit(ha_v)}, {lit(h["sinHA"])}, '
              f'{lit(h["sinALT"])}, {lit(h["cosAZ"])}, {lit(h["ELEV"])}, {lit(h["AZM"])}}},')
        print(f'    // ELEV {float(h["ELEV"])!r} AZM {float(h["AZM"])!r}')

    print("// Air mass: description, ELEV, Z, SECZ, X")
    for name, elev in (("Zenith", 90), ("Elev30", 30), ("Elev3_NearMaximum", 3),
                       ("Elev1_65", "1.65"), ("Elev1_Negative", 1), ("Elev0_5", "0.5"),
                       ("Elev0_1", "0.1"), ("Horizon", 0), ("ElevMinus0_1", "-0.1"),
                       ("Nadir", -90)):
        e = f32(Fraction(elev))
        am = airmass(e)
        print(f'    {{"{name}", {lit(e)}, {lit(am["Z"])}, {lit(am["SECZ"])}, {lit(am["X"])}}},'
              f'  // X {float(am["X"])!r}')

    print("// Transmissivity: description, X, k, A")
    for name, xm, k in (("X2_K0_5", 2, "0.5"), ("X2_K2_5", 2, "2.5"), ("X2_K0_2", 2, "0.2"),
                        ("X3_NegativeK", 3, "-0.3"), ("X1_33_K0_17", "1.33", "0.17")):
        xv, kv = f32(Fraction(xm)), f32(Fraction(k))
        a = transmissivity(xv, kv)
        print(f'    {{"{name}", {lit(xv)}, {lit(kv)}, {lit(a)}}},  // {float(a)!r}')

    print("// Whole observations")
    print("// description, LAT, LON, offset, RA, DEC, date (M, D, Y), clock time, previousUT, k,")
    print("//   then UT, DN, DAYS, LST, HA, ELEV, AZM, X, A")
    observation("Vega from Boston, August 2021", (42, 21, 30), (-71, 3, 25), 4,
                (18, 36, 56.3), (38, 47, 1), (8, 15, 2021), (22, 30, 0), 9999, "0.2")
    observation("Regulus early in 1998, LST and HA negative", (34, 3, 0), (-118, 15, 0), 8,
                (10, 8, 22.3), (11, 58, 2), (1, 2, 1998), (1, 0, 0), 9999, "0.15")
    observation("J2000.0 itself", (0, 0, 0), (0, 0, 0), 0, (0, 0, 0), (0, 0, 0),
                (1, 1, 2000), (12, 0, 0), 9999, "0")
    observation("Tokyo 01:00 after 23:00, next day", (35, 41, 22), (139, 41, 30), -9,
                (5, 55, 10.3), (7, 24, 25), (3, 1, 2000), (1, 0, 0), 14, "0.25")
    observation("Sirius from Sydney, last second of 2004", (-33, 52, 0), (151, 12, 0), -10,
                (6, 45, 8.9), (-16, 42, 58), (12, 31, 2004), (23, 59, 59.5), 9999, "0.3")
    observation("Month 14 of 2023 is 29 February 2024", (48, 51, 0), (2, 21, 0), -1,
                (14, 15, 39.7), (19, 10, 57), (14, 29, 2023), (21, 15, 30), 9999, "0.1")
    observation("1 March 2100, no leap day", (-23, 0, 0), (-70, 0, 0), 4,
                (13, 25, 11.6), (-11, 9, 41), (3, 1, 2100), (2, 0, 0), 9999, "0.12")

    print("// Random horizon, air mass and transmissivity cases")
    rng = random.Random(20240607)
    for i in range(48):
        lat = f32(Fraction(rng.uniform(-90, 90)))
        decl = f32(Fraction(rng.uniform(-90, 90)))
        ha = f32(Fraction(rng.uniform(-2000, 9000)))
        k = f32(Fraction(rng.uniform(0, 1)))
        h = horizon(lat, decl, ha)
        am = airmass(h["ELEV"])
        a = transmissivity(am["X"], k)
        print(f'    {{"Random{i:02}", {lit(lat)}, {lit(decl)}, {lit(ha)}, {lit(k)}, '
              f"{lit(h['ELEV'])}, {lit(h['AZM'])}, {lit(am['X'])}, {lit(a)}}},")


if __name__ == "__main__":
    main()
