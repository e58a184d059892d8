// The night as JSON, for scripts: every key always present, in one fixed
// order; a value that does not exist is null.
#pragma once

#include "night/output/output_writer.h"
#include "night/plan/night_plan.h"
#include "night/plan/tonight_list.h"

namespace quelmaris::night {

// The whole document, ending in a line break; false when the sink failed.
// With a listing of what is up tonight (plan is then list->plan): its
// objects, no rows, and its "listing" (null for any other night).
bool writeNightJson(const NightPlan& plan, OutputWriter& writer, const TonightList* list = nullptr);

}  // namespace quelmaris::night
