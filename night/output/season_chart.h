// A season as one chart (SVG): the evening dates across, the local clock
// down from evening to morning, the twilights' dusk and dawn as curves
// with the darkness between them shaded, the Moon's hours up in the dark,
// and each object's windows as a band of its colour and pattern.
//
// Each night is a column of whole pixels (one pixel from a season of 361
// nights on, up to twelve for a short one), the nights in order of their
// evening dates, a date the zone skips left blank. The clock runs down
// from the whole hour before the earliest sunset (or whatever else is
// drawn) to the whole hour after the latest sunrise; a point of the chart
// is where the clock reads it, so that the curves step where the clock
// changes, and are drawn apart there. Shading and bands are one rectangle
// per night and span (the darkness, the Moon up in it, each window), the
// twilights outside the darkness shaded as in the night's chart. The first
// ten objects are drawn; the legend says how many more there are.
//
// The plot's group carries its mapping for a reader of the file:
// data-first (the first evening date), data-x0 (x of that night's column's
// left edge), data-night-width (a column's width), data-y0 (y of the top
// edge), data-clock0 (the clock's reading there, seconds after 00:00 of
// the evening's date) and data-hour-height; a night d days after the first
// is the column from x0 + d * night-width, and a reading of c seconds after
// 00:00 of its evening's date is at y0 + (c - clock0) * hour-height / 3600.
#pragma once

#include "night/output/chart_style.h"
#include "night/output/output_writer.h"
#include "night/plan/season.h"

namespace quelmaris::night {

// false when the sink failed. night's date is moved through the season.
bool writeSeasonSvg(ResolvedNight& night, ChartPalette palette, OutputWriter& writer);

}  // namespace quelmaris::night
