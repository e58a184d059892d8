#include "night/output/svg_output.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "night/numbers/decimal_text.h"
#include "night/output/json_writer.h"
#include "night/output/time_text.h"
#include "night/sky/young_airmass.h"

namespace quelmaris::night {
namespace {

// --- The page ---------------------------------------------------------------

constexpr double pageWidth = 800;
constexpr double plotLeft = 56, plotRight = 744;  // x of the span's start and end
constexpr double plotTop = 76, plotBottom = 416;  // y of 90 and 0 degrees
constexpr double legendTop = 446, legendRowHeight = 16;
constexpr Seconds sampleStep = 5 * 60;
constexpr Seconds hour = 3600;

// The shared pieces' numbers, to a tenth of a unit.
std::string n(double value) { return svgNumber(value); }

// --- The plot's mapping -------------------------------------------------------

struct Frame {
  Seconds t0 = 0, t1 = 0;
  double x(double t) const {
    return plotLeft + (t - static_cast<double>(t0)) * (plotRight - plotLeft) /
                          static_cast<double>(t1 - t0);
  }
  static double y(double altitude) { return plotBottom - altitude * (plotBottom - plotTop) / 90; }
  bool holds(double t) const { return t >= static_cast<double>(t0) && t <= static_cast<double>(t1); }
};

Frame frameOf(const NightPlan& plan) {
  const SunEvents& sun = plan.sky.sun;
  if (sun.set && sun.rise && *sun.rise > *sun.set)
    return Frame{static_cast<Seconds>(std::floor(*sun.set)) - hour,
                 static_cast<Seconds>(std::ceil(*sun.rise)) + hour};
  return Frame{plan.searchStart, plan.searchEnd};
}

// The instants every line is drawn through: every five minutes of UTC from
// the span's start, its end, and the rows within it.
std::vector<double> sampleInstants(const NightPlan& plan, const Frame& frame) {
  std::vector<double> instants;
  for (Seconds t = frame.t0; t < frame.t1; t += sampleStep) instants.push_back(static_cast<double>(t));
  instants.push_back(static_cast<double>(frame.t1));
  for (const LocalTime& row : plan.rows)
    if (frame.holds(static_cast<double>(row.utc))) instants.push_back(static_cast<double>(row.utc));
  std::sort(instants.begin(), instants.end());
  instants.erase(std::unique(instants.begin(), instants.end()), instants.end());
  return instants;
}

struct Point {
  double t = 0, altitude = 0;
};

// The points attribute of a polyline.
std::string pointsText(const Frame& frame, const std::vector<Point>& points, std::size_t from,
                       std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to; ++i) {
    if (i > from) text += ' ';
    text += n(frame.x(points[i].t));
    text += ',';
    text += n(Frame::y(points[i].altitude));
  }
  return text;
}

// The runs of a line above the horizon, each with its neighbours below it
// (the plot's clip cuts them at the horizon): [from, to) of points.
std::vector<std::pair<std::size_t, std::size_t>> aboveHorizon(const std::vector<Point>& points) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  std::size_t i = 0;
  while (i < points.size()) {
    if (points[i].altitude < 0) {
      ++i;
      continue;
    }
    std::size_t start = i;
    while (i < points.size() && points[i].altitude >= 0) ++i;
    runs.emplace_back(start > 0 ? start - 1 : start, i < points.size() ? i + 1 : i);
  }
  return runs;
}

// --- Pieces of SVG ------------------------------------------------------------


// --- Labels in the plot ---------------------------------------------------------
//
// Every label in the plot takes a box (its text's estimated extent and a
// margin) inside the plot where no other label's box is, and the plot's
// lines are clipped out of the boxes: the clip path "plot-lines", written
// after the last label, is the plot with a hole at each box. A label so
// reads over the bands and the grid under it with nothing painted around
// it. Labels are laid in the order they are written: the constraints', the
// clock change's, the Moon's, the objects' in their order; each at the
// first of its spots where its box has room and its own line does not
// pass, or left out when there is none (the Moon and the objects are in
// the legend).

struct Box {
  double left = 0, top = 0, right = 0, bottom = 0;
};

enum class Anchor { start, middle, end };

// Where a text goes: its anchor on the baseline.
struct Spot {
  double x = 0, y = 0;
  Anchor anchor = Anchor::middle;
};

// The width a label is given: a little more than textWidth11's guess, which
// wide letters and capitals exceed.
double labelWidth(std::string_view text) { return 6.6 * static_cast<double>(characters(text)); }

