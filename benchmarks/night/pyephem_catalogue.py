"""The baseline of scripts/bench's catalogue figure: what pyephem_night.py
computes (the Sun's and Moon's events, and each object's transit nearest
the middle of the night with the rising before it and the setting after
it), for every object that `quelmaris-night --catalog all` considers:
OpenNGC's objects of known type (read from Debian's kstars-data with
sqlite3), PyEphem's named stars, the planets, Pluto and the Moon.

Usage: pyephem_catalogue.py LAT LON ZONE DATE  (the JSON on stdout)
"""
import math
import os
import sqlite3
import sys

import ephem
import ephem.stars

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pyephem_night import write_night  # noqa: E402

SOURCE = "/usr/share/kstars/OpenNGC.kscat"
BODIES = [ephem.Mercury, ephem.Venus, ephem.Mars, ephem.Jupiter, ephem.Saturn, ephem.Uranus, ephem.Neptune,
          ephem.Pluto, ephem.Moon]


def objects():
    found = [(make().name, make()) for make in BODIES]
    found += [(name, ephem.star(name)) for name in
              (line.split(",")[0] for line in ephem.stars.db.splitlines() if line.strip())]
    connection = sqlite3.connect(f"file:{SOURCE}?mode=ro", uri=True)
    for identifier, ra, dec in connection.execute(
            "SELECT catalog_identifier, ra, dec FROM cat WHERE type != 255"):
        body = ephem.FixedBody()
        body._ra, body._dec, body._epoch = math.radians(ra), math.radians(dec), ephem.J2000
        found.append((identifier, body))
    return found


def main():
    write_night(*sys.argv[1:5], objects())


if __name__ == "__main__":
    main()
