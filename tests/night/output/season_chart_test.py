"""quelmaris-night --format svg over a season (--from/--to) read as a reader
of the file would, against the JSON of the same command: a standalone SVG
(no script, no handler, nothing fetched; names as their characters), its
plot's mapping (the data attributes) where the clock axis's labels put the
hours, and in every night's column each charted object's band where its
windows are, the darkness as long as darkness_hours, the Moon's shading as
long as hours_up_in_darkness, and the darkness's dusk and dawn curves
through the JSON's dusk and dawn, never joined across a change of the
clock. Clock readings are worked out here from the JSON's timestamps and
their offsets. Only the first ten objects are drawn, and the legend says
so; the night palette has no colour with green or blue above half its red.

The seasons: the README's site and stars through 2020; Berlin across the March change with an object named as
markup; Berlin's autumn change in nautical darkness and the night palette;
Sydney across both of its changes with eleven stars and a distance from
the Moon (windows cut in two); Lord Howe Island's change by half an hour;
Tromso's summer, weeks without darkness;
Apia across the date it skipped (its column left blank).

With --browser OUTPUT_DIR: drawn by headless Chromium (Debian's, driven by
the page tests' puppeteer-core from web/node_modules) into
OUTPUT_DIR/season-chart-day.png (the README's year), season-chart-night.png
(Berlin's spring) and season-chart-crowded-day.png (Sydney's eleven stars)
for a person to open; no dialog, image or request, and no pixel of the night PNG with
green or blue above its red by much. Exits 77 (skipped) when Chromium or
puppeteer-core is not there.

Usage: season_chart_test.py PATH_TO_QUELMARIS_NIGHT [--browser OUTPUT_DIR]
"""
import datetime as dt
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chart_test as night_chart  # noqa: E402  (the night chart's readers of SVG and PNG)

PROGRAM = sys.argv[1]
SVG = "{http://www.w3.org/2000/svg}"
HERE = os.path.dirname(os.path.abspath(__file__))
MARKUP = "A&B<1>"
STARS = [a for star in ("Vega", "Deneb", "Altair", "Arcturus", "Capella", "Sirius", "Rigel", "Betelgeuse",
                        "Procyon", "Aldebaran", "Polaris") for a in ("--object", star)]

# The README's site and stars through a year: a pixel per night.
README_YEAR = ["--site", "40.4461,-79.9822,300", "--zone", "America/New_York", "--from", "2020-01-01", "--to",
               "2020-12-31", "--object", "Vega", "--object", "Altair", "--object", "Deneb"]
SEASONS = {
    "readme year": README_YEAR,
    "berlin spring": ["--site", "52.52,13.405", "--zone", "Europe/Berlin", "--from", "2026-02-15", "--to",
                      "2026-04-20", "--object", "Vega", "--object", "M 31", "--object", MARKUP + "=5:00:00,+20"],
    "berlin autumn": ["--site", "52.52,13.405", "--zone", "Europe/Berlin", "--from", "2026-09-01", "--to",
                      "2027-01-31", "--object", "Capella", "--dark", "nautical", "--min-altitude", "20", "--night"],
    "sydney": ["--site", "-33.87,151.21", "--zone", "Australia/Sydney", "--from", "2026-03-20", "--to",
               "2026-10-20", *STARS, "--moon-distance", "30"],
    # The clock moves by half an hour.
    "lord howe": ["--site", "-31.55,159.08", "--zone", "Australia/Lord_Howe", "--from", "2026-03-20", "--to",
                  "2026-04-20", "--object", "Canopus"],
    "polar": ["--site", "69.65,18.96", "--zone", "Europe/Oslo", "--from", "2026-04-01", "--to", "2026-09-30",
              "--object", "Vega", "--object", "Capella"],
    "apia": ["--site", "-13.83,-171.76", "--zone", "Pacific/Apia", "--from", "2011-12-20", "--to", "2012-01-10",
             "--object", "Sirius"],
}

failures = night_chart.failures
check = night_chart.check


def run(args):
    result = subprocess.run([PROGRAM, *args], capture_output=True)
    if result.returncode != 0:
        raise SystemExit(f"{args}: status {result.returncode}: {result.stderr.decode()}")
    return result.stdout


def reading(text, evening):
    """A timestamp as its clock reading: seconds after 00:00 of the evening's
    date, and its offset in seconds."""
    t = dt.datetime.fromisoformat(text.replace("Z", "+00:00"))
    clock = (t.replace(tzinfo=None) - dt.datetime.combine(evening, dt.time())).total_seconds()
    return clock, t.utcoffset().total_seconds()


class Plot:
    def __init__(self, group):
        self.first = dt.date.fromisoformat(group.get("data-first"))
        self.x0 = float(group.get("data-x0"))
        self.width = float(group.get("data-night-width"))
        self.y0 = float(group.get("data-y0"))
        self.clock0 = float(group.get("data-clock0"))
        self.hour = float(group.get("data-hour-height"))

    def column(self, evening):
        return self.x0 + (evening - self.first).days * self.width

    def y(self, clock):
        return self.y0 + (clock - self.clock0) * self.hour / 3600


