#!/usr/bin/env python3
"""How far the program's air mass lies from the exact air mass, by elevation.

The program's X is Hardie's polynomial in sec z - 1, evaluated here with the
program's own roundings through tests/reference/quelmaris_reference.py (the
model the golden values of the astro tests come from), at each elevation
rounded to a 32-bit float. It is compared with three air masses that do not
come from a polynomial:

  straight      a spherical atmosphere of exponential density (isothermal at
                15 C: scale height 8.434 km on an Earth of radius 6371 km),
                along the straight line of sight: the integral of the density
                along the line over the integral straight up, with mpmath;
  refracted     the same atmosphere along the refracted ray (refractivity
                2.77e-4 at the ground, proportional to the density; Bouguer's
                invariant n r sin(z) constant along the ray), with mpmath;
  Kasten-Young  Kasten and Young's formula (Applied Optics 28, 4735, 1989)
                for the ISO standard atmosphere with refraction,
                1 / (sin(h) + 0.50572 (h + 6.07995 deg)^-1.6364).

Every air mass is taken at the elevation of the line of sight at the
observer (the apparent elevation where there is refraction); the program has
no refraction and feeds its polynomial the elevation it computed. The
polynomial was fitted to air masses of a refracting atmosphere, so the
figure stated for it is the one that holds against both refracted
references; the straight line is shown beside them.

For each bound (1 %, 2 %, 5 %, 10 %) the script prints, for each reference,
the lowest elevation N such that the relative difference stays within the
bound at every elevation from N up to 90 degrees (scanned every 0.01 degree
below 15 degrees, every 0.1 degree above, where the differences are far
below 1 %), and the same for the two refracted references at once; then
differences at some elevations, the program's maximum and its rise through 0
near the horizon. Last it checks the figure that doc/calculator-limits.md,
doc/quelmaris.1 and astro/airmass.h state (STATED below) and exits with
status 1 if it does not hold.

Run: python3 tests/reference/airmass_accuracy.py   (needs python3-mpmath;
about a minute of CPU time).
"""
from fractions import Fraction
import math
import pathlib
import sys

import mpmath

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from quelmaris_reference import airmass, f32  # noqa: E402

mpmath.mp.dps = 20

EARTH_RADIUS = mpmath.mpf(6371.0)       # km
SCALE_HEIGHT = mpmath.mpf(8.434)        # km: R T / g for dry air at 288.15 K
REFRACTIVITY = mpmath.mpf("2.77e-4")    # n - 1 at the ground, visible light, 15 C
BOUNDS = (0.01, 0.02, 0.05, 0.10)
# The figure stated in doc/calculator-limits.md, doc/quelmaris.1 and
# astro/airmass.h: the bound, and the elevation in degrees from which it
# holds up to the zenith.
STATED = ((0.01, Fraction(5)), (0.10, Fraction("3.2")))
REFRACTED = ("refracted", "Kasten-Young")


def program_airmass(elevation):
    """X as the program stores it, for an elevation in degrees."""
    return float(airmass(f32(Fraction(elevation)))["X"])


def exponential_airmass(elevation, refractivity):
    """Relative air mass of the spherical exponential atmosphere: density
    integrated along the ray from the ground, over the same integral
    straight up (which is the scale height). With refractivity 0 the ray is
    straight."""
    R, H = EARTH_RADIUS, SCALE_HEIGHT
    n0 = 1 + refractivity
    invariant = n0 * R * mpmath.cos(mpmath.radians(elevation))  # n r sin(z)

    def integrand(h):
        n = 1 + refractivity * mpmath.exp(-h / H)
        sine = invariant / (n * (R + h))
        return mpmath.exp(-h / H) / mpmath.sqrt(1 - sine * sine)

    # The square-root singularity at h = 0 for a grazing ray is integrable;
    # tanh-sinh quadrature takes it at the end point. The breakpoints follow
    # the density down over some 40 scale heights.
    return float(mpmath.quad(integrand, [0, H / 10, H, 5 * H, 40 * H]) / H)


def kasten_young(elevation):
    return 1 / (math.sin(math.radians(elevation)) + 0.50572 * (elevation + 6.07995) ** -1.6364)


REFERENCES = {
    "straight": lambda e: exponential_airmass(e, 0),
    "refracted": lambda e: exponential_airmass(e, REFRACTIVITY),
    "Kasten-Young": kasten_young,
}


def elevations():
    """0.01 to 15 degrees in steps of 0.01, then 15.1 to 90 in steps of 0.1,
    as exact decimals."""
    grid = [Fraction(i, 100) for i in range(1, 1500)]
    grid += [Fraction(i, 10) for i in range(150, 901)]
    return grid


def lowest_elevation_within(differences, bound):
    """The lowest grid elevation from which every difference up to 90
    degrees is within the bound (differences sorted by elevation)."""
    lowest = None
    for elevation, difference in reversed(differences):
        if abs(difference) > bound:
            break
        lowest = elevation
    return lowest


def main():
    grid = elevations()
    program = {e: program_airmass(e) for e in grid}
    differences = {}
    for name, reference in REFERENCES.items():
        differences[name] = [(e, program[e] / reference(float(e)) - 1) for e in grid]
    refracted = [(e, max((differences[name][i][1] for name in REFRACTED), key=abs))
                 for i, e in enumerate(grid)]

    print("Program's X against the exact air mass: lowest elevation (degrees)")
    print("above which |X / exact - 1| stays within the bound")
    print(f"{'bound':>8}" + "".join(f"{name:>14}" for name in REFERENCES) + f"{'both refracted':>16}")
    for bound in BOUNDS:
        row = [lowest_elevation_within(differences[name], bound) for name in REFERENCES]
        row.append(lowest_elevation_within(refracted, bound))
        print(f"{bound:>8.0%}" + "".join(f"{float(e):>14.2f}" for e in row[:-1])
              + f"{float(row[-1]):>16.2f}")

    print()
    print("Relative difference X / exact - 1 at some elevations")
    print(f"{'elev':>8}{'X':>12}" + "".join(f"{name:>14}" for name in REFERENCES))
    for shown in ("90", "60", "30", "20", "15", "10", "8", "6", "5", "4.5", "4", "3.5", "3", "2"):
        e = Fraction(shown)
        row = [dict(differences[name])[e] for name in REFERENCES]
        print(f"{shown:>8}{program[e]:>12.6f}" + "".join(f"{d:>+14.4%}" for d in row))

    print()
    top = max(grid, key=lambda e: program[e])
    print(f"Program's largest X: {program[top]:.6f} at {float(top):.2f} degrees")
    low = [e for e in grid if e < top]
    for a, e in zip(low, low[1:]):
        if program[a] < 0 <= program[e]:
            print(f"Program's X rises through 0 between {float(a):.2f} and {float(e):.2f} degrees")
    print(f"Program's X at 0 degrees: {program_airmass(0):.6g}")

    print()
    holds = True
    for bound, elevation in STATED:
        lowest = lowest_elevation_within(refracted, bound)
        ok = lowest is not None and lowest <= elevation
        holds = holds and ok
        print(f"Stated: within {bound:.0%} above {float(elevation):g} degrees: "
              + ("holds" if ok else f"does NOT hold (needs {float(lowest):.2f})"))
    return 0 if holds else 1


if __name__ == "__main__":
    sys.exit(main())
