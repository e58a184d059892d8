"""The planner's zone queries against Python's zoneinfo, an independent
reader of the same TZif files (and of their footers' POSIX rules).

Usage: zones_against_python.py ZONE_OFFSETS_EXECUTABLE [SEED]

For seeded random zones (a fixed list of awkward ones and a random draw of
the others) it compares:
- the offset, DST flag and abbreviation at random instants, 1900..2400;
- the changes the planner lists in 1970..2120, checked at each change (the
  second before and the change itself) and at random instants between two
  changes (where the planner says nothing changes);
- the instants of local readings around each change and at random: the set
  of instants whose local reading it is (fold=0 and fold=1 each kept when
  it reads back), and the one instant chosen (zoneinfo's fold=0).
Prints the first mismatches and exits 1 if any.
"""
import datetime
import random
import subprocess
import sys
import zoneinfo

EPOCH = datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)
LOCAL_EPOCH = datetime.datetime(1970, 1, 1)
FIXED = [
    "America/New_York", "Europe/Berlin", "Europe/Dublin", "Europe/London", "Europe/Moscow",
    "Australia/Sydney", "Australia/Adelaide", "Australia/Lord_Howe", "Asia/Kolkata",
    "Asia/Kathmandu", "America/St_Johns", "Pacific/Kiritimati", "Pacific/Pago_Pago",
    "Pacific/Apia", "Pacific/Chatham", "America/Santiago", "America/Sao_Paulo",
    "Africa/Casablanca", "Asia/Tehran", "America/Godthab", "America/Nuuk", "Antarctica/Troll",
    "America/Scoresbysund", "Asia/Gaza", "Pacific/Norfolk", "Atlantic/Azores", "Etc/GMT+5",
    "Etc/UTC", "EST5EDT", "America/Havana", "Asia/Jerusalem", "America/Asuncion",
]


def seconds(d):
    return int((d - EPOCH).total_seconds())


def python_offset(zone, instant):
    d = datetime.datetime.fromtimestamp(instant, zone)
    return (int(d.utcoffset().total_seconds()), 1 if d.dst() else 0, d.tzname())


def python_local(zone, local):
    naive = LOCAL_EPOCH + datetime.timedelta(seconds=local)
    found = set()
    chosen = None
    for fold in (0, 1):
        aware = naive.replace(tzinfo=zone, fold=fold)
        instant = seconds(aware)
        if fold == 0:
            chosen = instant
        back = datetime.datetime.fromtimestamp(instant, zone).replace(tzinfo=None)
        if back == naive:
            found.add(instant)
    return sorted(found), chosen


def main():
    executable = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 20260611
    rng = random.Random(seed)
    available = sorted(zoneinfo.available_timezones())
    names = [n for n in FIXED if n in available]
    names += rng.sample([n for n in available if n not in names and not n.startswith("right/")], 60)
    zones = {n: zoneinfo.ZoneInfo(n) for n in names}

    lo, hi = seconds(datetime.datetime(1900, 1, 1, tzinfo=datetime.timezone.utc)), \
        seconds(datetime.datetime(2400, 1, 1, tzinfo=datetime.timezone.utc))
    span_from = seconds(datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc))
    span_to = seconds(datetime.datetime(2120, 1, 1, tzinfo=datetime.timezone.utc))

    def run(lines):
        out = subprocess.run([executable], input="\n".join(lines) + "\n", capture_output=True,
                             text=True, check=True).stdout.splitlines()
        assert len(out) == len(lines), (len(out), len(lines))
        return out

    # First round: the changes of each zone.
    changes = {}
    for name, answer in zip(names, run([f"transitions {n} {span_from} {span_to}" for n in names])):
        if answer.startswith("error"):
            sys.exit(f"{name}: {answer}")
        changes[name] = [tuple(int(x) for x in item.split(":")) for item in answer.split()]

    # Second round: offsets and local readings.
    queries, expected, listing_mismatches = [], [], []
    for name in names:
        zone = zones[name]
        instants = [rng.randrange(lo, hi) for _ in range(60)]
        listed = changes[name]
        for at, before, after in listed:
            instants += [at - 1, at]
            pair = (python_offset(zone, at - 1)[0], python_offset(zone, at)[0])
            if pair != (before, after):
                listing_mismatches.append(f"change {name} {at}: planner {(before, after)}, "
                                          f"zoneinfo {pair}")
        bounds = [span_from] + [c[0] for c in listed] + [span_to]
        for a, b in zip(bounds, bounds[1:]):
            if b - a > 2:
                instants += [rng.randrange(a + 1, b - 1) for _ in range(2)]
        for t in instants:
            queries.append(f"offset {name} {t}")
            expected.append(("offset", name, t, python_offset(zone, t)))
        locals_ = [rng.randrange(lo, hi) for _ in range(20)]
        for at, before, after in listed:
            for offset in (before, after):
                locals_ += [at + offset - 1, at + offset, at + offset + 1]
        for local in locals_:
            queries.append(f"local {name} {local}")
            expected.append(("local", name, local, python_local(zone, local)))
    mismatches = listing_mismatches
    for (kind, name, value, want), answer in zip(expected, run(queries)):
        parts = answer.split()
        if kind == "offset":
            got = (int(parts[0]), int(parts[1]), parts[2])
        else:
            count = int(parts[0])
            got = ([int(x) for x in parts[1:1 + count]], int(parts[1 + count]))
            want = (want[0], want[1])
        if got != want:
            mismatches.append(f"{kind} {name} {value}: planner {got}, zoneinfo {want}")
    total = len(queries)
    print(f"{len(names)} zones, {total} queries, {len(mismatches)} mismatches (seed {seed})")
    for line in mismatches[:30]:
        print(line)
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
