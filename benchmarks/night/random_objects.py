"""COUNT objects spread evenly over the sky, one NAME=RA,DEC a line, the
same for the same SEED: RA uniform in hours, DEC uniform in its sine.

Usage: random_objects.py COUNT SEED > FILE
"""
import math
import random
import sys

count, seed = int(sys.argv[1]), int(sys.argv[2])
rng = random.Random(seed)
lines = [f"# {count} objects, seed {seed}"]
for i in range(count):
    ra = rng.uniform(0, 24)
    dec = math.degrees(math.asin(rng.uniform(-1, 1)))
    lines.append(f"S{i:05d}={ra:.6f},{dec:+.6f}")
sys.stdout.write("\n".join(lines) + "\n")
