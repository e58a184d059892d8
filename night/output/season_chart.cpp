/*
 * Draws a season of nights as an SVG chart, with one column per evening date and the local clock
 * running down the page. runSeason passes each night to keepNight, which turns the Sun's depths,
 * the darkness, the Moon up and each charted object's windows into clock readings after the
 * evening's midnight, and keeps the earliest and latest reading. geometryOf fixes the hours and
 * the column width from those readings and the season's span. writeSeasonSvg then draws in layers,
 * each over the last: patterns, sky shading, grid, twilight curves, object bands and edges, Moon
 * hatching, frame, clock-change marks, date axis and legend.
 */
#include "night/output/season_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "night/numbers/decimal_text.h"
#include "night/output/time_text.h"

namespace quelmaris::night {
namespace {

// One hour in seconds, the unit of every clock reading.
constexpr double hour = 3600;

// --- The page ---------------------------------------------------------------

constexpr double plotLeft = 64, plotTop = 64;  // the first night's column, the clock's first hour
constexpr double rightMargin = 64;
constexpr double minimumPageWidth = 800;
constexpr double hourHeight = 24;
// The column width is aimedPlotWidth / nights, clamped to 1..12 pixels: 30 nights give 24, drawn
// at 12; 91 give 7; 365 give 1.
constexpr std::int64_t aimedPlotWidth = 720, widestNight = 12;  // pixels
constexpr double legendRowHeight = 16;
// At most this many objects are drawn; a note names how many the request held.
constexpr std::size_t chartedObjects = 10;
// Seasons shorter than this have a tick each Monday.
constexpr std::int64_t weeksBelow = 92;

const char* const monthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};

std::string n(double value) { return svgNumber(value); }

// --- What each night keeps --------------------------------------------------------

// A reading of the local clock: seconds after 00:00 of the evening's date,
// with the clock's offset then.
struct ClockPoint {
  // Readings run past 86400 into the next morning: 02:00 after the evening's date is 93600.
  double clock = 0;
  int offset = 0;
};

struct ClockSpan {
  // top is the earlier reading; y grows with the clock, so it is drawn higher.
  ClockPoint top, bottom;
};

struct ChartNight {
  std::int64_t day = 0;
  // The Sun below the horizon, below civil and below nautical twilight's
  // depth: the twilights shallower than the darkness, each shaded from its
  // own depth on.
  std::vector<ClockSpan> below[3];
  // dark comes from sky.dark and moonUp from the season's Moon-up-in-darkness intervals.
  std::vector<ClockSpan> dark, moonUp;
  // Index k takes dusks[k+1] and dawns[k+1] in keepNight, so sunset and sunrise themselves are not
  // kept.
  std::optional<ClockPoint> dusk[3], dawn[3];  // civil, nautical, astronomical
  // windows[j] holds the j-th charted object's windows; it is sized to the charted count on every
  // night.
  std::vector<std::vector<ClockSpan>> windows;   // the charted objects'
  // Empty on a night with no change; writeClockChanges skips those nights.
  std::string change;                           // "CEST": the clock changes to it in the night
};

struct SeasonChart {
  std::size_t objects = 0;
  // How many below[] levels are filled and shaded; set before runSeason.
  int darkLevel = 3;  // 1 civil .. 3 astronomical
  std::vector<ChartNight> nights;
  // Unset until the first point is kept; geometryOf then falls back to 18:00 to 06:00.
  std::optional<double> earliest, latest;  // clock readings drawn
};

// The callback runSeason calls with each night. It appends one ChartNight each time, in the order
// the nights are given, and always returns true.
bool keepNight(void* context, const SeasonNight& season) {
  auto& chart = *static_cast<SeasonChart*>(context);
  const NightPlan& plan = season.plan;
  const NightSky& sky = plan.sky;
  ChartNight& night = chart.nights.emplace_back();
  night.day = daysFromCivil(plan.resolved->date);
  const double midnight = static_cast<double>(night.day * secondsPerDay);
  auto point = [&](Instant t) {
    const LocalTime time = localTime(plan, t);
    // Every point passes through here, so earliest and latest cover twilights, darkness, Moon and
    // windows alike.
    ClockPoint p{static_cast<double>(time.reading()) - midnight, time.offset};
    chart.earliest = std::min(chart.earliest.value_or(p.clock), p.clock);
    chart.latest = std::max(chart.latest.value_or(p.clock), p.clock);
    return p;
  };
  auto span = [&](Instant from, Instant to) { return ClockSpan{point(from), point(to)}; };

  const SunEvents& sun = sky.sun;
  // Index 0 is the horizon (sunset and sunrise); 1 to 3 are the three twilights, and below[level]
  // uses depths[level].
  const std::optional<Instant> dusks[4] = {sun.set, sun.civilDusk, sun.nauticalDusk, sun.astronomicalDusk};
  const std::optional<Instant> dawns[4] = {sun.rise, sun.civilDawn, sun.nauticalDawn, sun.astronomicalDawn};
  const double depths[4] = {sunsetAltitude, twilights[0].sunAltitude, twilights[1].sunAltitude,
                            twilights[2].sunAltitude};
  // If the Sun is already below a depth at the search's start, that depth has no dusk in the span,
  // so its shading starts at searchStart; the end is handled the same way.
  const double sunAtStart = sampleSky(sky, sky.searchStart, 0, 0).sunAltitude;
  const double sunAtEnd = sampleSky(sky, sky.searchEnd, 0, 0).sunAltitude;
  // With darkLevel 3, levels 0 to 2 are shaded: below the horizon, below civil and below nautical;
  // the deepest shade is the dark spans themselves.
  for (int level = 0; level < chart.darkLevel; ++level) {
    // Below the depth from its dusk (or the span's start, already below) to
    // its dawn (or the span's end, still below).
    std::optional<Instant> from = sunAtStart < depths[level] ? sky.searchStart : dusks[level];
    std::optional<Instant> to = sunAtEnd < depths[level] ? sky.searchEnd : dawns[level];
    // A level missing either end, for example when the Sun never reaches that depth, gets no span
    // that night.
    if (from && to && *to > *from) night.below[level].push_back(span(*from, *to));
  }
  for (const Interval& i : sky.dark) night.dark.push_back(span(i.start, i.end));
  for (const Interval& i : season.moonUpInDark) night.moonUp.push_back(span(i.start, i.end));
  for (int k = 0; k < 3; ++k) {
    if (dusks[k + 1]) night.dusk[k] = point(*dusks[k + 1]);
    if (dawns[k + 1]) night.dawn[k] = point(*dawns[k + 1]);
  }
  // Sized first, so windows[j] exists for every charted object even on a night without windows.
  night.windows.resize(chart.objects);
  for (std::size_t j = 0; j < chart.objects; ++j)
    for (const Window& window : sky.objects[j].windows) night.windows[j].push_back(span(window.start, window.end));
  if (plan.clockChange) night.change = plan.clockChange->toAbbreviation;
  return true;
}

// --- The mapping --------------------------------------------------------------

struct Geometry {
  std::int64_t first = 0, nights = 1;
  double nightWidth = 1;
  double clock0 = 0, clock1 = 0;  // readings at the top and bottom edges
  double right() const { return plotLeft + static_cast<double>(nights) * nightWidth; }
  // The y of the bottom reading, where the plot ends.
  double bottom() const { return y(clock1); }
  double x(std::int64_t day) const { return plotLeft + static_cast<double>(day - first) * nightWidth; }
  // 24 pixels per hour: with clock0 at 18:00, a reading of 20:00 lands at 64 + 48 = 112.
  double y(double clock) const { return plotTop + (clock - clock0) * hourHeight / hour; }
};

// Fixes the column width and the drawn hours: whole hours around the kept readings, no earlier
// than noon, no later than the next noon (36 h), and at least one hour tall. Earliest 17:42 and
// latest 07:10 next morning (31 h 10 m) give 17:00 to 32 h, that is 08:00.
Geometry geometryOf(const SeasonSpan& season, const SeasonChart& chart) {
  Geometry g;
  g.first = season.first;
  g.nights = season.last - season.first + 1;
  g.nightWidth = static_cast<double>(std::clamp<std::int64_t>(aimedPlotWidth / g.nights, 1, widestNight));
  // The whole hours around what is drawn (from noon to noon at most), else
  // the evening's 18:00 to 06:00.
  g.clock0 = chart.earliest ? std::floor(*chart.earliest / hour) * hour : 18 * hour;
  g.clock1 = chart.latest ? std::ceil(*chart.latest / hour) * hour : 30 * hour;
  g.clock0 = std::max(g.clock0, 12 * hour);
  g.clock1 = std::min(std::max(g.clock1, g.clock0 + hour), 36 * hour);
  return g;
}

// One rectangle per night and span, as a path's pieces.
std::string spansPath(const Geometry& g, std::int64_t day, const std::vector<ClockSpan>& spans) {
  std::string d;
  const std::string x = n(g.x(day)), width = n(g.nightWidth);
  for (const ClockSpan& s : spans)
    d += "M" + x + "," + n(g.y(s.top.clock)) + "h" + width + "V" + n(g.y(s.bottom.clock)) + "h-" + width + "z";
  return d;
}

// Joins the spans of every night into a single path element, and writes nothing when no night has
// any span.
template <class Spans>
void writeShading(Svg& svg, const Geometry& g, const std::vector<ChartNight>& nights, std::string_view name,
                  std::string_view fill, Spans spans) {
  std::string d;
  for (const ChartNight& night : nights) d += spansPath(g, night.day, spans(night));
  if (d.empty()) return;
  svg.raw("<path " + attribute("class", name) + " " + std::string(fill) + " d=\"" + d + "\"/>\n");
}

// --- Curves through the nights ------------------------------------------------------

struct Xy {
  double x = 0, y = 0;
};

// The points of each night joined to the next night's: each to the
// nearest on the same clock offset and within 45 minutes of it, so that a
// curve is drawn apart where the clock changes. A point alone is a level
// stroke across its night's column.
template <class Points>
std::vector<std::vector<Xy>> curves(const Geometry& g, const std::vector<ChartNight>& nights, Points pointsOf) {
  constexpr double reach = 45 * 60;
  struct Open {
    std::size_t line = 0;
    ClockPoint at;
  };
  std::vector<std::vector<Xy>> lines;
  std::vector<Open> open, next;
  std::int64_t previous = 0;
  for (const ChartNight& night : nights) {
    if (night.day != previous + 1) open.clear();
    previous = night.day;
    next.clear();
    // Points sit at the middle of their column.
    const double x = g.x(night.day) + g.nightWidth / 2;
    for (const ClockPoint& p : pointsOf(night)) {
      auto nearest = open.end();
      for (auto o = open.begin(); o != open.end(); ++o) {
        const double apart = std::fabs(o->at.clock - p.clock);
        if (o->at.offset == p.offset && apart <= reach &&
            (nearest == open.end() || apart < std::fabs(nearest->at.clock - p.clock)))
          nearest = o;
      }
      std::size_t line = lines.size();
      if (nearest != open.end()) {
        line = nearest->line;
        open.erase(nearest);
      } else {
        lines.emplace_back();
      }
      lines[line].push_back(Xy{x, g.y(p.clock)});
      next.push_back(Open{line, p});
    }
    open.swap(next);
  }
  // A one-point line is widened to a level stroke one column wide, so it still shows as a
  // polyline.
  for (std::vector<Xy>& line : lines)
    if (line.size() == 1) {
      const Xy p = line[0];
      line = {Xy{p.x - g.nightWidth / 2, p.y}, Xy{p.x + g.nightWidth / 2, p.y}};
    }
  return lines;
}

void writeCurves(Svg& svg, const std::vector<std::vector<Xy>>& lines, std::string_view attributes) {
  for (const std::vector<Xy>& line : lines) {
    std::string points;
    for (const Xy& p : line) points += (points.empty() ? "" : " ") + n(p.x) + "," + n(p.y);
    svg.raw("<polyline " + std::string(attributes) + " points=\"" + points + "\"/>\n");
  }
}

// --- The pieces of the plot ----------------------------------------------------------

// Patterns: the Moon up in the darkness a lighter ground hatched (the
// hatching again over the objects' bands, so that the moonlit nights show
// through them); each object's band a tint of its colour with its mark,
// the marks of neighbouring objects apart.
void writePatterns(Svg& svg, const Palette& palette, std::size_t objects) {
  // The diagonal plus the two corner stubs continue the stroke across neighbouring 6×6 tiles.
  const std::string hatch = "<path d=\"M-1,1l2,-2M0,6l6,-6M5,7l2,-2\" " + attribute("stroke", palette.moonHatch) +
                            " stroke-width=\"1.2\"/>";
  svg.raw("<defs>\n<pattern id=\"moonlit\" patternUnits=\"userSpaceOnUse\" width=\"6\" height=\"6\">"
          "<rect width=\"6\" height=\"6\" " + attribute("fill", palette.moonlit) + "/>" + hatch + "</pattern>\n"
          "<pattern id=\"moon-hatch\" patternUnits=\"userSpaceOnUse\" width=\"6\" height=\"6\">" + hatch +
          "</pattern>\n");
  // The marks cycle through four places, so neighbouring objects differ and object 5 shares object
  // 1's place (18, 18).
  static constexpr Xy markPlaces[] = {{6, 6}, {18, 18}, {18, 6}, {6, 18}};
  for (std::size_t j = 0; j < objects; ++j) {
    const Style style = objectStyle(palette, j);
    const Xy at = markPlaces[j % std::size(markPlaces)];
    svg.raw("<pattern id=\"band-" + std::to_string(j) + "\" patternUnits=\"userSpaceOnUse\" width=\"24\" height=\"24\">"
            "<rect width=\"24\" height=\"24\" " + attribute("fill", style.colour) + " fill-opacity=\"0.2\"/>"
            "<g stroke-width=\"1.5\">" + marksElement(markAt(at.x, at.y, *style.mark), style) + "</g></pattern>\n");
  }
  svg.raw("</defs>\n");
}

// below[level] is named for the twilight its shade shows: below the horizon is civil twilight.
const char* const levelNames[4] = {"civil", "nautical", "astronomical", "darkness"};

// Each layer paints over the one before it: the day colour, each deeper level, the darkness and
// then the Moon up, so the deepest state shows wherever spans overlap.
void writeSky(Svg& svg, const Geometry& g, const SeasonChart& chart, const Palette& palette) {
  svg.rect(plotLeft, plotTop, g.right() - plotLeft, g.bottom() - plotTop,
           "class=\"day\" " + attribute("fill", palette.bands[0]));
  svg.raw("<g class=\"twilight\" stroke=\"none\">\n");
  for (int level = 0; level < chart.darkLevel; ++level)
    writeShading(svg, g, chart.nights, levelNames[level], attribute("fill", palette.bands[level + 1]),
                 [level](const ChartNight& night) -> const std::vector<ClockSpan>& { return night.below[level]; });
  writeShading(svg, g, chart.nights, "darkness", attribute("fill", palette.bands[4]),
               [](const ChartNight& night) -> const std::vector<ClockSpan>& { return night.dark; });
  writeShading(svg, g, chart.nights, "moon-up", "fill=\"url(#moonlit)\"",
               [](const ChartNight& night) -> const std::vector<ClockSpan>& { return night.moonUp; });
  svg.raw("</g>\n");
}

// The hours across the plot and labelled either side; the months' first
// nights as lines down it.
void writeGrid(Svg& svg, const Geometry& g, const Palette& palette) {
  svg.raw("<g class=\"clock-axis\">\n");
  const std::string grid = attribute("stroke", palette.grid) + " stroke-width=\"0.5\"";
  // Grid lines are drawn only between the top and bottom edges, which the frame covers. Labels
  // wrap past midnight, so 26 h reads 02:00.
  for (double clock = g.clock0; clock <= g.clock1; clock += hour) {
    const double y = g.y(clock);
    if (clock > g.clock0 && clock < g.clock1) svg.line(plotLeft, y, g.right(), y, grid);
    svg.line(plotLeft - 4, y, plotLeft, y, attribute("stroke", palette.axis));
    svg.line(g.right(), y, g.right() + 4, y, attribute("stroke", palette.axis));
    const std::string label = twoDigits(static_cast<long>(clock / hour) % 24) + ":00";
    svg.text(plotLeft - 6, y + 4, label, "text-anchor=\"end\"");
    svg.text(g.right() + 6, y + 4, label);
  }
  const double middle = (plotTop + g.bottom()) / 2;
  svg.text(14, middle, "local clock", "text-anchor=\"middle\" transform=\"rotate(-90 14 " + n(middle) + ")\"");
  svg.raw("</g>\n");
  svg.raw("<g class=\"month-lines\">\n");
  // Starts from the second night, because the first night's column already begins at the plot's
  // left edge.
  for (std::int64_t day = g.first + 1; day < g.first + g.nights; ++day)
    if (civilFromDays(day).day == 1) svg.line(g.x(day), plotTop, g.x(day), g.bottom(), grid);
  svg.raw("</g>\n");
}

// Each night has at most one point per event, so every curve is one line broken only at gaps and
// clock changes.
void writeTwilightCurves(Svg& svg, const Geometry& g, const SeasonChart& chart, const Palette& palette) {
  svg.raw("<g class=\"twilight-curves\" fill=\"none\" " + attribute("stroke", palette.axis) +
          " stroke-width=\"0.8\">\n");
  for (int k = 0; k < 3; ++k) {
    auto event = [](const std::optional<ClockPoint>& p) {
      return p ? std::vector<ClockPoint>{*p} : std::vector<ClockPoint>{};
    };
    writeCurves(svg, curves(g, chart.nights, [&](const ChartNight& night) { return event(night.dusk[k]); }),
                attribute("class", std::string(twilights[k].name) + " dusk"));
    writeCurves(svg, curves(g, chart.nights, [&](const ChartNight& night) { return event(night.dawn[k]); }),
                attribute("class", std::string(twilights[k].name) + " dawn"));
  }
  svg.raw("</g>\n");
}

// Each charted object's windows: a band of its pattern, its edges in its
// colour and dashes.
void writeObjects(Svg& svg, const Geometry& g, const SeasonChart& chart, const std::vector<TypedObject>& objects,
                  const Palette& palette) {
  // For each charted object, its band is filled with its pattern, and the windows' tops and
  // bottoms are drawn as two separate sets of curves.
  for (std::size_t j = 0; j < chart.objects; ++j) {
    const Style style = objectStyle(palette, j);
    svg.raw("<g class=\"object\" data-index=\"" + std::to_string(j) + "\" " + attribute("data-name", objects[j].name) +
            ">\n<title>" + xmlEscaped(objects[j].name) + "</title>\n");
    writeShading(svg, g, chart.nights, "band", "fill=\"url(#band-" + std::to_string(j) + ")\"",
                 [j](const ChartNight& night) -> const std::vector<ClockSpan>& { return night.windows[j]; });
    auto edge = [&](bool top) {
      return curves(g, chart.nights, [&](const ChartNight& night) {
        std::vector<ClockPoint> points;
        for (const ClockSpan& s : night.windows[j]) points.push_back(top ? s.top : s.bottom);
        return points;
      });
    };
    const std::string stroke = "class=\"edge\" fill=\"none\" " + strokeAttributes(style) + " stroke-width=\"1.2\"";
    writeCurves(svg, edge(true), stroke);
    writeCurves(svg, edge(false), stroke);
    svg.raw("</g>\n");
  }
}

// The nights the clock changes: a mark above the plot, named above it
// where there is room.
void writeClockChanges(Svg& svg, const Geometry& g, const SeasonChart& chart, const Palette& palette,
                       double pageWidth) {
  svg.raw("<g class=\"clock-changes\">\n");
  // free is the leftmost x where the next label may start; a label that would overlap the one
  // before it is skipped, while its mark is still drawn.
  double free = 0;
  for (const ChartNight& night : chart.nights) {
    if (night.change.empty()) continue;
    const double x = g.x(night.day) + g.nightWidth / 2;
    svg.raw("<path d=\"M" + n(x) + "," + n(plotTop - 1) + "l-4,-6h8z\" " + attribute("fill", palette.text) + "/>\n");
    // The name above, after the mark or before it where it would run off
    // the page.
    const std::string label = "clocks to " + night.change;
    const double width = textWidth11(label);
    // The label goes after the mark if it ends at least 4 px inside the page; otherwise it is
    // drawn before the mark, right-aligned.
    const bool after = x + 2 + width <= pageWidth - 4;
    const double left = after ? x + 2 : x - 2 - width;
    if (left >= free && left >= 4) {
      svg.text(after ? left : x - 2, plotTop - 10, label, after ? "" : "text-anchor=\"end\"");
      free = left + width + 8;
    }
  }
  svg.raw("</g>\n");
}

// The dates along the bottom: a tick at each month's first night, named
// (with its year below at January and the first), and for a short season
// a tick at each Monday with its day of the month.
void writeDateAxis(Svg& svg, const Geometry& g, const Palette& palette) {
  const double bottom = g.bottom();
  // Below 92 nights, week ticks are drawn and each month label carries its year on one line.
  const bool weeks = g.nights < weeksBelow;
  struct Label {
    double x = 0;
    std::string text, year;
  };
  std::vector<Label> labels;
  svg.raw("<g class=\"date-axis\">\n");
  const std::string tick = attribute("stroke", palette.axis);
  for (std::int64_t day = g.first; day < g.first + g.nights; ++day) {
    const CivilDate date = civilFromDays(day);
    const double x = g.x(day);
    if (date.day == 1) svg.line(x, bottom, x, bottom + 6, tick);
    // The first night is labelled even in mid-month, so the axis always names the month it starts
    // in.
    if (date.day == 1 || day == g.first) {
      const std::string month = monthNames[date.month - 1];
      const std::string year = std::to_string(date.year);
      labels.push_back(weeks ? Label{x, month + " " + year, ""}
                             : Label{x, month.substr(0, 3), day == g.first || date.month == 1 ? year : ""});
    }
    // Weekday 1 gets the shorter tick and its day number, centred in its column.
    if (weeks && weekdayFromDays(day) == 1) {
      svg.line(x, bottom, x, bottom + 3, tick);
      svg.text(x + g.nightWidth / 2, bottom + 14, std::to_string(date.day), "text-anchor=\"middle\"");
    }
  }
  // From the right, each label kept where it ends before the next kept one.
  const double row = weeks ? bottom + 28 : bottom + 15;
  // Labels are kept from the right: one is drawn only if it ends 4 px before the left of the last
  // one kept, starting from the page's right margin.
  double next = g.right() + rightMargin;
  for (auto label = labels.rbegin(); label != labels.rend(); ++label) {
    const double width = std::max(textWidth11(label->text), textWidth11(label->year));
    if (label->x + 2 + width > next - 4) continue;
    svg.text(label->x + 2, row, label->text);
    if (!label->year.empty()) svg.text(label->x + 2, row + 13, label->year);
    next = label->x + 2;
  }
  svg.raw("</g>\n");
}

// --- The legend ---------------------------------------------------------------------

struct LegendItem {
  std::string label;
  std::string fill;  // the swatch's
  std::optional<Style> outline;
};

constexpr double swatchWidth = 30, swatchGap = 6;

struct PlacedItem {
  const LegendItem* item = nullptr;
  double x = 0, y = 0;
};

// Items left to right from (plotLeft, top), a new row when the next does
// not fit before right.
std::vector<PlacedItem> placeLegend(const std::vector<LegendItem>& items, double top, double right) {
  std::vector<PlacedItem> placed;
  double x = plotLeft, y = top;
  for (const LegendItem& item : items) {
    // Width of one item: swatch, gap, text and 14 px of room before the next item.
    const double width = swatchWidth + swatchGap + textWidth11(item.label) + 14;
    // The first item on a row is always placed, even when it is wider than the row.
    if (x > plotLeft && x + width > right) {
      x = plotLeft;
      y += legendRowHeight;
    }
    placed.push_back(PlacedItem{&item, x, y});
    x += width;
  }
  return placed;
}

void writeLegend(Svg& svg, const std::vector<PlacedItem>& placed, const Palette& palette) {
  svg.raw("<g class=\"legend\">\n");
  for (const PlacedItem& p : placed) {
    // The swatch is 10 px tall, centred 4 px above the text's baseline.
    const double middle = p.y - 4;
    if (const std::optional<Style>& style = p.item->outline) {
      svg.rect(p.x, middle - 5, swatchWidth, 10, attribute("fill", style->colour) + " fill-opacity=\"0.25\" " +
                                                   strokeAttributes(*style) + " stroke-width=\"1.2\"");
      svg.raw("<g stroke-width=\"1.5\">" + marksElement(markAt(p.x + swatchWidth / 2, middle, *style->mark), *style) +
              "</g>\n");
    } else {
      svg.rect(p.x, middle - 5, swatchWidth, 10,
               p.item->fill + " " + attribute("stroke", palette.axis) + " stroke-width=\"0.5\"");
    }
    svg.text(p.x + swatchWidth + swatchGap, p.y, p.item->label);
  }
  svg.raw("</g>\n");
}

// Items in drawing order: the shaded twilight levels, the darkness, the Moon, then one item per
// charted object with its outline style and its name cut to 40 characters.
std::vector<LegendItem> legendItems(const SeasonChart& chart, const std::vector<TypedObject>& objects,
                                    const Palette& palette, Darkness darkness) {
  static const char* const twilightLabels[] = {"civil", "nautical", "astronomical twilight"};
  std::vector<LegendItem> items;
  for (int level = 0; level < chart.darkLevel; ++level)
    items.push_back(LegendItem{twilightLabels[level], attribute("fill", palette.bands[level + 1]), {}});
  items.push_back(
      LegendItem{std::string(twilightOf(darkness).name) + " darkness", attribute("fill", palette.bands[4]), {}});
  items.push_back(LegendItem{"the Moon up in the darkness", "fill=\"url(#moonlit)\"", {}});
  for (std::size_t j = 0; j < chart.objects; ++j)
    items.push_back(LegendItem{shortened(objects[j].name, 40) + " windows", "", objectStyle(palette, j)});
  return items;
}

}  // namespace

