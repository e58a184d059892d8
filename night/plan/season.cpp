#include "night/plan/season.h"

#include <algorithm>
#include <cmath>

namespace quelmaris::night {
namespace {

constexpr double hour = 3600;

// A value as its printed decimals hold it, for ties: the hours as the
// summary prints them (longest_window_hours, moon_down_hours).
long long printedUnits(double value, int decimals) {
  double scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  return static_cast<long long>(std::floor(value * scale + 0.5));
}

bool better(BestNight best, const SeasonSummary& sofar, double hours, double moonDown, double airmass) {
  switch (best) {
    case BestNight::window:
      return printedUnits(hours, fractionDecimals) > printedUnits(sofar.bestHours, fractionDecimals);
    case BestNight::moonDown:
      return printedUnits(moonDown, fractionDecimals) > printedUnits(sofar.bestMoonDownHours, fractionDecimals);
    case BestNight::airmass:
      return printedUnits(airmass, airmassDecimals) < printedUnits(*sofar.bestAirmass, airmassDecimals);
  }
  return false;
}

}  // namespace

SeasonSpan seasonSpan(const ResolvedNight& resolved) {
  const SeasonRequest& season = *resolved.request.season;
  if (season.from) return {daysFromCivil(*season.from), daysFromCivil(*season.to)};
  const std::int64_t first = daysFromCivil(resolved.date);
  return {first, first + season.nights.value_or(1) - 1};
}

std::optional<SeasonNight> planSeasonNight(ResolvedNight& night, std::int64_t day) {
  if (!zoneShowsDay(night.zone, day)) return std::nullopt;
  night.date = civilFromDays(day);
  night.request.stepSeconds = secondsPerDay;  // a season has no rows
  SeasonNight season;
  season.plan = planNight(night);
  const NightSky& sky = season.plan.sky;
  // The darkness less its part with the Moon below.
  double moonDownInDark = 0;
  for (const Interval& i : intersect(sky.dark, sky.moonBelow)) moonDownInDark += i.end - i.start;
  season.moonDarkHours = std::max(0.0, sky.darknessHours - moonDownInDark / hour);
  season.moonUpInDark = subtract(sky.dark, sky.moonBelow);
  season.objects.resize(sky.objects.size());
  for (std::size_t j = 0; j < sky.objects.size(); ++j) {
    SeasonObject& o = season.objects[j];
    for (const Window& window : sky.objects[j].windows) {
      const double length = window.end - window.start;
      o.windowHours += length / hour;
      o.longestHours = std::max(o.longestHours, length / hour);
      for (const Interval& i : intersect({{window.start, window.end}}, sky.moonBelow))
        o.moonDownHours = std::max(o.moonDownHours, (i.end - i.start) / hour);
      o.moonDistance.push_back(sampleSky(sky, window.best, j, 1).objects[0].moonDistance);
    }
  }
  return season;
}

void countSeasonNight(std::vector<SeasonSummary>& summary, const SeasonNight& night) {
  const NightRequest& request = night.plan.resolved->request;
  const double least = request.listing.minWindowHours * hour;
  const BestNight best = request.season->best;
  const CivilDate date = night.plan.resolved->date;
  const NightSky& sky = night.plan.sky;
  summary.resize(sky.objects.size());
  for (std::size_t j = 0; j < sky.objects.size(); ++j) {
    // The night counts with one window of the length asked; its best air
    // mass among those windows.
    std::optional<double> airmass;
    for (const Window& window : sky.objects[j].windows)
      if (window.end - window.start >= least)
        airmass = std::min(airmass.value_or(window.bestAirmass), window.bestAirmass);
    if (!airmass) continue;
    SeasonSummary& s = summary[j];
    const SeasonObject& o = night.objects[j];
    if (!s.first) s.first = date;
    s.last = date;
    ++s.nights;
    const int month = date.year * 12 + date.month - 1;
    if (s.months.empty() || s.months.back() != month) s.months.push_back(month);
    if (!s.best || better(best, s, o.longestHours, o.moonDownHours, *airmass)) {
      s.best = date;
      s.bestHours = o.longestHours;
      s.bestMoonDownHours = o.moonDownHours;
      s.bestAirmass = airmass;
    }
  }
}

bool runSeason(ResolvedNight& night, void* context, bool (*each)(void* context, const SeasonNight& night)) {
  const SeasonSpan span = seasonSpan(night);
  for (std::int64_t day = span.first; day <= span.last; ++day) {
    std::optional<SeasonNight> planned = planSeasonNight(night, day);
    if (planned && !each(context, *planned)) return false;
  }
  return true;
}

const char* bestNightName(BestNight best) {
  switch (best) {
    case BestNight::airmass: return "airmass";
    case BestNight::moonDown: return "moon";
    case BestNight::window: break;
  }
  return "window";
}

}  // namespace quelmaris::night
