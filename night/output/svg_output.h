// The night as a chart: one standalone SVG (no script, no font or file
// fetched, generic font families) of the night from an hour before sunset
// to an hour after sunrise (12:00 to 12:00 when the Sun does not set or
// rise). Local time runs across on the bottom axis, UTC and local sidereal
// time on the top; altitude up the left, its air mass (Young) on the right.
// The twilights are shaded bands between the Sun's events; the Moon's
// altitude is dashed; each object is a line through its altitudes (sampled
// every five minutes and at every row of the JSON), its transit marked and
// its windows drawn thicker; the constraints are horizontal lines. Each
// object's line has dashes and marks of its own, drawn the same in the
// legend, so that lines are told apart without their colours (in the night
// palette, all red): any two of twenty objects differ in one or the other.
//
// The labels in the plot (the constraints', the clock change's, the Moon's
// and each object's by its line) never overlap: each is laid where its
// estimated box meets no other, or left out (the Moon and the objects are
// in the legend). No halo is painted around a label; the plot's lines are
// clipped out of the labels' boxes instead.
//
// The lines always come from the modern model, whatever --model says (the
// calculator's numbers differ from it by far less than a pixel).
//
// The plot's group carries its mapping for a reader of the file: data-t0
// and data-t1 (UTC seconds at its left and right edges), data-x0, data-x1,
// data-y0 (0 degrees) and data-y90 (90 degrees) in the SVG's units; x and y
// are linear in time and altitude between them.
#pragma once

#include <string>
#include <string_view>

#include "night/output/chart_style.h"
#include "night/output/output_writer.h"
#include "night/plan/night_plan.h"

namespace quelmaris::night {

// false when the sink failed.
bool writeNightSvg(const NightPlan& plan, ChartPalette palette, OutputWriter& writer);

}  // namespace quelmaris::night