bool writeSeasonSvg(ResolvedNight& night, ChartPalette which, OutputWriter& w) {
  const Palette& palette = paletteOf(which);
  const NightRequest& request = night.request;
  const std::vector<TypedObject>& objects = request.objects;
  const SeasonSpan season = seasonSpan(night);
  SeasonChart chart;
  chart.objects = std::min(objects.size(), chartedObjects);
  // The darkness constraint's enum value plus one, so a value of 2 shades three levels.
  chart.darkLevel = 1 + static_cast<int>(request.constraints.darkness);
  if (!runSeason(night, &chart, keepNight)) return finishOutput(w);
  const Geometry g = geometryOf(season, chart);

  // The page is at least 800 wide: 365 nights at 1 px reach only 64 + 365 + 64 = 493.
  const double pageWidth = std::max(minimumPageWidth, g.right() + rightMargin);
  const std::vector<LegendItem> items = legendItems(chart, objects, palette, request.constraints.darkness);
  const std::string note = objects.size() > chartedObjects
                               ? "The first " + std::to_string(chartedObjects) + " of " +
                                     std::to_string(objects.size()) + " objects are drawn."
                               : "";
  // Below the dates (two rows of them), the legend and its note, in rows
  // no wider than a short season's page.
  const std::vector<PlacedItem> legend = placeLegend(items, g.bottom() + 52, minimumPageWidth - 20);
  // back() always has an item, because the darkness and Moon items are always pushed; a note adds
  // one more row.
  const double noteY = legend.back().y + (note.empty() ? 0 : legendRowHeight);
  const double height = noteY + 12;

  const double latitude = request.latitude.value, longitude = request.longitude.value;
  const std::string title = "Season of " + std::to_string(g.nights) + (g.nights == 1 ? " night, " : " nights, ") +
                            dateText(civilFromDays(season.first)) + " to " + dateText(civilFromDays(season.last)) +
                            " at " + placeText(latitude, "N", "S") + ", " + placeText(longitude, "E", "W") + ", " +
                            numberText(request.height, 1) + " m";
  const std::string subtitle = night.zoneName + ", the local clock \xc2\xb7 " +
                               twilightOf(request.constraints.darkness).name +
                               " darkness \xc2\xb7 evening dates across";

  Svg svg{w};
  const std::string size = "width=\"" + n(pageWidth) + "\" height=\"" + n(height) + "\" viewBox=\"0 0 " + n(pageWidth) +
                           " " + n(height) + "\"";
  svg.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" " + size +
          " font-family=\"sans-serif\" font-size=\"11\" " + attribute("fill", palette.text) + ">\n");
  svg.raw("<title>" + xmlEscaped(title) + "</title>\n");
  writePatterns(svg, palette, chart.objects);
  svg.rect(0, 0, pageWidth, height, attribute("fill", palette.background));
  svg.text(plotLeft, 18, title, "font-size=\"13\" font-weight=\"bold\"");
  svg.text(plotLeft, 34, subtitle);

  // The data attributes record the plot's mapping, x0, night width, y0, clock0 and hour height, so
  // a reader of the SVG can turn x and y back into night and clock reading.
  svg.raw("<g class=\"plot\" " + attribute("data-first", dateText(civilFromDays(season.first))) + " data-x0=\"" +
          n(plotLeft) + "\" data-night-width=\"" + n(g.nightWidth) + "\" data-y0=\"" + n(plotTop) +
          "\" data-clock0=\"" + n(g.clock0) + "\" data-hour-height=\"" + n(hourHeight) + "\">\n");
  writeSky(svg, g, chart, palette);
  writeGrid(svg, g, palette);
  writeTwilightCurves(svg, g, chart, palette);
  writeObjects(svg, g, chart, objects, palette);
  // The hatching is drawn again over the object bands so moonlit nights show through them.
  writeShading(svg, g, chart.nights, "moon-up-over", "fill=\"url(#moon-hatch)\"",
               [](const ChartNight& each) -> const std::vector<ClockSpan>& { return each.moonUp; });
  // The frame comes after the shading and bands so that it lies on top of them.
  svg.rect(plotLeft, plotTop, g.right() - plotLeft, g.bottom() - plotTop,
           "fill=\"none\" " + attribute("stroke", palette.axis));
  svg.raw("</g>\n");
  writeClockChanges(svg, g, chart, palette, pageWidth);
  writeDateAxis(svg, g, palette);
  writeLegend(svg, legend, palette);
  if (!note.empty()) svg.text(plotLeft, noteY, note, "class=\"note\"");
  svg.raw("</svg>\n");
  return finishOutput(w);
}

}  // namespace quelmaris::night
