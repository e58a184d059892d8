// The night as JSON, for scripts: every key always present, in one fixed
// order; a value that does not exist is null.
#pragma once

#include "night/output/json_writer.h"
#include "night/output/output_writer.h"
#include "night/plan/night_plan.h"
#include "night/plan/tonight_list.h"

namespace quelmaris::night {

// The whole document, ending in a line break; false when the sink failed.
// With a listing of what is up tonight (plan is then list->plan): its
// objects, no rows, and its "listing" (null for any other night).
bool writeNightJson(const NightPlan& plan, OutputWriter& writer, const TonightList* list = nullptr);

// Pieces the season's JSON shares with the night's: an instant as its
// local reading ("null" for none); the document's opening up to the zone
// (version, site, zone); a night's clock change (or null); a window's
// members (start, end, best, best_airmass, best_extinction).
std::string instantJson(const NightPlan& plan, std::optional<Instant> t);
void writeJsonSite(OutputWriter& writer, const ResolvedNight& resolved);
void writeClockChange(OutputWriter& writer, const NightPlan& plan);
void writeWindowMembers(Members& members, const NightPlan& plan, const Window& window);

}  // namespace quelmaris::night
