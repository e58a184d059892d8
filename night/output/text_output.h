// The night as text for a person at a terminal, in 80 columns, top to
// bottom: the header (site, zone, date), the Sun and the Moon, one block
// per object (its rising, transit, setting and windows), then the table of
// rows, objects side by side while they fit and in further tables when
// they do not.
#pragma once

#include "night/output/output_writer.h"
#include "night/plan/night_plan.h"

namespace quelmaris::night {

inline constexpr int textColumns = 80;

// false when the sink failed.
bool writeNightText(const NightPlan& plan, OutputWriter& writer);

// The text's first lines: the header (site, zone, date) and the Sun's and
// Moon's lines, each block followed by a blank line.
void writeTextHeader(const NightPlan& plan, OutputWriter& writer);

// The number of characters (code points) of UTF-8 text.
std::size_t textWidth(std::string_view text);
// text padded with spaces to `width` characters, on the left or the right.
std::string padLeft(std::string text, std::size_t width);
std::string padRight(std::string text, std::size_t width);
// A name in at most `width` characters: cut names end in "..." so that two
// sharing a long beginning do not read the same.
std::string shortName(std::string_view name, std::size_t width);

}  // namespace quelmaris::night
