"""quelmaris-night --format svg read as a reader of the file would: a
standalone SVG (an XML parser and xmllint take it; no script, no event
handler, nothing fetched), its plot's mapping (the data attributes) where
the axes' labels put the local midnight, UTC's hours, sidereal hours from
PyEphem and Young's air mass inverted here, and every line where the JSON of
the same night puts it: each object's and the Moon's altitudes at the rows'
times, windows, transits, twilight bands and the clock change, to the
pixel. An object named as markup shows as its characters. The night
palette holds no colour with green or blue above half its red, and every
label in its plot contrasts with the twilight bands beneath it by at least 3.

Without colour the lines differ (each object's dashes or marks from every
other's and the Moon's, the legend's samples as drawn); no label in the
plot meets another text, their boxes estimated from their characters; no
halo or box shows around a label over the twilight bands, and no line of
the plot runs through one. Crowded nights (ten stars, the Moon, both
constraints near 30 degrees) provoke all three.

With --browser OUTPUT_DIR: the README's night and the crowded night drawn
by headless Chromium (Debian's, driven by the page tests' puppeteer-core
from web/node_modules) into OUTPUT_DIR/night-chart-day.png,
night-chart-night.png, night-chart-crowded-day.png and
night-chart-crowded-night.png for a person to open; the labels in the plot
meet no other text as Chromium lays them out; the markup name's chart
opens no dialog and makes no <img>; no pixel of the night PNG has green or
blue above its red by much. Exits 77 (skipped) when Chromium or
puppeteer-core is not there.

Usage: chart_test.py PATH_TO_QUELMARIS_NIGHT [--browser OUTPUT_DIR]
"""
import datetime as dt
import json
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib
import zoneinfo

import ephem

PROGRAM = sys.argv[1]
SVG = "{http://www.w3.org/2000/svg}"
HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
MARKUP = "<img src=x onerror=alert(1)>"

README_NIGHT = ["--site", "40.4461,-79.9822,300", "--zone", "America/New_York", "--date", "2020-07-14",
                "--object", "Vega", "--object", "Altair", "--object", "Deneb", "--k", "0.2",
                "--max-airmass", "2"]
# The clocks go back at 02:00 EDT; one object named as markup; a minimum
# altitude.
FALL_NIGHT = ["--site", "40.4461,-79.9822", "--zone", "America/New_York", "--date", "2020-10-31",
              "--object", "Vega", "--object", MARKUP + "=5:00:00,+20", "--min-altitude", "20",
              "--step", "10"]
# The Sun does not set: the chart spans the site's noon to noon.
POLAR_NIGHT = ["--site", "69.65,18.96", "--zone", "Europe/Oslo", "--date", "2021-06-21",
               "--object", "Vega", "--object", "Polaris"]
# The clocks go forward; the night palette; a planet and the Moon as
# targets, their magnitudes in the legend.
SPRING_NIGHT = ["--site", "52.52,13.4", "--zone", "Europe/Berlin", "--date", "2021-03-27",
                "--object", "Capella", "--object", "Arcturus", "--object", "Vega", "--object", "Mars",
                "--object", "Moon", "--night"]
# Ten named stars, both constraints at about 30 degrees and the Moon up:
# labels crowd the plot's right edge, where the setting stars, the rising
# Moon and the constraints' labels meet.
STARS = [a for star in ("Vega", "Deneb", "Altair", "Arcturus", "Capella", "Sirius", "Rigel", "Betelgeuse",
                        "Procyon", "Aldebaran") for a in ("--object", star)]
CROWDED_NIGHT = ["--site", "40.4461,-79.9822", "--zone", "America/New_York", "--date", "2020-07-14", *STARS,
                 "--min-altitude", "30", "--max-airmass", "2"]
# The waning Moon rises late and is highest at the plot's right edge, at
# about 30 degrees, where the constraints are labelled.
DAWN_MOON_NIGHT = ["--site", "40.4461,-79.9822", "--zone", "America/New_York", "--date", "2020-02-15",
                   "--object", "Arcturus", "--object", "Vega", "--object", "Capella", "--min-altitude", "30",
                   "--max-airmass", "2"]
# The full Moon up all night, through both constraint lines; ten stars;
# the clocks go back.
MOONLIT_NIGHT = ["--site", "52.52,13.4", "--zone", "Europe/Berlin", "--date", "2023-10-28", *STARS,
                 "--min-altitude", "30", "--max-airmass", "2"]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(args):
    result = subprocess.run([PROGRAM, *args], capture_output=True)
    if result.returncode != 0:
        raise SystemExit(f"{args}: status {result.returncode}: {result.stderr.decode()}")
    return result.stdout


