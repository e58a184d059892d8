#!/usr/bin/env python3
"""Golden values for the astro unit tests, computed independently of the C++.

Arithmetic is exact rational (fractions.Fraction), rounded by hand to a
64-bit significand after every operation and to a 32-bit float at every
storage point. Sine, cosine, arctangent, square root and powers of ten are
series and Decimal evaluations at 90 digits, rounded to 64 bits; nothing
here uses the C library's long double functions or the x87 unit. Year
epochs are counted by summing Gregorian year lengths one year at a time.

Run: python3 tests/unit/astro/golden_values.py > /tmp/golden.txt
and copy the rows into the tests; the values are never edited by hand.
"""
from decimal import Decimal, getcontext
from fractions import Fraction
import datetime
import random

getcontext().prec = 90
INF = float("inf")


def round_bits(q, bits, emin):
    """q rounded to nearest, ties to even, with a `bits` significand."""
    if q in (INF, -INF) or q == 0:
        return q
    sign = -1 if q < 0 else 1
    a = abs(Fraction(q))
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if Fraction(2) ** e > a:
        e -= 1
    e = max(e, emin)
    quantum = Fraction(2) ** (e - bits + 1)
    n, rem = divmod(a, quantum)
    if rem * 2 > quantum or (rem * 2 == quantum and n % 2 == 1):
        n += 1
    return sign * n * quantum


def x(q):  # to the extended type
    return round_bits(q, 64, -16382)


def f32(q):  # stored as a 32-bit float
    if q in (INF, -INF):
        return q
    r = round_bits(q, 24, -126)
    if abs(r) >= Fraction(2) ** 128:
        return INF if r > 0 else -INF
    return r


# Decimal helpers -----------------------------------------------------------

def dec(q):
    q = Fraction(q)
    return Decimal(q.numerator) / Decimal(q.denominator)


def pi_decimal():
    # Machin: pi = 16 atan(1/5) - 4 atan(1/239)
    def atan_inv(n):
        total, term, k, sign = Decimal(0), Decimal(1) / n, 1, 1
        n2 = n * n
        while term != 0:
            total += sign * term / k
            term /= n2
            k += 2
            sign = -sign
        return total
    return 16 * atan_inv(5) - 4 * atan_inv(239)


PI_D = pi_decimal()


def sin_cos_small(r):
    s, c = Decimal(0), Decimal(0)
    term, k = Decimal(1), 0
    while True:
        if k % 4 == 0:
            c += term
        elif k % 4 == 1:
            s += term
        elif k % 4 == 2:
            c -= term
        else:
            s -= term
        k += 1
        term = term * r / k
        if abs(term) < Decimal(10) ** -95:
            break
    return s, c


def sin_cos(q):
    d = dec(q)
    k = int((d / (PI_D / 2)).to_integral_value())
    r = d - k * (PI_D / 2)
    s, c = sin_cos_small(r)
    return [(s, c), (c, -s), (-s, -c), (-c, s)][k % 4]


def x_sin(q):
    return x(Fraction(sin_cos(q)[0]))


def x_cos(q):
    return x(Fraction(sin_cos(q)[1]))


def atan_decimal(d):
    if d < 0:
        return -atan_decimal(-d)
    if d > 1:
        return PI_D / 2 - atan_decimal(1 / d)
    halvings = 0
    while d > Decimal("0.05"):
        d = d / (1 + (1 + d * d).sqrt())
        halvings += 1
    total, term, k, sign = Decimal(0), d, 1, 1
    while abs(term) > Decimal(10) ** -95:
        total += sign * term / k
        term *= d * d
        k += 2
        sign = -sign
    return total * (2 ** halvings)


def x_atan(q):
    if q == INF:
        return x(Fraction(PI_D / 2))
    if q == -INF:
        return -x(Fraction(PI_D / 2))
    return x(Fraction(atan_decimal(dec(q))))


def x_sqrt(q):
    return x(Fraction(dec(q).sqrt()))


def x_pow10(q):
    if q == 0:
        return Fraction(1)
    return x(Fraction(Decimal(10) ** dec(q)))


# Constants with their widths ----------------------------------------------
PI = f32(Fraction(PI_D))
RATE = Fraction(0.985647)           # 64-bit float
ST0 = f32(Fraction("100.46"))       # 32-bit float
C1, C2, C3 = Fraction(0.0018167), Fraction(0.002875), Fraction(0.000808)
FOUR_TENTHS = f32(Fraction("0.4"))  # 32-bit float


# Conversions and the day count ---------------------------------------------

def fields(a, b, c):
    return f32(Fraction(str(a))), f32(Fraction(str(b))), f32(Fraction(str(c)))


def flit(v):
    """A decimal C++ float literal for a value typed in this script."""
    text = str(v)
    return (text if "." in text else text + ".0") + "f"


def triple(t):
    return "{" + ", ".join(f"{v}f" if isinstance(v, float) else str(v) for v in t) + "}"


def angle_from_dms(d, m, s):
    sign = 1
    if d < 0:
        sign, d = -1, -d
    v = x(x(x(s / 60) + m) / 60)
    return f32(x(x(v + d) * sign))


def hours_from_hms(h, m, s):
    return f32(x(x(x(x(s / 60) + m) / 60) + h))


def universal_time(h, m, s, offset):
    return f32(x(x(x(x(x(s / 60) + m) / 60) + h) + offset))


def is_gregorian_leap(y):
    return y % 4 == 0 and (y % 100 != 0 or y % 400 == 0)


