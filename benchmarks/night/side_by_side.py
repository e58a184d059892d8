"""Two commands run one after the other, REPETITIONS times each after one
untimed run, the first of each pair alternating; standard output goes to
/dev/null. Prints the wall and processor (user + system) times and the
peak memory (the largest resident set, getrusage's ru_maxrss) of each and a
line for scripts/bench's table:

  ROW <tab> FIGURE (median of N) <tab> program <tab> baseline <tab> ratio

with the medians of the wall times. Exits 1 when any run did not end with
status 0.

Usage: side_by_side.py FIGURE BASELINE-NAME REPETITIONS PROGRAM... -- BASELINE...
"""
import os
import statistics
import subprocess
import sys
import time


def measured(command):
    """Runs command: its wall time, its resource usage (os.wait4's) and
    whether it ended with status 0."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    error = process.stderr.read().decode("utf-8", "replace")
    process.stderr.close()
    if process.returncode != 0:
        print(f"  {command[0]} ended with status {process.returncode}: {error[:500]}")
    return wall, usage, process.returncode == 0


def timed(command):
    wall, usage, ok = measured(command)
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss, ok


def main():
    figure, baseline_name, repetitions = sys.argv[1], sys.argv[2], int(sys.argv[3])
    rest = sys.argv[4:]
    split = rest.index("--")
    commands = {"program": rest[:split], "baseline": rest[split + 1:]}
    times = {"program": [], "baseline": []}
    ok = True
    warm_up = 1
    for i in range(warm_up + repetitions):
        for side in (["program", "baseline"] if i % 2 else ["baseline", "program"]):
            wall, cpu, peak, good = timed(commands[side])
            ok = ok and good
            if i >= warm_up:
                times[side].append((wall, cpu, peak))
    medians = {}
    for side, label in [("program", "program"), ("baseline", baseline_name)]:
        walls = [w for w, _, _ in times[side]]
        cpus = [c for _, c, _ in times[side]]
        peaks = [p for _, _, p in times[side]]
        medians[side] = statistics.median(walls)
        print(f"  {label}: wall median {medians[side]:.3f} s (min {min(walls):.3f}, max {max(walls):.3f}); "
              f"processor median {statistics.median(cpus):.3f} s; peak memory {max(peaks) / 1024:.1f} MB")
    ratio = medians["program"] / medians["baseline"] if medians["baseline"] > 0 else float("nan")
    print(f"ROW\t{figure} (median of {repetitions})\t{medians['program']:.3f} s\t"
          f"{medians['baseline']:.3f} s {baseline_name}\t{ratio:.2f}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