def instant(text):
    return dt.datetime.fromisoformat(text.replace("Z", "+00:00")).timestamp()


def value(args, option):
    return args[args.index(option) + 1]


# --- The file as XML -----------------------------------------------------------

def check_standalone(data, where):
    """Parsed by ElementTree (and xmllint where it is); an svg root with its
    size; nothing that runs or fetches."""
    root = ET.fromstring(data)
    check(root.tag == SVG + "svg", f"{where}: root {root.tag}")
    for name in ("width", "height", "viewBox"):
        check(name in root.attrib, f"{where}: the root has no {name}")
    check(root.get("viewBox") == f"0 0 {root.get('width')} {root.get('height')}", f"{where}: viewBox")
    for element in root.iter():
        tag = element.tag.split("}")[-1].lower()
        check(tag not in ("script", "foreignobject", "iframe", "image", "use", "a"), f"{where}: <{tag}>")
        for name, text in element.attrib.items():
            local = name.split("}")[-1].lower()
            check(not local.startswith("on"), f"{where}: handler {name}")
            check(local != "href", f"{where}: {name}={text!r}")
            for url in re.findall(r"url\(([^)]*)\)", text):
                check(url.startswith("#"), f"{where}: url({url})")
    check(b"@import" not in data and b"<style" not in data, f"{where}: a style sheet")
    if shutil.which("xmllint"):
        lint = subprocess.run(["xmllint", "--noout", "-"], input=data, capture_output=True)
        check(lint.returncode == 0, f"{where}: xmllint: {lint.stderr.decode()[:300]}")
    return root


def groups(root, name):
    return [g for g in root.iter(SVG + "g") if name in g.get("class", "").split()]


def points_of(polyline):
    return [tuple(map(float, pair.split(","))) for pair in polyline.get("points").split()]


def y_on(lines, x):
    """The y of the polyline that spans x, linearly between its points."""
    for points in lines:
        if points[0][0] <= x <= points[-1][0]:
            for (xa, ya), (xb, yb) in zip(points, points[1:]):
                if xa <= x <= xb:
                    return ya if xb == xa else ya + (yb - ya) * (x - xa) / (xb - xa)
    return None


# --- References ------------------------------------------------------------------

def young(cos_z):
    return ((1.002432 * cos_z + 0.148386) * cos_z + 0.0096467) / \
           (((cos_z + 0.149864) * cos_z + 0.0102963) * cos_z + 0.000303978)


def altitude_for_airmass(x):
    low, high = 0.0, 90.0  # degrees; the air mass falls as the altitude rises
    for _ in range(60):
        middle = (low + high) / 2
        if young(math.sin(math.radians(middle))) > x:
            low = middle
        else:
            high = middle
    return high


def sidereal_hours(args, t):
    latitude, longitude = value(args, "--site").split(",")[:2]
    observer = ephem.Observer()
    observer.lat, observer.lon = latitude, longitude
    observer.date = ephem.Date(dt.datetime.fromtimestamp(t, dt.timezone.utc).replace(tzinfo=None))
    return observer.sidereal_time() / (2 * math.pi) * 24


# --- One night, its chart against its JSON ----------------------------------------

class Plot:
    def __init__(self, group):
        self.t0, self.t1 = int(group.get("data-t0")), int(group.get("data-t1"))
        self.x0, self.x1 = float(group.get("data-x0")), float(group.get("data-x1"))
        self.y0, self.y90 = float(group.get("data-y0")), float(group.get("data-y90"))

    def x(self, t):
        return self.x0 + (t - self.t0) * (self.x1 - self.x0) / (self.t1 - self.t0)

    def y(self, altitude):
        return self.y0 - altitude * (self.y0 - self.y90) / 90


def labels(group):
    return [(element.text, float(element.get("x")), float(element.get("y")))
            for element in group.iter(SVG + "text")]