// A text's box at a spot: its width with 3 units either side, from 10
// above the baseline to 4 below.
Box boxAt(const Spot& spot, double width) {
  double left = spot.anchor == Anchor::start    ? spot.x
                : spot.anchor == Anchor::middle ? spot.x - width / 2
                                                : spot.x - width;
  return Box{left - 3, spot.y - 10, left + width + 3, spot.y + 4};
}

bool meet(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A line as drawn, its points left to right.
struct Xy {
  double x = 0, y = 0;
};

// Whether the line passes within 2 units of the box.
bool passes(const std::vector<Xy>& line, const Box& box) {
  double left = box.left - 2, right = box.right + 2, top = box.top - 2, bottom = box.bottom + 2;
  auto after = std::lower_bound(line.begin(), line.end(), left, [](const Xy& p, double x) { return p.x < x; });
  for (std::size_t i = std::max<std::size_t>(after - line.begin(), 1); i < line.size() && line[i - 1].x <= right;
       ++i) {
    // The segment's part between left and right, and its heights there.
    const Xy &a = line[i - 1], &b = line[i];
    double xa = std::max(a.x, left), xb = std::min(b.x, right);
    if (!(xa <= xb)) continue;
    double ya = a.y + (b.y - a.y) * (xa - a.x) / (b.x - a.x);
    double yb = a.y + (b.y - a.y) * (xb - a.x) / (b.x - a.x);
    if (std::max(ya, yb) >= top && std::min(ya, yb) <= bottom) return true;
  }
  return false;
}

struct LabelLayout {
  std::vector<Box> taken;
};

// The first spot where text has room (and its own line, if any, does not
// pass), its box taken.
std::optional<Spot> placeLabel(LabelLayout& layout, std::string_view text, const std::vector<Spot>& spots,
                               const std::vector<Xy>& ownLine = {}) {
  double width = labelWidth(text);
  for (const Spot& spot : spots) {
    Box box = boxAt(spot, width);
    if (box.left < plotLeft + 1 || box.right > plotRight - 1 || box.top < plotTop + 1 ||
        box.bottom > plotBottom - 1)
      continue;
    if (std::any_of(layout.taken.begin(), layout.taken.end(), [&](const Box& other) { return meet(box, other); }))
      continue;
    if (passes(ownLine, box)) continue;
    layout.taken.push_back(box);
    return spot;
  }
  return std::nullopt;
}

// Spots by a point of a line: above and below it, then beside it on either
// side, above, below and level, for a line that climbs or falls.
void spotsBy(std::vector<Spot>& spots, double x, double y, double width) {
  double middle = std::clamp(x, plotLeft + width / 2 + 4, plotRight - width / 2 - 4);
  spots.push_back(Spot{middle, y - 7, Anchor::middle});
  spots.push_back(Spot{middle, y + 14, Anchor::middle});
  for (double dy : {-6.0, 14.0, 4.0}) {
    spots.push_back(Spot{x + 6, y + dy, Anchor::start});
    spots.push_back(Spot{x - 6, y + dy, Anchor::end});
  }
}

// Spots along a line: by the point `at`, then by every fourth of its points
// above the horizon outwards from there, nearer first.
std::vector<Spot> spotsAlong(const Frame& frame, const std::vector<Point>& points, const Point& at, double width) {
  std::vector<Spot> spots;
  spotsBy(spots, frame.x(at.t), Frame::y(at.altitude), width);
  auto next = std::lower_bound(points.begin(), points.end(), at.t, [](const Point& p, double t) { return p.t < t; });
  std::size_t start = static_cast<std::size_t>(next - points.begin());
  for (std::size_t step = 4; step < points.size(); step += 4) {
    for (std::size_t i : {start - std::min(start, step), start + step}) {
      if ((i == 0 && step > start) || i >= points.size() || points[i].altitude < 0) continue;
      spotsBy(spots, frame.x(points[i].t), Frame::y(points[i].altitude), width);
    }
  }
  return spots;
}

std::vector<Xy> drawnLine(const Frame& frame, const std::vector<Point>& points) {
  std::vector<Xy> line;
  line.reserve(points.size());
  for (const Point& p : points) line.push_back(Xy{frame.x(p.t), Frame::y(p.altitude)});
  return line;
}

void writeLabel(Svg& svg, const Spot& spot, std::string_view text, std::string_view attributes) {
  static const char* const anchors[] = {"", "text-anchor=\"middle\" ", "text-anchor=\"end\" "};
  svg.text(spot.x, spot.y, text,
           std::string("class=\"label\" ") + anchors[static_cast<int>(spot.anchor)] + std::string(attributes));
}

// The lines of the plot are clipped by this.
const char* const lineClip = "clip-path=\"url(#plot-lines)\"";

// The plot less the labels' boxes (which never overlap, so that the even-odd
// rule makes a hole of each).
void writeLineClip(Svg& svg, const LabelLayout& layout) {
  auto rectangle = [](double left, double top, double right, double bottom) {
    return "M" + n(left) + "," + n(top) + "H" + n(right) + "V" + n(bottom) + "H" + n(left) + "Z";
  };
  std::string d = rectangle(plotLeft, plotTop, plotRight, plotBottom);
  for (const Box& box : layout.taken) d += rectangle(box.left, box.top, box.right, box.bottom);
  svg.raw("<defs><clipPath id=\"plot-lines\"><path clip-rule=\"evenodd\" d=\"" + d + "\"/></clipPath></defs>\n");
}

// --- The Sun: the twilights as bands ------------------------------------------

// 0 day, 1 to 3 the twilights, 4 darkness.
int sunPhase(double altitude) {
  if (altitude >= sunsetAltitude) return 0;
  int phase = 1;
  for (const Twilight& twilight : twilights) {
    if (altitude >= twilight.sunAltitude) return phase;
    ++phase;
  }
  return phase;
}

const char* const phaseNames[5] = {"day", "civil", "nautical", "astronomical", "darkness"};

// Bands between the Sun's events in the span, each shaded by the Sun's
// depth halfway through it.
void writeBands(Svg& svg, const NightPlan& plan, const Frame& frame, const Palette& palette) {
  const SunEvents& sun = plan.sky.sun;
  std::vector<double> cuts = {static_cast<double>(frame.t0), static_cast<double>(frame.t1)};
  for (const std::optional<Instant>& event :
       {sun.set, sun.civilDusk, sun.nauticalDusk, sun.astronomicalDusk, sun.astronomicalDawn,
        sun.nauticalDawn, sun.civilDawn, sun.rise})
    if (event && frame.holds(*event)) cuts.push_back(*event);
  std::sort(cuts.begin(), cuts.end());
  svg.raw("<g class=\"twilight\" stroke=\"none\">\n");
  std::size_t i = 0;
  while (i + 1 < cuts.size()) {
    int phase = sunPhase(sampleSky(plan.sky, (cuts[i] + cuts[i + 1]) / 2, 0, 0).sunAltitude);
    std::size_t j = i + 1;
    while (j + 1 < cuts.size() &&
           sunPhase(sampleSky(plan.sky, (cuts[j] + cuts[j + 1]) / 2, 0, 0).sunAltitude) == phase)
      ++j;
    // Edges to the tenth that is written, so that bands meet exactly.
    double xa = std::round(frame.x(cuts[i]) * 10) / 10, xb = std::round(frame.x(cuts[j]) * 10) / 10;
    svg.rect(xa, plotTop, xb - xa, plotBottom - plotTop,
             attribute("class", phaseNames[phase]) + " " + attribute("fill", palette.bands[phase]));
    i = j;
  }
  svg.raw("</g>\n");
}

// --- The axes -----------------------------------------------------------------

struct Tick {
  double t = 0;
  long hourOfDay = 0;
};

// Whole hours of the local clock in the span, through any change of the
// clock (a repeated hour twice, a skipped one absent).
std::vector<Tick> localHours(const NightPlan& plan, const Frame& frame) {
  std::vector<Tick> ticks;
  for (const LocalTime& time : wholeMultiples(plan.clock, frame.t0, frame.t1, hour))
    ticks.push_back(Tick{static_cast<double>(time.utc), static_cast<long>(floorModulo(time.reading(), 86400) / hour)});
  return ticks;
}

// Whole hours of local sidereal time in the span: from the rate of sidereal
// time, then corrected twice by the sidereal time found there.
std::vector<Tick> siderealHours(const NightSky& sky, const Frame& frame) {
  constexpr double rate = 1.00273790935;  // sidereal hours per hour of UT
  auto lstAt = [&](double t) { return sampleSky(sky, t, 0, 0).lst; };
  double start = static_cast<double>(frame.t0);
  double lst0 = lstAt(start);
  std::vector<Tick> ticks;
  for (double h = std::ceil(lst0);; h += 1) {
    double t = start + (h - lst0) * hour / rate;
    if (t > static_cast<double>(frame.t1) + hour) break;
    for (int i = 0; i < 2; ++i) {
      double d = lstAt(t) - std::fmod(h, 24);
      d -= 24 * std::floor((d + 12) / 24);
      t -= d * hour / rate;
    }
    if (frame.holds(t)) ticks.push_back(Tick{t, static_cast<long>(std::fmod(h, 24))});
  }
  return ticks;
}

int labelEvery(const Frame& frame) {
  double perHour = (plotRight - plotLeft) * hour / static_cast<double>(frame.t1 - frame.t0);
  return perHour >= 36 ? 1 : perHour >= 18 ? 2 : 3;
}

void writeTimeAxis(Svg& svg, const std::vector<Tick>& ticks, const Frame& frame, std::string_view name,
                   std::string_view caption, double tickFrom, double tickTo, double labelY,
                   const Palette& palette, bool grid) {
  int every = labelEvery(frame);
  svg.raw("<g " + attribute("class", name) + ">\n");
  for (const Tick& tick : ticks) {
    double x = frame.x(tick.t);
    if (grid) svg.line(x, plotTop, x, plotBottom, attribute("stroke", palette.grid) + " " + lineClip);
    svg.line(x, tickFrom, x, tickTo, attribute("stroke", palette.axis));
    // (None so near the left edge that it would run into the caption.)
    if (tick.hourOfDay % every == 0 && x >= plotLeft + 9)
      svg.text(x, labelY, twoDigits(tick.hourOfDay) + ":00", "text-anchor=\"middle\"");
  }
  svg.text(plotLeft - 8, labelY, caption, "text-anchor=\"end\" font-weight=\"bold\"");
  svg.raw("</g>\n");
}

void writeAltitudeAxes(Svg& svg, const NightPlan& plan, const Palette& palette) {
  svg.raw("<g class=\"altitude-axis\">\n");
  for (int a = 0; a <= 90; a += 10) {
    double y = Frame::y(a);
    if (a > 0 && a < 90) svg.line(plotLeft, y, plotRight, y, attribute("stroke", palette.grid) + " " + lineClip);
    svg.line(plotLeft - 4, y, plotLeft, y, attribute("stroke", palette.axis));
    svg.text(plotLeft - 6, y + 4, std::to_string(a) + "\xc2\xb0", "text-anchor=\"end\"");
  }
  double middle = (plotTop + plotBottom) / 2;
  svg.text(14, middle, "altitude",
           "text-anchor=\"middle\" transform=\"rotate(-90 14 " + n(middle) + ")\"");
  svg.raw("</g>\n<g class=\"airmass-axis\">\n");
  static constexpr double marks[] = {1, 1.5, 2, 3};
  static const char* const labels[] = {"1", "1.5", "2", "3"};
  for (std::size_t i = 0; i < std::size(marks); ++i) {
    std::optional<double> altitude = marks[i] == 1 ? std::optional<double>(90) : altitudeForAirmass(marks[i]);
    if (!altitude) continue;
    double y = Frame::y(*altitude);
    svg.line(plotRight, y, plotRight + 4, y, attribute("stroke", palette.axis));
    svg.text(plotRight + 6, y + 4, labels[i]);
  }
  double x = pageWidth - 12;
  svg.text(x, middle, "air mass", "text-anchor=\"middle\" transform=\"rotate(90 " + n(x) + " " + n(middle) + ")\"");
  svg.raw("</g>\n");
  (void)plan;
}

// A constraint's label: on its line at the right, above or below it, else
// further left.
void writeRuleLabel(Svg& svg, LabelLayout& layout, double y, const std::string& text, const Palette& palette) {
  std::vector<Spot> spots;
  for (double x = plotRight - 4; x - labelWidth(text) >= plotLeft + 4; x -= 40) {
    spots.push_back(Spot{x, y - 3, Anchor::end});
    spots.push_back(Spot{x, y + 12, Anchor::end});
  }
  if (std::optional<Spot> spot = placeLabel(layout, text, spots))
    writeLabel(svg, *spot, text, attribute("fill", palette.constraintLabel));
}

// The window constraints as lines across the plot, labelled at the right.
void writeConstraints(Svg& svg, const NightPlan& plan, const Palette& palette, LabelLayout& layout) {
  const Constraints& c = plan.sky.constraints;
  std::string style = attribute("stroke", palette.constraint) + " stroke-dasharray=\"4 3\" " + lineClip;
  svg.raw("<g class=\"constraints\">\n");
  if (c.minAltitude > 0) {
    double y = Frame::y(c.minAltitude);
    svg.line(plotLeft, y, plotRight, y, style);
    writeRuleLabel(svg, layout, y, "altitude " + numberText(c.minAltitude, 2) + "\xc2\xb0", palette);
  }
  if (c.maxAirmass) {
    std::optional<double> altitude = altitudeForAirmass(*c.maxAirmass);
    if (altitude && *altitude > 0) {
      double y = Frame::y(*altitude);
      svg.line(plotLeft, y, plotRight, y, style);
      writeRuleLabel(svg, layout, y, "air mass " + numberText(*c.maxAirmass, 3), palette);
    }
  }
  svg.raw("</g>\n");
}

// The first change of the clock, where it happens, labelled beside the
// line at the bottom, else higher up.
void writeClockChange(Svg& svg, const NightPlan& plan, const Frame& frame, const Palette& palette,
                      LabelLayout& layout) {
  if (!plan.clockChange || !frame.holds(static_cast<double>(plan.clockChange->at))) return;
  const ClockChange& change = *plan.clockChange;
  double x = frame.x(static_cast<double>(change.at));
  svg.raw("<g class=\"clock-change\">\n");
  svg.line(x, plotTop, x, plotBottom,
           attribute("stroke", palette.text) + " stroke-dasharray=\"1 2\" " + lineClip);
  std::string text = "clocks to " + change.toAbbreviation + " (UTC" + offsetText(change.to) + ")";
  std::vector<Spot> spots;
  for (double y = plotBottom - 6; y - 10 > plotTop; y -= 14) {
    spots.push_back(Spot{x + 4, y, Anchor::start});
    spots.push_back(Spot{x - 4, y, Anchor::end});
  }
  if (std::optional<Spot> spot = placeLabel(layout, text, spots))
    writeLabel(svg, *spot, text, *palette.changeLabel ? attribute("fill", palette.changeLabel) : "");
  svg.raw("</g>\n");
}

// --- The Moon and the objects ---------------------------------------------------


// Where a line's marks go: its points above the horizon on the hour of UTC
// plus a quarter hour for each object (so that the marks of neighbouring
// lines do not fall at the same times), and the middle of each run above
// the horizon that no such point is in.
std::vector<Point> markPoints(const Frame& frame, const std::vector<Point>& points, std::size_t index) {
  Seconds offset = static_cast<Seconds>(index % 4) * 900 + 1800;
  std::vector<Point> marks;
  for (auto [from, to] : aboveHorizon(points)) {
    std::size_t before = marks.size();
    std::vector<std::size_t> above;
    for (std::size_t i = from; i < to; ++i) {
      if (points[i].altitude < 0) continue;
      above.push_back(i);
      Seconds t = static_cast<Seconds>(points[i].t);
      if (static_cast<double>(t) == points[i].t && floorModulo(t - frame.t0 - offset, hour) == 0)
        marks.push_back(points[i]);
    }
    if (marks.size() == before && !above.empty()) marks.push_back(points[above[above.size() / 2]]);
  }
  return marks;
}


void writeTracks(Svg& svg, const Frame& frame, const std::vector<Point>& points, std::string_view attributes) {
  for (auto [from, to] : aboveHorizon(points)) {
    if (to - from < 2) continue;
    svg.raw("<polyline class=\"track\" " + std::string(attributes) + " points=\"" +
            pointsText(frame, points, from, to) + "\"/>\n");
  }
}

// The highest point of a line within the plot, if any is above the horizon.
std::optional<Point> highest(const std::vector<Point>& points) {
  std::optional<Point> top;
  for (const Point& p : points)
    if (p.altitude >= 0 && (!top || p.altitude > top->altitude)) top = p;
  return top;
}

void writeMoon(Svg& svg, const NightPlan& plan, const Frame& frame, const std::vector<double>& instants,
               const Palette& palette, LabelLayout& layout) {
  std::vector<Point> points;
  points.reserve(instants.size());
  for (double t : instants) points.push_back(Point{t, sampleSky(plan.sky, t, 0, 0).moonAltitude});
  std::string illuminated = std::to_string(plan.moonPercent) + "%";
  svg.raw("<g class=\"moon\" fill=\"none\" stroke-width=\"1.5\">\n<title>Moon, " + illuminated +
          " illuminated</title>\n<g " + lineClip + ">\n");
  writeTracks(svg, frame, points, attribute("stroke", palette.moon) + " stroke-dasharray=\"5 4\"");
  svg.raw("</g>\n");
  std::string label = "Moon " + illuminated;
  if (std::optional<Point> top = highest(points)) {
    std::vector<Spot> spots = spotsAlong(frame, points, *top, labelWidth(label));
    if (std::optional<Spot> spot = placeLabel(layout, label, spots, drawnLine(frame, points)))
      writeLabel(svg, *spot, label, attribute("fill", palette.moonLabel));
  }
  svg.raw("</g>\n");
}

// One object's lines: its track, its windows thicker (both in its dashes),
// its marks along them, its transit marked and its name at the transit (or
// at its highest in the span).
void writeObject(Svg& svg, const NightPlan& plan, const Frame& frame, std::size_t index,
                 const std::vector<Point>& points, const Palette& palette, LabelLayout& layout) {
  const std::string& name = plan.resolved->request.objects[index].name;
  const ObjectNight& night = plan.sky.objects[index];
  Style style = objectStyle(palette, index);
  svg.raw("<g class=\"object\" data-index=\"" + std::to_string(index) + "\" " + attribute("data-name", name) +
          " fill=\"none\" stroke-width=\"1.5\">\n<title>" + xmlEscaped(name) + "</title>\n" +
          "<g " + lineClip + ">\n");
  writeTracks(svg, frame, points, strokeAttributes(style));
  auto altitudeAt = [&](double t) { return sampleSky(plan.sky, t, index, 1).objects[0].altitude; };
  for (const Window& window : night.windows) {
    double start = std::max(window.start, static_cast<double>(frame.t0));
    double end = std::min(window.end, static_cast<double>(frame.t1));
    if (!(end > start)) continue;
    std::vector<Point> part = {Point{start, altitudeAt(start)}};
    for (const Point& p : points)
      if (p.t > start && p.t < end) part.push_back(p);
    part.push_back(Point{end, altitudeAt(end)});
    svg.raw("<polyline class=\"window\" " + strokeAttributes(style) +
            " stroke-width=\"3.5\" points=\"" + pointsText(frame, part, 0, part.size()) + "\"/>\n");
  }
  std::string marks;
  for (const Point& p : markPoints(frame, points, index))
    marks += markAt(frame.x(p.t), Frame::y(p.altitude), *style.mark);
  if (!marks.empty()) svg.raw(marksElement(marks, style));
  svg.raw("</g>\n");
  std::optional<Point> labelAt;
  if (night.transit && night.transitAltitude && *night.transitAltitude >= 0 && frame.holds(*night.transit)) {
    labelAt = Point{*night.transit, *night.transitAltitude};
    svg.raw("<circle class=\"transit\" cx=\"" + n(frame.x(labelAt->t)) + "\" cy=\"" +
            n(Frame::y(labelAt->altitude)) + "\" r=\"3.5\" " + attribute("fill", style.colour) + " " +
            attribute("stroke", palette.background) + " stroke-width=\"1.2\"/>\n");
  } else {
    labelAt = highest(points);
  }
  std::string label = shortened(name, 40);
  if (labelAt) {
    std::vector<Spot> spots = spotsAlong(frame, points, *labelAt, labelWidth(label));
    if (std::optional<Spot> spot = placeLabel(layout, label, spots, drawnLine(frame, points)))
      writeLabel(svg, *spot, label, attribute("fill", style.colour));
  }
  svg.raw("</g>\n");
}

// The objects, a few at a time: their altitudes at every instant, then
// their lines.
void writeObjects(Svg& svg, const NightPlan& plan, const Frame& frame, const std::vector<double>& instants,
                  const Palette& palette, LabelLayout& layout) {
  constexpr std::size_t chunk = 64;
  std::size_t count = plan.sky.objects.size();
  std::vector<std::vector<Point>> lines;
  for (std::size_t first = 0; first < count; first += chunk) {
    std::size_t size = std::min(chunk, count - first);
    lines.assign(size, {});
    for (std::vector<Point>& line : lines) line.reserve(instants.size());
    for (double t : instants) {
      SkySample sample = sampleSky(plan.sky, t, first, size);
      for (std::size_t j = 0; j < size; ++j) lines[j].push_back(Point{t, sample.objects[j].altitude});
    }
    for (std::size_t j = 0; j < size; ++j)
      writeObject(svg, plan, frame, first + j, lines[j], palette, layout);
  }
}

// --- The legend -------------------------------------------------------------------

enum class Swatch { line, thick, dot, band };

struct LegendItem {
  Swatch swatch = Swatch::line;
  std::string label;
  Style style;
};

struct PlacedItem {
  LegendItem item;
  double x = 0, y = 0;
};

std::vector<LegendItem> legendItems(const NightPlan& plan, const Palette& palette) {
  std::vector<LegendItem> items;
  const std::vector<TypedObject>& objects = plan.resolved->request.objects;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // A body of the solar system with its magnitude at the middle of the
    // night.
    const std::optional<BodyPhysics>& physics = plan.sky.objects[i].physics;
    std::string label = shortened(objects[i].name, 40);
    if (plan.modern && physics && physics->magnitude)
      label += ", magnitude " + fixedDecimal(*physics->magnitude, 1);
    items.push_back(LegendItem{Swatch::line, label, objectStyle(palette, i)});
  }
  items.push_back(LegendItem{Swatch::line,
                             "Moon, " + std::to_string(plan.moonPercent) + "% illuminated",
                             Style{palette.moon, "5 4"}});
  items.push_back(LegendItem{Swatch::thick, "window", Style{palette.text, ""}});
  items.push_back(LegendItem{Swatch::dot, "transit", Style{palette.text, ""}});
  static const char* const bandLabels[] = {"civil", "nautical", "astronomical twilight", "darkness"};
  for (int phase = 1; phase < 5; ++phase)
    items.push_back(LegendItem{Swatch::band, bandLabels[phase - 1], Style{palette.bands[phase], ""}});
  return items;
}

