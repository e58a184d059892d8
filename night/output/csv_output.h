// The night's rows as CSV (RFC 4180): a header row, then one line for each
// row and object, the row's times repeated; the numbers are the JSON's,
// with a dot; a value that does not exist is an empty field.
#pragma once

#include <string>
#include <string_view>

#include "night/output/output_writer.h"
#include "night/plan/night_plan.h"

namespace quelmaris::night {

// false when the sink failed.
bool writeNightCsv(const NightPlan& plan, OutputWriter& writer);

// A field quoted where it holds a comma, a quote, a line break or blanks at
// either end; quotes inside doubled.
std::string csvField(std::string_view text);

}  // namespace quelmaris::night
