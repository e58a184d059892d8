#!/usr/bin/python3
"""Measures the truncation of the planner's VSOP87 tables.

For each planet, its geocentric direction from the truncated series (the
planet's and the Earth's, as generate_series_tables.py cuts them) against
the whole series of KStars' files, geometric, every day of 1900-2100 (TT):
prints the worst angle per planet, the terms kept and their bytes.

  measure_vsop87_truncation.py            the budgets of the generator
  measure_vsop87_truncation.py --search   the largest budget (a power of
      two times 1e-7 AU, with the 1.25 and 1.5 steps between) that keeps each
      planet's worst within TARGET, the Earth's first (with the planets
      whole), then each planet's with the Earth's as cut

Run from the repository's root with the system's python3 (numpy).
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate_series_tables as g  # noqa: E402

ARCSEC = 180 / math.pi * 3600
TARGET = 0.5  # arcseconds, geocentric, the truncation of both bodies together
EARTH_SHARE = 0.25  # arcseconds, the Earth's cut alone, seen on the nearest planet
DAYS = np.arange(-36524.5 - 0.5, 36525.5, 1.0)  # 1900-01-01 .. 2100-12-31, TT
TAU = DAYS / 365250.0


def evaluate(series):
    """series: power -> terms (strings); the sum at every TAU."""
    total = np.zeros_like(TAU)
    for power, terms in series.items():
        if not terms:
            continue
        a = np.array([float(t[0]) for t in terms])
        b = np.array([float(t[1]) for t in terms])
        c = np.array([float(t[2]) for t in terms])
        s = np.zeros_like(TAU)
        for i in range(0, len(a), 64):
            s += a[i:i + 64] @ np.cos(b[i:i + 64, None] + c[i:i + 64, None] * TAU[None, :])
        total += s * TAU ** power
    return total


def position(coordinates):
    l, b, r = (evaluate(coordinates[c]) for c in "LBR")
    return np.stack([r * np.cos(b) * np.cos(l), r * np.cos(b) * np.sin(l), r * np.sin(b)])


def whole(body):
    return position({c: g.full_series(body, c) for c in "LBR"})


def cut(body, budget=None):
    return position(g.truncated_series(body, budget))


def worst_angle(p, e, p_ref, e_ref):
    u, v = p - e, p_ref - e_ref
    cross = np.cross(u.T, v.T)
    angle = np.arctan2(np.linalg.norm(cross, axis=1), np.einsum("ij,ij->j", u, v))
    return angle.max() * ARCSEC


def kept(body, budget=None):
    series = g.truncated_series(body, budget)
    return sum(len(t) for c in series.values() for t in c.values())


def steps():
    base = 1e-7
    while base < 1e-2:
        for f in (1.0, 1.25, 1.5):
            yield base * f
        base *= 2


def search(earth_whole, planets_whole):
    best = None
    for budget in steps():
        e = cut("earth", budget)
        worst = max(worst_angle(p, e, p, earth_whole) for p in planets_whole.values())
        if worst > EARTH_SHARE:
            break
        best = (budget, worst)
    print("earth: budget %.3g AU, worst %.3f\" on the planets, %d terms" % (best[0], best[1], kept("earth", best[0])))
    earth = cut("earth", best[0])
    for body in g.PLANETS:
        best_planet = None
        for budget in steps():
            worst = worst_angle(cut(body, budget), earth, planets_whole[body], earth_whole)
            if worst > TARGET:
                break
            best_planet = (budget, worst)
        print("%s: budget %.3g AU, worst %.3f\", %d terms" % (body, best_planet[0], best_planet[1],
                                                            kept(body, best_planet[0])))


def main():
    earth_whole = whole("earth")
    planets_whole = {body: whole(body) for body in g.PLANETS}
    if "--search" in sys.argv:
        search(earth_whole, planets_whole)
        return 0
    earth = cut("earth")
    terms = kept("earth")
    print("earth: %d terms kept" % terms)
    failures = 0
    for body in g.PLANETS:
        worst = worst_angle(cut(body), earth, planets_whole[body], earth_whole)
        earth_only = worst_angle(planets_whole[body], earth, planets_whole[body], earth_whole)
        n = kept(body)
        terms += n
        print("%-8s worst %.3f\" (the Earth's cut alone %.3f\"), %d terms kept" % (body, worst, earth_only, n))
        failures += worst > TARGET
    print("all: %d terms, %d bytes of tables (24 a term)" % (terms, 24 * terms))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
