#!/usr/bin/env python3
"""The two-body solver (night/sky/two_body.h) against the classical
equations solved in 50 digits with mpmath.

Usage: reference_two_body.py NIGHT_PROBE

From the same double inputs q, e, dt, the reference solves
  - an ellipse: M = k dt / a^1.5 reduced to -pi..pi, E - e sin E = M;
    x = a (cos E - e), y = a sqrt(1 - e^2) sin E, r = a (1 - e cos E)
  - the parabola: Barker's cubic D + D^3/3 = dt sqrt(mu / (2 q^3)), solved
    exactly (D = u - 1/u, u^3 = (3W + sqrt(9W^2 + 4)) / 2);
    x = q (1 - D^2), y = 2 q D, r = q (1 + D^2)
  - a hyperbola: e sinh H - H = k dt / |a|^1.5;
    x = |a| (e - cosh H), y = |a| sqrt(e^2 - 1) sinh H, r = |a| (e cosh H - 1)
(k = 0.01720209895 exactly, mu = k^2; the 50 digits leave over 30 at
e = 1 +- 1e-9, where the classical equations cancel), and compares x, y and r
with the probe's, relative to r: within 3e-15 (measured here: 1.2e-15 at
worst, a hyperbola; ellipses 6.7e-16, the parabola 2.6e-16; 2.0e-15 over
27000 further random cases up to 1e7 days; the worst of each kind is
printed). The table: e from 0 to 10 with the neighbours of 1, q from 0.01 to
40 AU, dt at perihelion, near it, years and several periods away, 1e4 days
for hyperbolas; then seeded random orbits and times. Then the heliocentric
J2000 equatorial place of seeded random elements against the orbit's P and
Q vectors (x P + y Q, then turned by the obliquity 84381.448"), within 3e-15
of r.
"""
import math
import random
import subprocess
import sys

from mpmath import mp, mpf

mp.dps = 50
K = mpf("0.01720209895")
MU = K * K
OBLIQUITY = mpf("84381.448") / 3600 * mp.pi / 180
BOUND = 3e-15
ECCENTRICITIES = [0.0, 0.1, 0.5, 0.9, 0.99, 0.999, 0.999999, 1.0, 1.000001, 1.001, 1.01, 1.5, 2.0,
                  3.36, 6.1, 10.0]
PERIHELIA = [0.01, 0.3, 1.0, 5.2, 40.0]


def solve_increasing(f, derivative, lo, hi):
    """The root of an increasing f in [lo, hi] (f(lo) <= 0 <= f(hi)):
    bisection to a narrow bracket, then Newton's method."""
    for _ in range(60):
        mid = (lo + hi) / 2
        if f(mid) > 0:
            hi = mid
        else:
            lo = mid
    x = (lo + hi) / 2
    for _ in range(40):
        step = f(x) / derivative(x)
        x -= step
        if abs(step) <= mpf(10) ** -48 * (1 + abs(x)):
            break
    return x


def plane_position(q, e, dt):
    q, e, dt = mpf(q), mpf(e), mpf(dt)
    if e < 1:
        a = q / (1 - e)
        mean = K * dt / a ** mpf(1.5)
        mean -= 2 * mp.pi * mp.nint(mean / (2 * mp.pi))
        big_e = solve_increasing(lambda x: x - e * mp.sin(x) - mean, lambda x: 1 - e * mp.cos(x),
                                 -mp.pi, mp.pi)
        return (a * (mp.cos(big_e) - e), a * mp.sqrt(1 - e * e) * mp.sin(big_e),
                a * (1 - e * mp.cos(big_e)))
    if e == 1:
        w = dt * mp.sqrt(MU / (2 * q ** 3))
        u = mp.cbrt((3 * w + mp.sqrt(9 * w * w + 4)) / 2)
        d = u - 1 / u
        return q * (1 - d * d), 2 * q * d, q * (1 + d * d)
    a = q / (e - 1)
    mean = K * dt / a ** mpf(1.5)
    bound = mp.asinh(abs(mean) / (e - 1)) + 1
    big_h = solve_increasing(lambda h: e * mp.sinh(h) - h - mean, lambda h: e * mp.cosh(h) - 1, -bound, bound)
    return (a * (e - mp.cosh(big_h)), a * mp.sqrt(e * e - 1) * mp.sinh(big_h),
            a * (e * mp.cosh(big_h) - 1))


