"""The observation arithmetic worked out apart from the program, for the tests.

Arithmetic is exact rational (fractions.Fraction), rounded by hand to the
64-bit significand of the extended type after every operation and to a 32-bit
float at every storage point. Sine, cosine, arctangent, square root and
powers of ten are series and Decimal evaluations at 90 digits, rounded to 64
bits; nothing here uses the C library's long double functions or the x87
unit. Year epochs are counted by summing Gregorian year lengths one year at
a time. No third-party modules.

Used by tests/unit/astro/golden_values.py (the golden values of the astro
unit tests) and tests/e2e/fixtures/sessions/reference_positions.py (the
report lines of the dialogue tests, the session transcripts and the README's
sample session).
"""
from decimal import Decimal, getcontext
from fractions import Fraction

getcontext().prec = 90
INF = float("inf")


# Rounding to the stored widths ----------------------------------------------

def round_bits(q, bits, emin):
    """q rounded to nearest, ties to even, with a `bits` significand and
    exponents held at emin and above (the subnormal range)."""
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


def ext(q):
    """To the extended type (64-bit significand)."""
    return round_bits(q, 64, -16382)


def f32(q):
    """Stored as a 32-bit float; beyond its range, infinity."""
    if q in (INF, -INF):
        return q
    r = round_bits(q, 24, -126)
    if abs(r) >= Fraction(2) ** 128:
        return INF if r > 0 else -INF
    return r


def f64(q):
    """A 64-bit float constant."""
    return round_bits(q, 53, -1022)


def round_half_even(q):
    """The nearest whole number, halves to even."""
    q = Fraction(q)
    n, rest = divmod(q, 1)
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and n % 2 == 1):
        n += 1
    return n


# Elementary functions, 90 digits rounded to 64 bits --------------------------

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
    # Reduced to within a quarter turn of zero first, so the series stays
    # short and a result near zero keeps its relative accuracy.
    d = dec(q)
    k = int((d / (PI_D / 2)).to_integral_value())
    r = d - k * (PI_D / 2)
    s, c = sin_cos_small(r)
    return [(s, c), (c, -s), (-s, -c), (-c, s)][k % 4]


def sin_ext(q):
    return ext(Fraction(sin_cos(q)[0]))


def cos_ext(q):
    return ext(Fraction(sin_cos(q)[1]))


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


def atan_ext(q):
    if q == INF:
        return ext(Fraction(PI_D / 2))
    if q == -INF:
        return -ext(Fraction(PI_D / 2))
    return ext(Fraction(atan_decimal(dec(q))))


def sqrt_ext(q):
    return ext(Fraction(dec(q).sqrt()))


def pow10_ext(q):
    if q == 0:
        return Fraction(1)
    return ext(Fraction(Decimal(10) ** dec(q)))


# Constants with their widths ------------------------------------------------
PI = f32(Fraction(PI_D))
SIDEREAL_RATE = f64(Fraction("0.985647"))     # degrees a day, 64-bit float
SIDEREAL_AT_EPOCH = f32(Fraction("100.46"))  # degrees, 32-bit float
C1, C2, C3 = (f64(Fraction(c)) for c in ("0.0018167", "0.002875", "0.000808"))
FOUR_TENTHS = f32(Fraction("0.4"))            # 32-bit float
NO_PREVIOUS_UT = 9999  # the previous UT of the first time of a date


# Conversions ------------------------------------------------------------------
# The fields come in exact as typed and are stored as 32-bit floats first.

def angle_from_dms(d, m, s):
    d, m, s = f32(d), f32(m), f32(s)
    sign = 1
    if d < 0:
        sign, d = -1, -d
    v = ext(ext(ext(s / 60) + m) / 60)
    return f32(ext(ext(v + d) * sign))


def hours_from_hms(h, m, s):
    h, m, s = f32(h), f32(m), f32(s)
    return f32(ext(ext(ext(ext(s / 60) + m) / 60) + h))


def universal_time(hour, minute, second, offset):
    """hour whole; minute, second and offset (hours) as stored."""
    return f32(ext(ext(ext(ext(ext(second / 60) + minute) / 60) + hour) + offset))


# The day count ------------------------------------------------------------------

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
    """DN and the year it counts in: a month beyond 12 or below 1 carries
    into the year. previous is the stored UT of the time before on this
    date, NO_PREVIOUS_UT for the first."""
    year += (month - 1) // 12
    month = (month - 1) % 12 + 1
    leap = (year % 4 == 0) if 1998 <= year <= 2021 else is_gregorian_leap(year)
    dn = f32(Fraction(day + month_start(month, leap)))
    if NO_PREVIOUS_UT > previous:
        local = f32(ext(ut - offset))
        prev_local = f32(ext(previous - offset))
        if prev_local > local:
            dn = f32(ext(dn + 1))
    return dn, year


def days_from_j2000(ut, dn, year):
    return f32(ext(ext(ext(ut / 24) + dn) + year_epoch(year)))


# Horizon, air mass, transmissivity ------------------------------------------

def reduce_once(v):
    if not 360 >= v:
        v = f32(ext(v - 360))
    if v < 0:
        v = f32(ext(v + 360))
    return v


