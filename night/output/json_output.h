// The night as JSON, for scripts: every key always present, in one fixed
// order; a value that does not exist is null.
#pragma once

#include "night/output/output_writer.h"
#include "night/plan/night_plan.h"

namespace quelmaris::night {

// The whole document, ending in a line break; false when the sink failed.
bool writeNightJson(const NightPlan& plan, OutputWriter& writer);

}  // namespace quelmaris::night
