// A season: every night from one evening date to another, each planned
// exactly as a one-night run plans it, and per object the nights with a
// window of the asked length, their months and the best of them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "night/plan/night_plan.h"

namespace quelmaris::night {

// The evening dates of the season, both included, as days since
// 1970-01-01; `from` the season's own or the night's date (--nights).
struct SeasonSpan {
  std::int64_t first = 0, last = 0;
};
SeasonSpan seasonSpan(const ResolvedNight& resolved);

// What a season adds to an object's night: its windows' total and longest
// length, the longest stretch of a window with the Moon below its horizon,
// and the Moon's distance at each window's best time.
struct SeasonObject {
  double windowHours = 0, longestHours = 0, moonDownHours = 0;
  std::vector<double> moonDistance;  // degrees, one per window
};

struct SeasonNight {
  NightPlan plan;             // as the one-night run of its date plans it
  // The Moon up (its upper limb above -34') in the darkness: where, and
  // how long in all.
  Intervals moonUpInDark;
  double moonDarkHours = 0;
  std::vector<SeasonObject> objects;
};

// The night of `day` (days since 1970-01-01) planned, with night's date set
// to it; none when the zone's calendar skips that date.
std::optional<SeasonNight> planSeasonNight(ResolvedNight& night, std::int64_t day);

// Every night of the season in order, planned and handed to `each`; false
// as soon as `each` is (its output failed). Dates the zone skips are left
// out.
bool runSeason(ResolvedNight& night, void* context, bool (*each)(void* context, const SeasonNight& night));

// An object's season so far: the nights with a window of at least the
// asked length, the months they fall in and the best of them (the
// earliest on a tie at the printed precision).
struct SeasonSummary {
  std::optional<CivilDate> first, last;
  int nights = 0;
  std::vector<int> months;  // year * 12 + month - 1, ascending, each once
  std::optional<CivilDate> best;
  double bestHours = 0, bestMoonDownHours = 0;
  std::optional<double> bestAirmass;  // the lowest at a counted window's best time
};

// Each object's summary (one per object of the request) with one more night.
void countSeasonNight(std::vector<SeasonSummary>& summary, const SeasonNight& night);

// The text of a best-night choice as --best takes it.
const char* bestNightName(BestNight best);

}  // namespace quelmaris::night
