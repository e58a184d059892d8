#!/usr/bin/env python3
"""The text output's times say their day, and in a repeated hour their zone.

For each night, the planner's JSON (full timestamps with their offsets) is
the reference: every time the text shows in the header, the object blocks
and the windows must be that timestamp's clock reading, preceded by its
weekday's first three letters exactly when the reading is not between noon
and midnight of the evening's date, followed by the zone's abbreviation
(from Python's zoneinfo) when the clock shows that reading twice, and each
body's events must stand in the order they happen; the table's local times
carry the abbreviation in a repeated hour too.

    text_days_test.py QUELMARIS-NIGHT
"""
import datetime
import json
import subprocess
import sys
import zoneinfo

NIGHTS = [
    # The README's night: the Moon set the afternoon before, rises after midnight.
    "--site 40.4461,-79.9822 --zone America/New_York --date 2020-07-14 --object Vega --object Deneb --object Altair --k 0.2 --max-airmass 2",
    # A star that rose the morning before the night; clocks back at 02:00 on Sunday.
    "--site 40.7,-74 --zone America/New_York --date 2024-11-02 --object Vega --object Capella",
    # Canopus from Sydney: sets the next morning.
    "--site -33.87,151.21 --zone Australia/Sydney --date 2024-01-10 --object Canopus --object Achernar",
    # Far north in spring: long twilights, the Moon high.
    "--site 64.1,-21.9 --zone Atlantic/Reykjavik --date 2025-03-10 --object Arcturus --object Capella --dark nautical",
    # A zone far from the site's meridian.
    "--site 19.82,-155.47,4200 --zone UTC --date 2024-03-10 --object Vega --object Sirius",
]
WEEKDAYS = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]


def run(program, args, fmt, step="1440"):
    out = subprocess.run([program, *args.split(), "--format", fmt, "--step", step],
                         capture_output=True, text=True, check=True)
    return out.stdout


ZONE = None  # the night's zone, for the abbreviation of a repeated reading


def clock(stamp, fmt):
    """The clock reading, with the abbreviation where the zone repeats it."""
    t = datetime.datetime.fromisoformat(stamp)
    reading = t.replace(tzinfo=None)
    text = reading.strftime(fmt)
    if ZONE is not None:
        first, second = reading.replace(tzinfo=ZONE, fold=0), reading.replace(tzinfo=ZONE, fold=1)
        if first.utcoffset() != second.utcoffset():
            text += " " + t.astimezone(ZONE).tzname()
    return text


def shown(stamp, evening):
    """The clock reading of an ISO timestamp as the text should show it."""
    reading = datetime.datetime.fromisoformat(stamp).replace(tzinfo=None)
    noon = datetime.datetime.combine(evening, datetime.time(12))
    text = clock(stamp, "%H:%M:%S")
    if not noon <= reading < noon + datetime.timedelta(hours=12):
        text = WEEKDAYS[reading.weekday()] + " " + text
    return text


def in_order(events):
    """(name, stamp) pairs in the order they happen, when all happen."""
    if all(stamp for _, stamp in events):
        return sorted(events, key=lambda e: datetime.datetime.fromisoformat(e[1]))
    return events


def listed(events, evening):
    return ", ".join(f"{name} {shown(stamp, evening) if stamp else '--'}" for name, stamp in in_order(events))


def expected_lines(night):
    evening = datetime.date.fromisoformat(night["date"])
    sun, moon = night["sun"], night["moon"]
    lines = []
    if sun["state"] == "rises and sets":
        lines.append("Sun   " + listed([("sets", sun["set"]), ("rises", sun["rise"])], evening))
    lines.append("      dusk: " + listed([("civil", sun["civil_dusk"]), ("nautical", sun["nautical_dusk"]),
                                          ("astronomical", sun["astronomical_dusk"])], evening))
    lines.append("      dawn: " + listed([("astronomical", sun["astronomical_dawn"]),
                                          ("nautical", sun["nautical_dawn"]), ("civil", sun["civil_dawn"])], evening))
    lines.append("Moon  " + listed([("rises", moon["rise"]), ("sets", moon["set"])], evening) + ", ")
    for o in night["objects"]:
        events = [(f"{name:<9}", o[key]) for name, key in (("rises", "rise"), ("transit", "transit"), ("sets", "set"))
                  if o[key]]
        block = [f"  {name}{shown(stamp, evening)}  " for name, stamp in in_order(events)]
        for w in o["windows"]:
            block.append(f"  window   {shown(w['start'], evening)} to {shown(w['end'], evening)}, "
                         f"best {shown(w['best'], evening)}, ")
        lines.append((o["name"], block))
    return lines


def main():
    program = sys.argv[1]
    failures = 0
    marked = 0
    global ZONE
    for args in NIGHTS:
        zone = args.split("--zone ")[1].split()[0]
        ZONE = zoneinfo.ZoneInfo(zone) if zone != "UTC" else None
        night = json.loads(run(program, args, "json"))
        text = run(program, args, "text").splitlines()
        # The table's local times, row by row (every half hour).
        rows = json.loads(run(program, args, "json", "30"))["rows"]
        table = [line for line in run(program, args, "text", "30").splitlines()
                 if len(line) > 5 and line[2] == ":" and line[:2].isdigit()]
        first_table = table[:len(rows)]
        for row, line in zip(rows, first_table):
            want = clock(row["local"], "%H:%M")
            if not line.startswith(want + " "):
                print(f"FAILED {args}\n  the row at {row['local']} shows {line[:12]!r}, expected {want!r}")
                failures += 1
        if len(first_table) != len(rows):
            print(f"FAILED {args}\n  {len(first_table)} table lines for {len(rows)} rows")
            failures += 1
        for want in expected_lines(night):
            if isinstance(want, tuple):
                name, block = want
                start = text.index(name)
                # The block's event and window lines, in the order written.
                got = [line for line in text[start + 2:start + 2 + 3 + 2 * len(block)]
                       if line.startswith(("  rises", "  transit", "  sets", "  window"))]
                for i, prefix in enumerate(block):
                    marked += any(d + " " in prefix for d in WEEKDAYS)
                    if i >= len(got) or not got[i].startswith(prefix):
                        print(f"FAILED {args}\n  {name}: expected a line starting {prefix!r}, "
                              f"got {got[i] if i < len(got) else None!r}")
                        failures += 1
            else:
                marked += any(d + " " in want for d in WEEKDAYS)
                if not any(line.startswith(want) for line in text):
                    print(f"FAILED {args}\n  expected a line starting {want!r}")
                    failures += 1
    # The nights above must exercise the marks, or the test proves nothing.
    if marked == 0:
        print("FAILED: no time on these nights needed its day")
        failures += 1
    print(f"{len(NIGHTS)} nights, {marked} lines with a day named, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