// A swatch's width, the item's text after it.
constexpr double swatchWidth = 30, swatchGap = 6;

// Items left to right, a new row when the next does not fit.
std::vector<PlacedItem> placeLegend(const std::vector<LegendItem>& items) {
  std::vector<PlacedItem> placed;
  double x = plotLeft, y = legendTop;
  for (const LegendItem& item : items) {
    double width = swatchWidth + swatchGap + textWidth11(item.label) + 14;
    if (x > plotLeft && x + width > plotRight) {
      x = plotLeft;
      y += legendRowHeight;
    }
    placed.push_back(PlacedItem{item, x, y});
    x += width;
  }
  return placed;
}

void writeLegend(Svg& svg, const std::vector<PlacedItem>& placed, const Palette& palette) {
  svg.raw("<g class=\"legend\">\n");
  for (const PlacedItem& p : placed) {
    double middle = p.y - 4;
    const Style& style = p.item.style;
    switch (p.item.swatch) {
      case Swatch::line:
        // The line as the plot draws it: its dashes and its mark.
        svg.line(p.x, middle, p.x + swatchWidth, middle, strokeAttributes(style) + " stroke-width=\"1.5\"");
        if (style.mark) svg.raw(marksElement(markAt(p.x + swatchWidth / 2, middle, *style.mark), style));
        break;
      case Swatch::thick:
        svg.line(p.x, middle, p.x + swatchWidth, middle, attribute("stroke", style.colour) + " stroke-width=\"3.5\"");
        break;
      case Swatch::dot:
        svg.raw("<circle cx=\"" + n(p.x + swatchWidth / 2) + "\" cy=\"" + n(middle) + "\" r=\"3.5\" " +
                attribute("fill", style.colour) + "/>\n");
        break;
      case Swatch::band:
        svg.rect(p.x, middle - 5, swatchWidth, 10, attribute("fill", style.colour) + " " + attribute("stroke", palette.axis) +
                                               " stroke-width=\"0.5\"");
        break;
    }
    svg.text(p.x + swatchWidth + swatchGap, p.y, p.item.label);
  }
  svg.raw("</g>\n");
}