RECT = re.compile(r"M([-\d.]+),([-\d.]+)h([\d.]+)V([-\d.]+)h-([\d.]+)z")


def rects(group, name):
    """(x, top, bottom) of every night's rectangle in the paths of that class."""
    found = []
    for path in group.iter(SVG + "path"):
        if path.get("class") == name:
            d = path.get("d")
            check(RECT.sub("", d) == "", f"{name}: a path not of rectangles: {d[:80]}")
            for x, top, width, bottom, back in RECT.findall(d):
                check(width == back, f"{name}: an open rectangle")
                found.append((float(x), float(top), float(bottom)))
    return found


def lengths_by_column(found, plot):
    """Hours of clock per night's column."""
    hours = {}
    for x, top, bottom in found:
        hours[x] = hours.get(x, 0) + (bottom - top) / plot.hour
    return hours


def check_season(name, args):
    doc = json.loads(run([a for a in args if a != "--night"] + ["--format", "json"]))
    data = run(args + ["--format", "svg"])
    where = name
    root = night_chart.check_standalone(data, where)
    plot_group = night_chart.groups(root, "plot")[0]
    plot = Plot(plot_group)
    check(plot.first == dt.date.fromisoformat(doc["season"]["from"]), f"{where}: data-first")
    tolerance = 0.15  # the coordinates are written to a tenth

    # The clock axis's hours where the mapping puts them.
    for text in night_chart.groups(root, "clock-axis")[0].iter(SVG + "text"):
        if text.get("text-anchor") == "end" and re.fullmatch(r"\d\d:00", text.text or ""):
            hour = int(text.text[:2])
            clock = plot.clock0 + (float(text.get("y")) - 4 - plot.y0) * 3600 / plot.hour
            check(abs(clock / 3600 - round(clock / 3600)) < 0.01 and round(clock / 3600) % 24 == hour,
                  f"{where}: the label {text.text} at y {text.get('y')} reads {clock / 3600:.3f} h")

    darkness = doc["season"]["darkness"]
    darkness_hours = lengths_by_column(rects(plot_group, "darkness"), plot)
    moon_hours = lengths_by_column(rects(plot_group, "moon-up"), plot)
    objects = [g for g in plot_group.iter(SVG + "g") if g.get("class") == "object"]
    names = [o["name"] for o in doc["objects"]]
    check([g.get("data-name") for g in objects] == names[:10], f"{where}: charted {[g.get('data-name') for g in objects]}")
    bands = [sorted(rects(g, "band")) for g in objects]
    expected_bands = [[] for _ in objects]
    dated = set()
    for night in doc["nights"]:
        evening = dt.date.fromisoformat(night["date"])
        dated.add(evening)
        x = plot.column(evening)
        dusk, dawn = night["sun"][darkness + "_dusk"], night["sun"][darkness + "_dawn"]
        # A change of the clock within the darkness lengthens or shortens it
        # on the clock.
        change = 0
        if dusk and dawn:
            change = (reading(dawn, evening)[1] - reading(dusk, evening)[1]) / 3600
        shown = darkness_hours.pop(x, 0)
        check(abs(shown - (night["night"]["darkness_hours"] + change)) < tolerance / plot.hour,
              f"{where} {evening}: darkness {shown:.4f} h on the clock, JSON {night['night']['darkness_hours']} "
              f"with {change:+g} h of clock change")
        moon = moon_hours.pop(x, 0)
        if night["night"]["clock_change"] is None:
            check(abs(moon - night["moon"]["hours_up_in_darkness"]) < tolerance / plot.hour,
                  f"{where} {evening}: the Moon up in the dark {moon:.4f} h, JSON {night['moon']['hours_up_in_darkness']}")
        for j, obj in enumerate(night["objects"][:10]):
            for window in obj["windows"]:
                top, bottom = (plot.y(reading(window[k], evening)[0]) for k in ("start", "end"))
                expected_bands[j].append((x, top, bottom))
    check(not darkness_hours, f"{where}: darkness in columns of no night: {sorted(darkness_hours)[:5]}")
    check(not moon_hours, f"{where}: Moon shading in columns of no night: {sorted(moon_hours)[:5]}")
    for j, (shown, expected) in enumerate(zip(bands, expected_bands)):
        expected.sort()
        check(len(shown) == len(expected), f"{where}: {names[j]}: {len(shown)} band pieces for {len(expected)} windows")
        for a, b in zip(shown, expected):
            check(abs(a[0] - b[0]) < 1e-6 and abs(a[1] - b[1]) < tolerance and abs(a[2] - b[2]) < tolerance,
                  f"{where}: {names[j]}: band {a}, window at {b}")

    # The darkness's dusk and dawn curves: through the JSON's, one point per
    # night's column, never joined across a change of the clock.
    events = {}
    for night in doc["nights"]:
        evening = dt.date.fromisoformat(night["date"])
        for kind in ("dusk", "dawn"):
            if night["sun"][f"{darkness}_{kind}"]:
                events[(kind, round(plot.column(evening) + plot.width / 2, 1))] = reading(night["sun"][f"{darkness}_{kind}"], evening)
    steps = 0
    for kind in ("dusk", "dawn"):
        seen = 0
        for line in root.iter(SVG + "polyline"):
            if line.get("class") != f"{darkness} {kind}":
                continue
            points = night_chart.points_of(line)
            if len(points) == 2 and abs(points[1][0] - points[0][0] - plot.width) < 1e-6:
                points = [((points[0][0] + points[1][0]) / 2, points[0][1])]  # a night alone
            offsets = []
            for x, y in points:
                event = events.get((kind, round(x, 1)))
                if not check(event is not None, f"{where}: a {kind} point at x {x} of no night's {kind}"):
                    continue
                seen += 1
                check(abs(y - plot.y(event[0])) < tolerance, f"{where}: {kind} at x {x}: y {y}, JSON {plot.y(event[0])}")
                offsets.append(event[1])
            check(len(set(offsets)) <= 1, f"{where}: a {kind} curve joined across a clock change: {sorted(set(offsets))}")
        check(seen == sum(1 for k, _ in events if k == kind), f"{where}: {seen} {kind} points for "
                                                              f"{sum(1 for k, _ in events if k == kind)} nights")
        steps += len({o for (k, _), (_, o) in events.items() if k == kind})
    if name != "polar":
        check(steps >= 4, f"{where}: no clock change to step across")

    # Names as their characters; the count of objects drawn.
    texts = [e.text or "" for e in root.iter(SVG + "text")] + [e.text or "" for e in root.iter(SVG + "title")]
    for object_name in names[:10]:
        check(any(object_name in t for t in texts), f"{where}: {object_name!r} not in the legend")
    check(b"<1>" not in data, f"{where}: a name as markup")
    note = [t for t in texts if " objects are drawn" in t]
    check(note == ([f"The first 10 of {len(names)} objects are drawn."] if len(names) > 10 else []),
          f"{where}: note {note}")
    if "--night" in args:
        for text, (r, g, b) in night_chart.colours(root):
            check(g <= r / 2 and b <= r / 2, f"{where}: night colour {text}")
    # The skipped date's column is empty.
    last = dt.date.fromisoformat(doc["season"]["to"])
    skipped = [plot.column(plot.first + dt.timedelta(d)) for d in range((last - plot.first).days + 1)
               if plot.first + dt.timedelta(d) not in dated]
    check(skipped == ([plot.column(dt.date(2011, 12, 30))] if name == "apia" else []), f"{where}: skipped {skipped}")