def check_axes(root, plot, doc, args, where):
    zone = zoneinfo.ZoneInfo(value(args, "--zone"))
    date = dt.date.fromisoformat(value(args, "--date"))
    # The site's mean solar noon: 12:00 UTC less the longitude at 15 degrees
    # an hour, to the second.
    longitude = float(value(args, "--site").split(",")[1])
    noon = dt.datetime.combine(date, dt.time(12), dt.timezone.utc).timestamp() - math.floor(longitude * 240 + 0.5)
    sun = doc["sun"]
    if sun["set"] and sun["rise"]:
        check(abs(plot.t0 - (instant(sun["set"]) - 3600)) <= 1 and abs(plot.t1 - (instant(sun["rise"]) + 3600)) <= 1,
              f"{where}: the span is not sunset to sunrise with an hour each side: {plot.t0}..{plot.t1}")
    else:
        check(plot.t0 == noon and plot.t1 == noon + 86400, f"{where}: the span is not the site's noon to noon")

    # The local midnight, from zoneinfo, under its label.
    midnight = dt.datetime.combine(date + dt.timedelta(days=1), dt.time(0), zone).timestamp()
    local = labels(groups(root, "local-axis")[0])
    found = [x for text, x, _ in local if text == "00:00"]
    check(len(found) == 1 and abs(found[0] - plot.x(midnight)) <= 0.1,
          f"{where}: the 00:00 label at {found}, the local midnight at x {plot.x(midnight):.2f}")
    # Every local label on a whole hour of the local clock that reads it.
    for text, x, _ in local[:-1]:
        t = plot.t0 + (x - plot.x0) * (plot.t1 - plot.t0) / (plot.x1 - plot.x0)
        reading = dt.datetime.fromtimestamp(round(t / 60) * 60, zone)
        check(reading.strftime("%H:%M") == text, f"{where}: local label {text} at {reading}")
    # UTC hours, and sidereal hours as PyEphem gives them (a pixel is about
    # a minute).
    for text, x, _ in labels(groups(root, "utc-axis")[0])[:-1]:
        t = plot.t0 + (x - plot.x0) * (plot.t1 - plot.t0) / (plot.x1 - plot.x0)
        check(abs(t - round(t / 3600) * 3600) <= 10 and dt.datetime.fromtimestamp(
            round(t / 3600) * 3600, dt.timezone.utc).strftime("%H:00") == text, f"{where}: UTC label {text}")
    lst = labels(groups(root, "lst-axis")[0])[:-1]
    check(len(lst) >= 5, f"{where}: {len(lst)} sidereal labels")
    for text, x, _ in lst:
        t = plot.t0 + (x - plot.x0) * (plot.t1 - plot.t0) / (plot.x1 - plot.x0)
        difference = (sidereal_hours(args, t) - int(text[:2]) + 12) % 24 - 12
        check(abs(difference) * 3600 <= 60, f"{where}: LST label {text}: PyEphem {difference * 3600:.1f} s off")

    # Altitude and air mass.
    altitude_labels = {text: y for text, _, y in labels(groups(root, "altitude-axis")[0])}
    check(abs(altitude_labels["0°"] - 4 - plot.y(0)) <= 0.1 and abs(altitude_labels["90°"] - 4 - plot.y(90)) <= 0.1
          and abs(altitude_labels["30°"] - 4 - plot.y(30)) <= 0.1, f"{where}: altitude labels")
    airmass_labels = {text: y for text, _, y in labels(groups(root, "airmass-axis")[0])}
    for mark in ("1.5", "2", "3"):
        expected = plot.y(altitude_for_airmass(float(mark)))
        check(mark in airmass_labels and abs(airmass_labels[mark] - 4 - expected) <= 0.2,
              f"{where}: air mass {mark} at {airmass_labels.get(mark)}, Young's formula at {expected:.2f}")
    check(abs(airmass_labels.get("1", 0) - 4 - plot.y(90)) <= 0.1, f"{where}: air mass 1 at the zenith")


def check_by_line(group, tracks, parents, what):
    """The group's labels within 12 units of its line."""
    for label in group.iter(SVG + "text"):
        box = text_box(label, parents)
        gap = min((math.hypot(max(box[0] - x, 0, x - box[2]), max(box[1] - y, 0, y - box[3]))
                   for points in tracks for x, y in points), default=math.inf)
        check(gap <= 12, f"{what}: the label {label.text!r} {gap:.1f} from its line")


