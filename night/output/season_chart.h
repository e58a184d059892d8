// A season as one chart (SVG): the evening dates across, the local clock
// down from evening to morning, the twilights' dusk and dawn as curves
// with the darkness between them shaded, the Moon's hours up in the dark,
// and each object's windows as a band of its colour and pattern.
#pragma once

#include "night/output/output_writer.h"
#include "night/output/svg_output.h"
#include "night/plan/season.h"

namespace quelmaris::night {

// false when the sink failed. night's date is moved through the season.
bool writeSeasonSvg(ResolvedNight& night, ChartPalette palette, OutputWriter& writer);

}  // namespace quelmaris::night
