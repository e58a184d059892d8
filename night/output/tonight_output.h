// What is up tonight as text and as CSV (its JSON is the night's JSON with
// the listing: json_output.h; its chart the night's chart of its first
// objects: svg_output.h).
//
// Text, in 80 columns: the night's header and the Sun's and Moon's lines,
// a line saying what was listed, then one line per object: its name, type,
// magnitude, its longest window's start and end, the best moment in it, the
// air mass there and the window's length in hours. CSV: one line per
// object with the same and its rising, transit and setting.
#pragma once

#include "night/output/output_writer.h"
#include "night/plan/tonight_list.h"

namespace quelmaris::night {

// false when the sink failed.
bool writeTonightText(const TonightList& list, OutputWriter& writer);
bool writeTonightCsv(const TonightList& list, OutputWriter& writer);

}  // namespace quelmaris::night