def check_lines(root, plot, doc, where, crowded):
    """Each object's and the Moon's line where the JSON puts it, windows and
    transits too; a label by its line, every object above the horizon
    labelled with its name unless the night is crowded (where a label may be
    left out for want of room)."""
    parents = parents_of(root)
    objects = groups(root, "object")
    check(len(objects) == len(doc["objects"]), f"{where}: {len(objects)} object groups")
    rows = [(instant(row["utc"]), row) for row in doc["rows"]]

    def along(lines, altitude_of, what):
        seen = 0
        for t, row in rows:
            altitude = altitude_of(row)
            if altitude < 0:
                continue  # cut at the horizon
            y = y_on(lines, plot.x(t))
            if check(y is not None, f"{what}: no line at {row['local']}"):
                seen += 1
                check(abs(y - plot.y(altitude)) <= 1,
                      f"{what}: at {row['local']} y {y:.2f}, the JSON's {altitude} at y {plot.y(altitude):.2f}")
        return seen

    for i, (group, entry) in enumerate(zip(objects, doc["objects"])):
        what = f"{where}: {entry['name']}"
        check(group.get("data-index") == str(i) and group.get("data-name") == entry["name"], f"{what}: group")
        tracks = [points_of(p) for p in group.iter(SVG + "polyline") if p.get("class") == "track"]
        above = along(tracks, lambda row: row["objects"][i]["altitude"], what)
        check(above == sum(1 for _, row in rows if row["objects"][i]["altitude"] >= 0),
              f"{what}: rows above the horizon without a line")
        windows = [points_of(p) for p in group.iter(SVG + "polyline") if p.get("class") == "window"]
        check(len(windows) == len(entry["windows"]), f"{what}: {len(windows)} windows drawn")
        for points, window in zip(windows, entry["windows"]):
            start, end = plot.x(instant(window["start"])), plot.x(instant(window["end"]))
            check(abs(points[0][0] - start) <= 1 and abs(points[-1][0] - end) <= 1,
                  f"{what}: window {window['start']}..{window['end']} drawn {points[0][0]}..{points[-1][0]}")
            check(len(points) > 2 and abs(y_on(tracks, (start + end) / 2) - y_on([points], (start + end) / 2)) <= 1,
                  f"{what}: the window off its track")
        transits = list(group.iter(SVG + "circle"))
        if entry["transit"] and plot.t0 <= instant(entry["transit"]) <= plot.t1 and entry["transit_altitude"] >= 0:
            check(len(transits) == 1 and abs(float(transits[0].get("cx")) - plot.x(instant(entry["transit"]))) <= 1
                  and abs(float(transits[0].get("cy")) - plot.y(entry["transit_altitude"])) <= 1,
                  f"{what}: transit mark")
        check([t.text for t in group.iter(SVG + "title")] == [entry["name"]], f"{what}: title")
        texts = [t.text for t in group.iter(SVG + "text")]
        if texts or (tracks and not crowded):
            check(texts == [entry["name"]], f"{what}: labels {texts}")
        check_by_line(group, tracks, parents, what)
    moon = groups(root, "moon")[0]
    tracks = [points_of(p) for p in moon.iter(SVG + "polyline")]
    along(tracks, lambda row: row["moon_altitude"], f"{where}: Moon")
    check_by_line(moon, tracks, parents, f"{where}: Moon")
    percent = f"{round(doc['moon']['illumination'] * 100)}%"
    check(any(percent in (t.text or "") for t in root.iter(SVG + "text")), f"{where}: the Moon's {percent}")


def check_bands_and_rules(root, plot, doc, args, where):
    sun = doc["sun"]
    bands = [(r.get("class"), float(r.get("x")), float(r.get("x")) + float(r.get("width")))
             for r in groups(root, "twilight")[0].iter(SVG + "rect")]
    check(abs(bands[0][1] - plot.x0) <= 0.1 and abs(bands[-1][2] - plot.x1) <= 0.1, f"{where}: bands fill the span")
    for (_, _, end), (_, start, _) in zip(bands, bands[1:]):
        check(abs(end - start) <= 0.1, f"{where}: bands do not meet")
    edges = {"civil": ("set", "rise"), "nautical": ("civil_dusk", "civil_dawn"),
             "astronomical": ("nautical_dusk", "nautical_dawn"), "darkness": ("astronomical_dusk", "astronomical_dawn")}
    for name, (dusk, dawn) in edges.items():
        if sun[dusk] and sun[dawn]:
            first = next((b for b in bands if b[0] == name), None)
            last = next((b for b in reversed(bands) if b[0] == name), None)
            check(first and abs(first[1] - plot.x(instant(sun[dusk]))) <= 0.2 and
                  abs(last[2] - plot.x(instant(sun[dawn]))) <= 0.2, f"{where}: {name} band against {dusk}, {dawn}")
    if not sun["set"]:
        check([b[0] for b in bands] == ["day"], f"{where}: bands {bands}")

    rules = [float(line.get("y1")) for line in groups(root, "constraints")[0].iter(SVG + "line")]
    expected = []
    if "--min-altitude" in args:
        expected.append(plot.y(float(value(args, "--min-altitude"))))
    if "--max-airmass" in args:
        expected.append(plot.y(altitude_for_airmass(float(value(args, "--max-airmass")))))
    check(len(rules) == len(expected) and all(abs(a - b) <= 0.2 for a, b in zip(rules, expected)),
          f"{where}: constraint lines at {rules}, expected {expected}")

    change = doc["night"]["clock_change"]
    marks = groups(root, "clock-change")
    if change is None:
        check(not marks, f"{where}: a clock change drawn")
    elif check(len(marks) == 1, f"{where}: the clock change not drawn"):
        line = next(marks[0].iter(SVG + "line"))
        check(abs(float(line.get("x1")) - plot.x(instant(change["at"]))) <= 0.1, f"{where}: the change's line")
        text = next(marks[0].iter(SVG + "text")).text
        check(change["to"] in text, f"{where}: the change's label {text!r} without {change['to']}")


