"""One command run REPETITIONS times after one untimed run, standard output
to /dev/null, its wall time and peak memory (the largest resident set,
getrusage's ru_maxrss, as GNU time's %M) set against aims rather than
against another program. Prints each run's figures and two lines for
scripts/bench's table:

  ROW <tab> FIGURE, time (median of N) <tab> median wall <tab> the aim <tab> ratio
  ROW <tab> FIGURE, peak memory (largest of N) <tab> largest peak <tab> the aim <tab> ratio

Exits 1 when any run did not end with status 0.

Usage: against_aims.py FIGURE REPETITIONS SECONDS MEGABYTES PROGRAM...
(MEGABYTES of 10^6 bytes)
"""
import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from side_by_side import measured  # noqa: E402


def main():
    figure, repetitions = sys.argv[1], int(sys.argv[2])
    seconds, megabytes = float(sys.argv[3]), float(sys.argv[4])
    command = sys.argv[5:]
    walls, peaks, ok = [], [], True
    for i in range(1 + repetitions):
        wall, usage, good = measured(command)
        ok = ok and good
        if i >= 1:
            walls.append(wall)
            peaks.append(usage.ru_maxrss * 1024 / 1e6)  # ru_maxrss is in KiB
    wall, peak = statistics.median(walls), max(peaks)
    print(f"  wall median {wall:.3f} s (min {min(walls):.3f}, max {max(walls):.3f}); "
          f"peak memory {min(peaks):.1f} to {peak:.1f} MB")
    print(f"ROW\t{figure}, time (median of {repetitions})\t{wall:.3f} s\t{seconds:g} s, the aim\t"
          f"{wall / seconds:.2f}")
    print(f"ROW\t{figure}, peak memory (largest of {repetitions})\t{peak:.1f} MB\t{megabytes:g} MB, the aim\t"
          f"{peak / megabytes:.2f}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
