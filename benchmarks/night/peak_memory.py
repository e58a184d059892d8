"""Two commands run one after the other, REPETITIONS times each after one
untimed run, the first of each pair alternating, standard output to
/dev/null; their peak memory (the largest resident set, getrusage's
ru_maxrss) set side by side. Prints each side's peaks and a line for
scripts/bench's table:

  ROW <tab> FIGURE (largest of N) <tab> program <tab> baseline <tab> ratio

with the largest peak of each. Exits 1 when any run did not end with
status 0.

Usage: peak_memory.py FIGURE BASELINE-NAME REPETITIONS PROGRAM... -- BASELINE...
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from side_by_side import measured  # noqa: E402


def main():
    figure, baseline_name, repetitions = sys.argv[1], sys.argv[2], int(sys.argv[3])
    rest = sys.argv[4:]
    split = rest.index("--")
    commands = {"program": rest[:split], "baseline": rest[split + 1:]}
    peaks = {"program": [], "baseline": []}
    ok = True
    for i in range(1 + repetitions):
        for side in (["program", "baseline"] if i % 2 else ["baseline", "program"]):
            _, usage, good = measured(commands[side])
            ok = ok and good
            if i >= 1:
                peaks[side].append(usage.ru_maxrss / 1024)  # ru_maxrss is in KiB
    for side, label in [("program", "program"), ("baseline", baseline_name)]:
        print(f"  {label}: peak memory {min(peaks[side]):.1f} to {max(peaks[side]):.1f} MiB")
    program, baseline = max(peaks["program"]), max(peaks["baseline"])
    print(f"ROW\t{figure} (largest of {repetitions})\t{program:.1f} MiB\t{baseline:.1f} MiB {baseline_name}\t"
          f"{program / baseline:.2f}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
