"""The baseline of scripts/bench's minor planet figures: what
`quelmaris-night --elements FILE --catalog elements --brighter-than MAG`
computes, with PyEphem. Each MPCORB.DAT line of FILE made an
ephem.EllipticalBody (H, G, the mean anomaly at its epoch, the angles of
J2000), its magnitude computed at the middle of the night, and for those of
magnitude MAG or brighter what pyephem_night.py computes for an object: the
transit nearest the middle of the night, the rising before it and the
setting after it (with the Sun's and Moon's events).

Usage: pyephem_elements.py LAT LON ZONE DATE FILE MAG  (the JSON on stdout)
"""
import os
import sys

import ephem

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pyephem_night import write_night  # noqa: E402

BASE62 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"


def packed_date(text):
    """'K2289' -> (2022, 8, 9)."""
    century = {"I": 1800, "J": 1900, "K": 2000}[text[0]]
    return century + int(text[1:3]), BASE62.index(text[3]), BASE62.index(text[4])


def read_bodies(path):
    """(name, body) for each line of an MPCORB.DAT file (past its header,
    if any)."""
    bodies = []
    with open(path, encoding="ascii") as f:
        lines = f.read().splitlines()
    if any(line.startswith("-----") for line in lines[:50]):
        lines = lines[next(i for i, line in enumerate(lines) if line.startswith("-----")) + 1:]
    for line in lines:
        if len(line) < 103 or not line[8:13].strip():
            continue
        body = ephem.EllipticalBody()
        body._H = float(line[8:13])
        body._G = float(line[14:19]) if line[14:19].strip() else 0.15
        body._epoch_M = ephem.Date(packed_date(line[20:25]))
        body._M = float(line[26:35])
        body._om = float(line[37:46])
        body._Om = float(line[48:57])
        body._inc = float(line[59:68])
        body._e = float(line[70:79])
        body._a = float(line[92:103])
        body._epoch = ephem.J2000
        bodies.append((line[166:194].strip() or line[0:7], body))
    return bodies


def main():
    lat, lon, zone, date, path, limit = sys.argv[1:7]
    bodies = read_bodies(path)

    def bright(observer):
        chosen = []
        for name, body in bodies:
            body.compute(observer)
            if body.mag <= float(limit):
                chosen.append((name, body))
        return chosen

    write_night(lat, lon, zone, date, bright)


if __name__ == "__main__":
    main()