def year_epoch_days(year):
    """Days from J2000.0 to 0 h UT of December 31 of year - 1, counted."""
    days = 0  # from 2000-01-01 0 h to year-01-01 0 h
    for y in range(2000, year):
        days += 366 if is_gregorian_leap(y) else 365
    for y in range(year, 2000):
        days -= 366 if is_gregorian_leap(y) else 365
    return Fraction(days) - 1 - Fraction(1, 2)


def year_epoch(year):
    return f32(year_epoch_days(year))


# the counted year's month starts, from month lengths
def month_start(month, leap):
    lengths = [31, 29 if leap else 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
    return sum(lengths[: month - 1])


def day_number(month, day, year, ut, previous, offset):
    year += (month - 1) // 12
    month = (month - 1) % 12 + 1
    leap = (year % 4 == 0) if 1998 <= year <= 2021 else is_gregorian_leap(year)
    dn = f32(Fraction(day + month_start(month, leap)))
    if 9999 > previous:
        local = f32(x(ut - offset))
        prev_local = f32(x(previous - offset))
        if prev_local > local:
            dn = f32(x(dn + 1))
    return dn, year


def days_from_j2000(ut, dn, year):
    return f32(x(x(x(ut / 24) + dn) + year_epoch(year)))


# Horizon, air mass, transmissivity -----------------------------------------

def once(v):
    if not 360 >= v:
        v = f32(x(v - 360))
    if v < 0:
        v = f32(x(v + 360))
    return v


def sidereal_time(days, ut, lon):
    s = x(x(x(days * RATE) + ST0) + lon)
    return once(f32(x(s + x(ut * 15))))


def hour_angle(lst, ra):
    return once(f32(x(lst - x(x(ra * 360) / 24))))


def rad(v):
    return x(x(v * PI) / 180)


def arcsine_of_stored(v):
    rest = x(1 - x(v * v))
    if rest <= 0:
        return x_atan(INF if v > 0 else -INF)
    return x_atan(x(v / x_sqrt(rest)))


def horizon(lat, decl, ha):
    sin_dec, cos_dec = f32(x_sin(rad(decl))), f32(x_cos(rad(decl)))
    sin_lat, cos_lat = f32(x_sin(rad(lat))), f32(x_cos(rad(lat)))
    cos_ha, sin_ha = f32(x_cos(rad(ha))), f32(x_sin(rad(ha)))
    sin_alt = f32(x(x(sin_lat * sin_dec) + x(x(cos_lat * cos_dec) * cos_ha)))
    alt = f32(arcsine_of_stored(sin_alt))
    elev = f32(x(x(alt * 180) / PI))
    cos_alt = f32(x_cos(alt))
    cos_az = f32(x(x(sin_dec - x(sin_lat * sin_alt)) / x(cos_lat * cos_alt)))
    az = f32(x(x(PI / 2) - arcsine_of_stored(cos_az)))
    azm = f32(x(x(az * 180) / PI))
    if sin_ha > 0:
        azm = f32(x(360 - azm))
    return dict(sinHA=sin_ha, cosHA=cos_ha, sinALT=sin_alt, ALT=alt, ELEV=elev,
                cosAZ=cos_az, AZ=az, AZM=azm)


def airmass(elev):
    z = f32(x(x(x(90 - elev) * PI) / 180))
    secz = f32(x(1 / x_cos(z)))
    t = x(secz - 1)
    p = x(secz - x(t * C1))
    p = x(p - x(x(t * t) * C2))
    p = x(p - x(x(x(t * t) * t) * C3))
    return dict(Z=z, SECZ=secz, X=f32(p))


def transmissivity(xm, k):
    y = x(x(-FOUR_TENTHS * k) * x(xm - 1))
    return f32(x_pow10(y))


# Output ---------------------------------------------------------------------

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
    lat_v, lon_v = angle_from_dms(*fields(*lat)), angle_from_dms(*fields(*lon))
    ra_v, dec_v = hours_from_hms(*fields(*ra)), angle_from_dms(*fields(*decl))
    offset_typed, previous_typed = offset, previous
    offset = f32(Fraction(str(offset)))
    h = round(Fraction(clock[0]))  # Python rounds halves to even
    ut = universal_time(Fraction(h), *fields(0, clock[1], clock[2])[1:], offset)
    previous = f32(Fraction(str(previous)))
    dn, year = day_number(*date, ut, previous, offset)
    days = days_from_j2000(ut, dn, year)
    lst = sidereal_time(days, ut, lon_v)
    ha = hour_angle(lst, ra_v)
    hz = horizon(lat_v, dec_v, ha)
    am = airmass(hz["ELEV"])
    a = transmissivity(am["X"], f32(Fraction(k)))
    print(f'    {{"{name}", {triple(lat)}, {triple(lon)}, {flit(offset_typed)}, {triple(ra)}, {triple(decl)},')
    print(f'     {{{date[0]}, {date[1]}, {date[2]}}}, {{{h}, {flit(clock[1])}, {flit(clock[2])}}}, '
          f'{flit(previous_typed)}, {flit(k)},')
    print(f'     {{{lit(ut)}, {lit(dn)}, {lit(days)}, {lit(lst)}, {lit(ha)}, {lit(hz["ELEV"])}, '
          f'{lit(hz["AZM"])}, {lit(am["X"])}, {lit(a)}}}}},')
    print(f'    // UT {float(ut)!r} DN {float(dn)!r} DAYS {float(days)!r} LST {float(lst)!r} '
          f'HA {float(ha)!r} ELEV {float(hz["ELEV"])!r} AZM {float(hz["AZM"])!r} '
          f'X {float(am["X"])!r} A {float(a)!r}')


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
