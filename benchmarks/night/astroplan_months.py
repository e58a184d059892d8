"""A baseline of the planner's season figures in scripts/bench: astroplan's
months_observable for the objects of a file at a site, with the
constraints of the planner's defaults (the object at or above the horizon,
unrefracted; the Sun below -18 degrees), over the year astroplan always
computes, 2014, on its grid of half an hour. Offline: astropy's IERS
tables are not downloaded (the bundled ones cover 2014). Prints each
object's months as JSON.

Usage: astroplan_months.py LAT LON OBJECTS-FILE  (the JSON on stdout)
"""
import json
import sys
import warnings

from astropy.utils import iers

iers.conf.auto_download = False
iers.conf.auto_max_age = None

import astropy.units as u  # noqa: E402
from astropy.coordinates import EarthLocation, SkyCoord  # noqa: E402
from astroplan import (AltitudeConstraint, AtNightConstraint, FixedTarget, Observer,  # noqa: E402
                       months_observable)


def read_objects(path):
    names, ras, decs = [], [], []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            name, place = line.split("=", 1)
            ra, dec = place.split(",")
            names.append(name.strip())
            ras.append(float(ra) * 15)
            decs.append(float(dec))
    return names, ras, decs


def main():
    warnings.simplefilter("ignore")
    lat, lon, path = float(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
    names, ras, decs = read_objects(path)
    observer = Observer(location=EarthLocation(lat=lat * u.deg, lon=lon * u.deg, height=0 * u.m))
    targets = [FixedTarget(coord=SkyCoord(ra=ra * u.deg, dec=dec * u.deg), name=name)
               for name, ra, dec in zip(names, ras, decs)]
    constraints = [AltitudeConstraint(min=0 * u.deg), AtNightConstraint.twilight_astronomical()]
    months = months_observable(constraints, observer, targets)
    json.dump({name: sorted(m) for name, m in zip(names, months)}, sys.stdout)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