# --- Lines told apart, labels apart and readable -----------------------------------

def parents_of(root):
    return {child: parent for parent in root.iter() for child in parent}


def inherited(element, name, parents, default=None):
    while element is not None:
        if element.get(name) is not None:
            return element.get(name)
        element = parents.get(element)
    return default


def mark_shapes(elements):
    """The shapes of the marks drawn by paths: each subpath's d without the
    move to the point it marks."""
    shapes = set()
    for element in elements:
        if element.tag == SVG + "path":
            for piece in re.split(r"(?=M)", element.get("d").strip()):
                if piece:
                    shapes.add(re.sub(r"^M\s*[-\d.]+[\s,]+[-\d.]+", "", piece).strip())
    return shapes


def dashes_of(elements):
    return {(e.get("stroke-dasharray") or "").replace(",", " ") for e in elements}


def legend_items(root):
    """The legend's items: each text with the elements drawn before it,
    after the previous text."""
    items, drawn = {}, []
    for element in groups(root, "legend")[0].iter():
        if element.tag == SVG + "text":
            items[element.text] = drawn
            drawn = []
        elif element.tag != SVG + "g":
            drawn.append(element)
    return items


def check_told_apart(root, doc, where):
    """Without colour, every object's line differs from every other's and
    from the Moon's in its dashes or its marks, in the plot and in the
    legend, whose sample is the plot's line."""
    looks, legend = {}, legend_items(root)
    moon = groups(root, "moon")[0]
    lines = [("Moon", [p for p in moon.iter(SVG + "polyline")], list(moon.iter()),
              f"Moon, {round(doc['moon']['illumination'] * 100)}% illuminated")]
    for group, entry in zip(groups(root, "object"), doc["objects"]):
        # A body's legend entry carries its magnitude.
        key = entry["name"]
        if entry.get("kind") == "body" and entry.get("magnitude") is not None:
            key = next((k for k in legend if k and k.startswith(entry["name"] + ", magnitude ")), key)
            check(key != entry["name"], f"{where}: {entry['name']}'s magnitude not in the legend")
        lines.append((entry["name"], [p for p in group.iter(SVG + "polyline") if p.get("class") == "track"],
                      list(group.iter()), key))
    for name, tracks, drawn, key in lines:
        sample = legend.get(key)
        if not check(sample is not None, f"{where}: {name} not in the legend"):
            continue
        look = (dashes_of(e for e in sample if e.tag == SVG + "line"), mark_shapes(sample))
        check(len(look[0]) == 1 and len(look[1]) <= 1, f"{where}: {name}'s sample in the legend {look}")
        if tracks:
            plotted = (dashes_of(tracks), mark_shapes(drawn))
            check(plotted == look, f"{where}: {name} drawn {plotted}, its sample in the legend {look}")
        looks[name] = (frozenset(look[0]), frozenset(look[1]))
    names = list(looks)
    for i, a in enumerate(names):
        for b in names[i + 1:]:
            check(looks[a] != looks[b], f"{where}: {a} and {b} alike without colour: {sorted(looks[a][0])}, "
                                        f"marks {sorted(looks[a][1])}")


def text_box(element, parents):
    """A text's box from its characters alone: 0.58 of the font size wide
    each, 0.8 of it above the baseline and 0.25 below, placed by x, y and
    text-anchor, turned by a rotate() transform."""
    size = float(inherited(element, "font-size", parents, "16"))
    width = 0.58 * size * len(element.text or "")
    x, y = float(element.get("x")), float(element.get("y"))
    left = x - {"start": 0, "middle": width / 2, "end": width}[inherited(element, "text-anchor", parents, "start")]
    box = (left, y - 0.8 * size, left + width, y + 0.25 * size)
    transform = element.get("transform")
    if transform:
        angle, cx, cy = map(float, re.fullmatch(r"rotate\(([-\d.]+) ([-\d.]+) ([-\d.]+)\)", transform).groups())
        c, s = round(math.cos(math.radians(angle)), 9), round(math.sin(math.radians(angle)), 9)
        corners = [(cx + (px - cx) * c - (py - cy) * s, cy + (px - cx) * s + (py - cy) * c)
                   for px in box[0::2] for py in box[1::2]]
        box = (min(p[0] for p in corners), min(p[1] for p in corners),
               max(p[0] for p in corners), max(p[1] for p in corners))
    return box