// --- The title ------------------------------------------------------------------

std::string titleText(const NightPlan& plan) {
  const ResolvedNight& resolved = *plan.resolved;
  const NightRequest& request = resolved.request;
  return "Night of " + dateText(resolved.date) + " at " + placeText(request.latitude.value, "N", "S") +
         ", " + placeText(request.longitude.value, "E", "W") + ", " + numberText(request.height, 1) + " m";
}

std::string subtitleText(const NightPlan& plan, const Frame& frame) {
  const ResolvedNight& resolved = *plan.resolved;
  const SunEvents& sun = plan.sky.sun;
  LocalTime start = localTimeOf(plan.clock, frame.t0);
  std::string text = resolved.zoneName + ", " + abbreviationOf(plan, start) + " (UTC" + offsetText(start.offset) + ")";
  auto clock = [&](Instant t) { return clockText(localTime(plan, t), false); };
  if (sun.set && sun.rise) {
    text += " \xc2\xb7 sunset " + clock(*sun.set) + ", sunrise " + clock(*sun.rise);
  } else {
    text += std::string(" \xc2\xb7 the Sun ") + (sun.state == Visibility::alwaysUp ? "does not set"
                                                  : sun.state == Visibility::neverUp ? "does not rise"
                                                                                    : "rises or sets once");
  }
  if (sun.astronomicalDusk && sun.astronomicalDawn)
    text += " \xc2\xb7 dark " + clock(*sun.astronomicalDusk) + " to " + clock(*sun.astronomicalDawn);
  return text;
}

}  // namespace