def browser_checks(output):
    chromium = os.environ.get("QUELMARIS_CHROMIUM", "/usr/bin/chromium")
    puppeteer = os.path.join(night_chart.TOP, "web", "node_modules", "puppeteer-core")
    node = shutil.which("node")
    if not (os.path.exists(chromium) and os.path.isdir(puppeteer) and node):
        print(f"skipped: needs {chromium}, node and {puppeteer} (scripts/web installs it)")
        sys.exit(77)
    os.makedirs(output, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        files = []
        for name, args in (("season-chart-day", README_YEAR),
                           ("season-chart-night", SEASONS["berlin spring"] + ["--night"]),
                           ("season-chart-crowded-day", SEASONS["sydney"])):
            svg = os.path.join(scratch, name + ".svg")
            with open(svg, "wb") as f:
                f.write(run(args + ["--format", "svg"]))
            files += [svg, os.path.join(output, name + ".png")]
        result = subprocess.run([node, os.path.join(HERE, "chart_render.js"), chromium, puppeteer, *files],
                                capture_output=True, text=True, timeout=180)
        if not check(result.returncode == 0, f"chromium: {result.stderr[-2000:]}"):
            return
        for page, png in zip(json.loads(result.stdout), files[1::2]):
            where = os.path.basename(png)
            check(page["root"] == "svg" and page["images"] == 0 and page["dialogs"] == [] and page["foreign"] == [],
                  f"{where}: in Chromium {page['dialogs']} {page['foreign']} {page['images']}")
            width, height, rows = night_chart.png_pixels(png)
            check((width, height) == (page["width"], page["height"]), f"{where}: PNG {width}x{height}")
            check(len({pixel for row in rows for pixel in row}) > 20, f"{where}: hardly drawn")
        _, _, rows = night_chart.png_pixels(files[3])
        bad = [(x, y, p) for y, row in enumerate(rows) for x, p in enumerate(row) if max(p[1], p[2]) > p[0] // 2 + 8]
        check(not bad, f"season-chart-night.png: {len(bad)} pixels with green or blue above half the red, e.g. {bad[:3]}")
        print("drawn:", *files[1::2])


def main():
    if len(sys.argv) == 4 and sys.argv[2] == "--browser":
        browser_checks(sys.argv[3])
    else:
        for name, args in SEASONS.items():
            check_season(name, args)
    for failure in failures[:50]:
        print("FAIL:", failure)
    print(f"{len(failures)} failures")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