def sidereal_time(days, ut, lon):
    s = ext(ext(ext(days * SIDEREAL_RATE) + SIDEREAL_AT_EPOCH) + lon)
    return reduce_once(f32(ext(s + ext(ut * 15))))


def hour_angle(lst, ra):
    return reduce_once(f32(ext(lst - ext(ext(ra * 360) / 24))))


def radians(v):
    return ext(ext(v * PI) / 180)


def arcsine_of_stored(v):
    rest = ext(1 - ext(v * v))
    if rest <= 0:
        return atan_ext(INF if v > 0 else -INF)
    return atan_ext(ext(v / sqrt_ext(rest)))


def horizon(lat, decl, ha):
    sin_dec, cos_dec = f32(sin_ext(radians(decl))), f32(cos_ext(radians(decl)))
    sin_lat, cos_lat = f32(sin_ext(radians(lat))), f32(cos_ext(radians(lat)))
    cos_ha, sin_ha = f32(cos_ext(radians(ha))), f32(sin_ext(radians(ha)))
    sin_alt = f32(ext(ext(sin_lat * sin_dec) + ext(ext(cos_lat * cos_dec) * cos_ha)))
    alt = f32(arcsine_of_stored(sin_alt))
    elev = f32(ext(ext(alt * 180) / PI))
    cos_alt = f32(cos_ext(alt))
    cos_az = f32(ext(ext(sin_dec - ext(sin_lat * sin_alt)) / ext(cos_lat * cos_alt)))
    az = f32(ext(ext(PI / 2) - arcsine_of_stored(cos_az)))
    azm = f32(ext(ext(az * 180) / PI))
    if sin_ha > 0:
        azm = f32(ext(360 - azm))
    return dict(sinHA=sin_ha, cosHA=cos_ha, sinALT=sin_alt, ALT=alt, ELEV=elev,
                cosAZ=cos_az, AZ=az, AZM=azm)


def airmass(elev):
    z = f32(ext(ext(ext(90 - elev) * PI) / 180))
    secz = f32(ext(1 / cos_ext(z)))
    t = ext(secz - 1)
    p = ext(secz - ext(t * C1))
    p = ext(p - ext(ext(t * t) * C2))
    p = ext(p - ext(ext(ext(t * t) * t) * C3))
    return dict(Z=z, SECZ=secz, X=f32(p))


def transmissivity(xm, k):
    y = ext(ext(-FOUR_TENTHS * k) * ext(xm - 1))
    return f32(pow10_ext(y))


# A whole observation time -------------------------------------------------------

def observe(lat, lon, offset, ra, decl, date, clock, previous_ut=NO_PREVIOUS_UT):
    """The stored values of one observation time, by name, through the air
    mass. lat, lon and decl are (D, M, S), ra and clock (H, M, S), offset
    in hours, all exact as typed; date is (M, D, Y) in whole numbers; the
    clock's hour is taken whole, halves to even; previous_ut as stored."""
    offset = f32(offset)
    hour = round_half_even(clock[0])
    ut = universal_time(hour, f32(clock[1]), f32(clock[2]), offset)
    dn, year = day_number(*date, ut, previous_ut, offset)
    days = days_from_j2000(ut, dn, year)
    lst = sidereal_time(days, ut, angle_from_dms(*lon))
    ha = hour_angle(lst, hours_from_hms(*ra))
    h = horizon(angle_from_dms(*lat), angle_from_dms(*decl), ha)
    return dict(HOUR=hour, UT=ut, DN=dn, DAYS=days, LST=lst, HA=ha,
                ELEV=h["ELEV"], AZM=h["AZM"], X=airmass(h["ELEV"])["X"])


# The number format: sign position, seven significant digits, one blank ------

def number_text(v):
    v = Fraction(v)
    if v == 0:
        return " 0 "
    sign = "-" if v < 0 else " "
    a = abs(v)
    k = len(str(a.numerator // a.denominator)) - 1 if a >= 1 else -1
    while Fraction(10) ** k > a:
        k -= 1
    while Fraction(10) ** (k + 1) <= a:
        k += 1
    # 18 significant digits first, then those rounded to 7, halves to even.
    n = round_half_even(a * Fraction(10) ** (17 - k))
    if n >= 10 ** 18:
        n = (n + 5) // 10  # only reached by a carry to exactly 10^18
        k += 1
    d = [int(c) for c in str(n)[:8]]
    if d[7] >= 6 or (d[7] == 5 and d[6] % 2 == 1):
        i = 6
        d[i] += 1
        while d[i] == 10:
            d[i] = 0
            if i == 0:
                d = [1, 0, 0, 0, 0, 0, 0, 0]
                k += 1
                break
            i -= 1
            d[i] += 1
    digits = d[:7]
    while len(digits) > 1 and digits[-1] == 0:
        digits.pop()
    n_digits, e = len(digits), k + 1
    s = "".join(map(str, digits))
    if n_digits <= e <= 7:
        body = s + "0" * (e - n_digits)
    elif e >= 8:
        body = s[0] + ("." + s[1:] if n_digits > 1 else "") + "E+" + str(e - 1)
    elif n_digits - e <= 7:
        body = "." + "0" * (-e) + s if e <= 0 else s[:e] + "." + s[e:]
    else:
        body = s[0] + ("." + s[1:] if n_digits > 1 else "") + "E-" + str(abs(e - 1))
    return sign + body + " "