def equatorial_position(q, e, inclination, node, perihelion, dt):
    x, y, _ = plane_position(q, e, dt)
    i, n, w = (mp.radians(mpf(v)) for v in (inclination, node, perihelion))
    p = [mp.cos(w) * mp.cos(n) - mp.sin(w) * mp.sin(n) * mp.cos(i),
         mp.cos(w) * mp.sin(n) + mp.sin(w) * mp.cos(n) * mp.cos(i),
         mp.sin(w) * mp.sin(i)]
    qv = [-mp.sin(w) * mp.cos(n) - mp.cos(w) * mp.sin(n) * mp.cos(i),
          -mp.sin(w) * mp.sin(n) + mp.cos(w) * mp.cos(n) * mp.cos(i),
          mp.cos(w) * mp.sin(i)]
    ecl = [x * p[j] + y * qv[j] for j in range(3)]
    return [ecl[0], ecl[1] * mp.cos(OBLIQUITY) - ecl[2] * mp.sin(OBLIQUITY),
            ecl[1] * mp.sin(OBLIQUITY) + ecl[2] * mp.cos(OBLIQUITY)]


def period(q, e):
    return float(2 * mp.pi / K * (mpf(q) / (1 - mpf(e))) ** mpf(1.5))


def table_cases():
    cases = []
    for e in ECCENTRICITIES:
        for q in PERIHELIA:
            times = [0.0, 1e-6, -1e-3, 0.5, -3.0, 30.0, -100.0, 1000.0, -3652.5]
            if e < 1:
                times += [f * period(q, e) for f in (0.5, 2.3, -3.7, 10.1, 1000.25)]
            else:
                times += [1e4, -1e4]
            cases += [(q, e, dt) for dt in times]
    return cases


def random_cases(rng, count):
    cases = []
    for _ in range(count):
        kind = rng.random()
        if kind < 0.3:
            e = rng.uniform(0, 1)
        elif kind < 0.6:
            e = 1 + rng.choice([-1, 1]) * 10 ** rng.uniform(-9, -1)
        else:
            e = rng.uniform(1, 10)
        q = 10 ** rng.uniform(-2, math.log10(40))
        dt = rng.choice([-1, 1]) * 10 ** rng.uniform(-3, 5)
        cases.append((q, e, dt))
    return cases


def relative_error(got, expected, r):
    return max(abs(mpf(g) - x) for g, x in zip(got, expected)) / r


def main():
    probe = sys.argv[1]
    rng = random.Random(20260614)
    plane = table_cases() + random_cases(rng, 400)
    placed = []
    for _ in range(100):
        q, e, dt = random_cases(rng, 1)[0]
        t = rng.uniform(2400000.5, 2500000.5)
        placed.append((q, e, rng.uniform(0, 180), rng.uniform(-360, 720), rng.uniform(0, 360), t, t + dt))
    requests = ["orbit %r %r %r" % c for c in plane] + ["orbit_place %r %r %r %r %r %r %r" % c for c in placed]
    out = subprocess.run([probe], input="\n".join(requests) + "\n", capture_output=True, text=True,
                         check=True).stdout.split("\n")
    failures = []
    worst = {}
    for (q, e, dt), line in zip(plane, out):
        x, y, r = plane_position(q, e, dt)
        error = float(relative_error([float(v) for v in line.split()], (x, y, r), r))
        kind = ("ellipse e<0.99" if e < 0.99 else "ellipse e>=0.99" if e < 1 else "parabola" if e == 1
                else "hyperbola e<=1.01" if e <= 1.01 else "hyperbola e>1.01")
        if error > worst.get(kind, (-1,))[0]:
            worst[kind] = (error, q, e, dt)
        if not error <= BOUND:
            failures.append("q %r e %r dt %r: %.3g of r (%s)" % (q, e, dt, error, line))
    for (q, e, inc, node, peri, t, jd), line in zip(placed, out[len(plane):]):
        expected = equatorial_position(q, e, inc, node, peri, jd - t)
        r = mp.sqrt(sum(v * v for v in expected))
        error = float(relative_error([float(v) for v in line.split()], expected, r))
        if error > worst.get("J2000 place", (-1,))[0]:
            worst["J2000 place"] = (error, q, e, jd - t)
        if not error <= BOUND:
            failures.append("place q %r e %r i %r node %r peri %r dt %r: %.3g of r"
                            % (q, e, inc, node, peri, jd - t, error))
    print("%d plane positions, %d J2000 places; worst relative errors:" % (len(plane), len(placed)))
    for kind, (error, q, e, dt) in sorted(worst.items()):
        print("  %-18s %.3g  (q %r e %r dt %r)" % (kind, error, q, e, dt))
    for f in failures[:20]:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