def meet(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def plot_labels(root, plot, parents):
    """The texts whose boxes' centres are in the plot, with their boxes."""
    for element in root.iter(SVG + "text"):
        box = text_box(element, parents)
        if plot.x0 < (box[0] + box[2]) / 2 < plot.x1 and plot.y90 < (box[1] + box[3]) / 2 < plot.y0:
            yield element, box


def check_labels_apart(root, plot, where):
    """No label in the plot meets another text or runs out of the plot."""
    parents = parents_of(root)
    texts = [(e, text_box(e, parents)) for e in root.iter(SVG + "text")]
    checked = set()
    for element, box in plot_labels(root, plot, parents):
        check(plot.x0 <= box[0] and box[2] <= plot.x1 and plot.y90 <= box[1] and box[3] <= plot.y0,
              f"{where}: the label {element.text!r} out of the plot: {box}")
        checked.add(element)
        for other, other_box in texts:
            if other not in checked and meet(box, other_box):
                check(False, f"{where}: the labels {element.text!r} and {other.text!r} meet: {box}, {other_box}")


def same_colour(a, b):
    def full(c):
        c = c.lower()
        return "#" + "".join(k * 2 for k in c[1:]) if len(c) == 4 else c
    return full(a) == full(b)


def subpaths(d):
    """The polygons of a path's d of M, L, H, V and Z (either case)."""
    polygons, x, y, current = [], 0.0, 0.0, None
    for command, numbers in re.findall(r"([MLHVZmlhvz])([^MLHVZmlhvz]*)", d):
        values = [float(v) for v in re.findall(r"-?[\d.]+(?:e-?\d+)?", numbers)]
        relative = command.islower()
        command = command.upper()
        if command == "Z":
            continue
        step = 1 if command in "HV" else 2
        for k in range(0, len(values), step):
            if command == "H":
                x = values[k] + (x if relative else 0)
            elif command == "V":
                y = values[k] + (y if relative else 0)
            else:
                x, y = values[k] + (x if relative else 0), values[k + 1] + (y if relative else 0)
            if command == "M" and k == 0:
                current = []
                polygons.append(current)
            current.append((x, y))
    return polygons


def winding(polygon, x, y):
    total = 0
    for (xa, ya), (xb, yb) in zip(polygon, polygon[1:] + polygon[:1]):
        if ya <= y < yb and (xb - xa) * (y - ya) - (x - xa) * (yb - ya) > 0:
            total += 1
        elif yb <= y < ya and (xb - xa) * (y - ya) - (x - xa) * (yb - ya) < 0:
            total -= 1
    return total


def clip_holds(clip, x, y):
    """Whether the point is in a clipPath's region (its rects and paths)."""
    for shape in clip:
        if shape.tag == SVG + "rect":
            left, top = float(shape.get("x")), float(shape.get("y"))
            if left <= x <= left + float(shape.get("width")) and top <= y <= top + float(shape.get("height")):
                return True
        elif shape.tag == SVG + "path":
            counts = [winding(p, x, y) for p in subpaths(shape.get("d"))]
            if shape.get("clip-rule") == "evenodd":
                if sum(abs(c) for c in counts) % 2:
                    return True
            elif sum(counts):
                return True
    return False


def check_halos(root, plot, where):
    """A label in the plot reads over what is drawn under it, with nothing
    painted around it that shows: no filled box behind it but the bands;
    a halo (a stroke under the text) only in the colour of every band
    under it; and where there is none, no line of the plot through it (the
    lines clipped out of its box)."""
    parents = parents_of(root)
    plot_group = groups(root, "plot")[0]
    bands = list(groups(root, "twilight")[0].iter(SVG + "rect"))
    background = next(root.iter(SVG + "rect"))
    clips = {c.get("id"): c for c in root.iter(SVG + "clipPath")}
    in_clip = {e for c in clips.values() for e in c.iter()}
    lines = [e for e in plot_group.iter() if e.tag in (SVG + "line", SVG + "polyline")]
    for element, box in plot_labels(root, plot, parents):
        name = element.text
        for rect in root.iter(SVG + "rect"):
            if rect in bands or rect is background or rect in in_clip or inherited(rect, "fill", parents) == "none":
                continue
            x, y = float(rect.get("x")), float(rect.get("y"))
            check(not meet(box, (x, y, x + float(rect.get("width")), y + float(rect.get("height")))),
                  f"{where}: a box behind the label {name!r}")
        halo = inherited(element, "stroke", parents, "none")
        if halo != "none":
            under = [b.get("fill") for b in bands
                     if meet(box, (float(b.get("x")), plot.y90, float(b.get("x")) + float(b.get("width")), plot.y0))]
            for fill in under or [background.get("fill")]:
                check(same_colour(fill, halo), f"{where}: the label {name!r} has a halo {halo} over {fill}")
            continue
        for line in lines:
            if line.tag == SVG + "line":
                points = [(float(line.get("x1")), float(line.get("y1"))), (float(line.get("x2")), float(line.get("y2")))]
            else:
                points = points_of(line)
            clip = inherited(line, "clip-path", parents)
            clip = clips.get(clip[5:-1]) if clip else None
            through = []
            for (xa, ya), (xb, yb) in zip(points, points[1:]):
                steps = max(1, int(math.hypot(xb - xa, yb - ya) * 2))
                for k in range(steps + 1):
                    x, y = xa + (xb - xa) * k / steps, ya + (yb - ya) * k / steps
                    if box[0] < x < box[2] and box[1] < y < box[3] and (clip is None or clip_holds(clip, x, y)):
                        through.append((round(x, 1), round(y, 1)))
            check(not through, f"{where}: a line through the label {name!r} at {through[:2]}")


def colours(root):
    for element in root.iter():
        for name in ("fill", "stroke"):
            text = element.get(name)
            if text and text.startswith("#"):
                digits = text[1:] if len(text) == 7 else "".join(c * 2 for c in text[1:])
                yield text, tuple(int(digits[k:k + 2], 16) for k in (0, 2, 4))


def luminance(colour):
    """WCAG's relative luminance of "#rgb" or "#rrggbb"."""
    digits = colour[1:] if len(colour) == 7 else "".join(c * 2 for c in colour[1:])
    channels = []
    for k in (0, 2, 4):
        c = int(digits[k:k + 2], 16) / 255
        channels.append(c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4)
    return 0.2126 * channels[0] + 0.7152 * channels[1] + 0.0722 * channels[2]


def contrast(a, b):
    light, dark = sorted((luminance(a), luminance(b)), reverse=True)
    return (light + 0.05) / (dark + 0.05)


def check_label_contrast(root, plot, where):
    """Every label in the plot reads over each twilight band its box
    reaches: a contrast of at least 3 (WCAG's for large text), even in the
    night palette's dim reds."""
    parents = parents_of(root)
    bands = [(float(r.get("x")), float(r.get("x")) + float(r.get("width")), r.get("fill"))
             for r in groups(root, "twilight")[0].iter(SVG + "rect")]
    for element, box in plot_labels(root, plot, parents):
        fill = inherited(element, "fill", parents)
        for left, right, band in bands:
            if left < box[2] and box[0] < right:
                ratio = contrast(fill, band)
                check(ratio >= 3, f"{where}: the label {element.text!r} in {fill} over the band {band}: "
                                  f"contrast {ratio:.2f}")


def check_night(args, where, crowded=False):
    doc = json.loads(run([a for a in args if a != "--night"] + ["--format", "json"]))
    data = run(args + ["--format", "svg"])
    root = check_standalone(data, where)
    plot = Plot(groups(root, "plot")[0])
    check_axes(root, plot, doc, args, where)
    check_lines(root, plot, doc, where, crowded)
    check_bands_and_rules(root, plot, doc, args, where)
    check_told_apart(root, doc, where)
    check_labels_apart(root, plot, where)
    check_halos(root, plot, where)
    if "--night" in args:
        check_label_contrast(root, plot, where)
        for text, (r, g, b) in colours(root):
            check(g <= r / 2 and b <= r / 2, f"{where}: night colour {text}")
    return data


def check_markup(data):
    """The markup name as text: in ElementTree's text and attribute values
    exactly, never as an element; no raw '<img' in the bytes."""
    root = ET.fromstring(data)
    check(b"<img" not in data, "markup: <img in the bytes")
    check(not [e for e in root.iter() if e.tag.split("}")[-1] == "img"], "markup: an img element")
    texts = [e.text for e in root.iter(SVG + "text")]
    check(MARKUP in texts, "markup: the name is not a label's text")
    check(any(MARKUP in (t or "") for t in texts), "markup: the name is not in the legend")


# --- The browser ------------------------------------------------------------------

def png_pixels(path):
    """Width, height and rows of (r, g, b) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    position, idat = 8, b""
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, (depth, colour, interlace)
        elif kind == b"IDAT":
            idat += body
        position += 12 + length
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up, corner = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[k:k + 3]) for k in range(0, stride, channels)])
        previous = line
    return width, height, rows


def browser_checks(output):
    chromium = os.environ.get("QUELMARIS_CHROMIUM", "/usr/bin/chromium")
    puppeteer = os.path.join(TOP, "web", "node_modules", "puppeteer-core")
    node = shutil.which("node")
    if not (os.path.exists(chromium) and os.path.isdir(puppeteer) and node):
        print(f"skipped: needs {chromium}, node and {puppeteer} (scripts/web installs it)")
        sys.exit(77)
    os.makedirs(output, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        files = []
        for name, args in (("night-chart-day", README_NIGHT), ("night-chart-night", README_NIGHT + ["--night"]),
                           ("markup", FALL_NIGHT), ("night-chart-crowded-day", CROWDED_NIGHT),
                           ("night-chart-crowded-night", CROWDED_NIGHT + ["--night"])):
            svg = os.path.join(scratch, name + ".svg")
            with open(svg, "wb") as f:
                f.write(run(args + ["--format", "svg"]))
            png = os.path.join(output if name != "markup" else scratch, name + ".png")
            files += [svg, png]
        result = subprocess.run([node, os.path.join(HERE, "chart_render.js"), chromium, puppeteer, *files],
                                capture_output=True, text=True, timeout=180)
        if not check(result.returncode == 0, f"chromium: {result.stderr[-2000:]}"):
            return
        pages = json.loads(result.stdout)
        for page, png in zip(pages, files[1::2]):
            where = os.path.basename(page["file"])
            check(page["root"] == "svg" and page["images"] == 0 and page["dialogs"] == [] and page["foreign"] == [],
                  f"{where}: in Chromium {page}")
            width, height, rows = png_pixels(png)
            check((width, height) == (page["width"], page["height"]), f"{where}: PNG {width}x{height}")
            check(len({pixel for row in rows for pixel in row}) > 20, f"{where}: hardly drawn")
            # No label in the plot meets another text as Chromium lays them out.
            with open(page["file"], "rb") as f:
                plot = Plot(groups(ET.fromstring(f.read()), "plot")[0])
            boxes = [(t["text"], (t["x"], t["y"], t["x"] + t["width"], t["y"] + t["height"])) for t in page["texts"]]
            inside = [plot.x0 < (b[0] + b[2]) / 2 < plot.x1 and plot.y90 < (b[1] + b[3]) / 2 < plot.y0 for _, b in boxes]
            for i, (text, box) in enumerate(boxes):
                for k, (other, other_box) in enumerate(boxes):
                    if inside[i] and k != i and not (inside[k] and k < i):
                        check(not meet(box, other_box),
                              f"{where}: in Chromium the labels {text!r} and {other!r} meet: {box}, {other_box}")
        for png in (files[3], files[9]):
            _, _, rows = png_pixels(png)
            bad = [(x, y, p) for y, row in enumerate(rows) for x, p in enumerate(row)
                   if max(p[1], p[2]) > p[0] // 2 + 8]
            check(not bad, f"{os.path.basename(png)}: {len(bad)} pixels with green or blue above half the red, "
                           f"e.g. {bad[:3]}")
        print("drawn:", *(png for png in files[1::2] if png.startswith(output)))


def main():
    if len(sys.argv) == 4 and sys.argv[2] == "--browser":
        browser_checks(sys.argv[3])
    else:
        for name, args in (("readme", README_NIGHT), ("readme night", README_NIGHT + ["--night"]),
                           ("fall", FALL_NIGHT), ("polar", POLAR_NIGHT), ("spring", SPRING_NIGHT),
                           ("dawn moon", DAWN_MOON_NIGHT), ("dawn moon night", DAWN_MOON_NIGHT + ["--night"]),
                           ("crowded", CROWDED_NIGHT), ("crowded night", CROWDED_NIGHT + ["--night"]),
                           ("moonlit", MOONLIT_NIGHT), ("moonlit night", MOONLIT_NIGHT + ["--night"])):
            data = check_night(args, name, crowded=name.startswith(("crowded", "moonlit")))
            if name == "fall":
                check_markup(data)
    for failure in failures[:50]:
        print("FAIL:", failure)
    print(f"{len(failures)} failures")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