bool writeNightSvg(const NightPlan& plan, ChartPalette which, OutputWriter& w) {
  const Palette& palette = paletteOf(which);
  Frame frame = frameOf(plan);
  std::vector<PlacedItem> legend = placeLegend(legendItems(plan, palette));
  double height = (legend.empty() ? legendTop : legend.back().y) + 10;
  std::string size = "width=\"" + n(pageWidth) + "\" height=\"" + n(height) + "\" viewBox=\"0 0 " +
                     n(pageWidth) + " " + n(height) + "\"";
  std::string title = titleText(plan);

  Svg svg{w};
  svg.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<svg xmlns=\"http://www.w3.org/2000/svg\" " + size +
          " font-family=\"sans-serif\" font-size=\"11\" " + attribute("fill", palette.text) + ">\n");
  svg.raw("<title>" + xmlEscaped(title) + "</title>\n");
  svg.rect(0, 0, pageWidth, height, attribute("fill", palette.background));
  svg.text(plotLeft, 18, title, "font-size=\"13\" font-weight=\"bold\"");
  svg.text(plotLeft, 34, subtitleText(plan, frame));

  svg.raw("<g class=\"plot\" data-t0=\"" + std::to_string(frame.t0) + "\" data-t1=\"" +
          std::to_string(frame.t1) + "\" data-x0=\"" + n(plotLeft) + "\" data-x1=\"" + n(plotRight) +
          "\" data-y0=\"" + n(plotBottom) + "\" data-y90=\"" + n(plotTop) + "\">\n");
  writeBands(svg, plan, frame, palette);
  writeAltitudeAxes(svg, plan, palette);
  writeTimeAxis(svg, localHours(plan, frame), frame, "local-axis", abbreviationOf(plan, localTimeOf(plan.clock, frame.t0)),
                plotBottom, plotBottom + 4, plotBottom + 15, palette, true);
  std::vector<Tick> utcTicks;
  for (Seconds t = floorDivide(frame.t0 + hour - 1, hour) * hour; t <= frame.t1; t += hour)
    utcTicks.push_back(Tick{static_cast<double>(t), static_cast<long>(floorModulo(t, 86400) / hour)});
  writeTimeAxis(svg, utcTicks, frame, "utc-axis", "UTC", plotTop - 4, plotTop, plotTop - 6, palette, false);
  writeTimeAxis(svg, siderealHours(plan.sky, frame), frame, "lst-axis", "LST", plotTop - 22, plotTop - 19,
                plotTop - 24, palette, false);
  LabelLayout layout;
  writeConstraints(svg, plan, palette, layout);
  writeClockChange(svg, plan, frame, palette, layout);
  std::vector<double> instants = sampleInstants(plan, frame);
  writeMoon(svg, plan, frame, instants, palette, layout);
  writeObjects(svg, plan, frame, instants, palette, layout);
  writeLineClip(svg, layout);
  svg.rect(plotLeft, plotTop, plotRight - plotLeft, plotBottom - plotTop,
           "fill=\"none\" " + attribute("stroke", palette.axis));
  svg.raw("</g>\n");
  writeLegend(svg, legend, palette);
  svg.raw("</svg>\n");
  return finishOutput(w);
}

}  // namespace quelmaris::night
