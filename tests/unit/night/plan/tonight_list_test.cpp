#include "night/plan/tonight_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "night/plan/object_names.h"
#include "night/program/command_line.h"
#include "night/zones/time_zone.h"

namespace quelmaris::night {
namespace {

// A night as the program resolves it from its arguments (zones by name).
ResolvedNight resolved(std::vector<std::string> words) {
  std::vector<std::string_view> args(words.begin(), words.end());
  CommandLineResult parsed = parseCommandLine(args, nullptr);
  EXPECT_TRUE(parsed.ok) << parsed.error;
  ResolvedNight night;
  night.request = parsed.request;
  TimeZoneResult zone = loadTimeZone(*parsed.request.zone);
  EXPECT_TRUE(zone.zone.has_value()) << zone.error;
  if (zone.zone) {
    night.zoneName = zone.zone->name;
    night.zone = *zone.zone;
  }
  night.date = *parsed.request.date;
  night.programVersion = "test";
  return night;
}

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<std::string> pittsburgh = {"--site", "40.4461,-79.9822,300", "--zone", "America/New_York",
                                             "--date", "2020-07-14"};

void expectSameNight(const ObjectNight& a, const ObjectNight& b) {
  EXPECT_EQ(a.state, b.state);
  EXPECT_EQ(a.rise, b.rise);
  EXPECT_EQ(a.transit, b.transit);
  EXPECT_EQ(a.set, b.set);
  EXPECT_EQ(a.riseAzimuth, b.riseAzimuth);
  EXPECT_EQ(a.transitAltitude, b.transitAltitude);
  EXPECT_EQ(a.setAzimuth, b.setAzimuth);
  ASSERT_EQ(a.windows.size(), b.windows.size());
  for (std::size_t w = 0; w < a.windows.size(); ++w) {
    EXPECT_EQ(a.windows[w].start, b.windows[w].start);
    EXPECT_EQ(a.windows[w].end, b.windows[w].end);
    EXPECT_EQ(a.windows[w].best, b.windows[w].best);
    EXPECT_EQ(a.windows[w].bestAirmass, b.windows[w].bestAirmass);
    EXPECT_EQ(a.windows[w].bestExtinction, b.windows[w].bestExtinction);
  }
}

// The listing's events and windows are those of --object NAME for the same
// object, to the bit: every tenth listed object, and the bodies, on nights
// with each kind of constraint (the Moon's distance root-found, the Moon
// down, an air mass, a polar summer's night of nautical darkness).
TEST(TonightList, EventsAndWindowsAreThoseOfTheObjectByName) {
  const std::vector<std::vector<std::string>> nights = {
      with(pittsburgh, {"--catalog", "all", "--k", "0.2", "--max-airmass", "2", "--moon-distance", "40"}),
      with(pittsburgh, {"--catalog", "messier", "--catalog", "planets", "--moon-down", "--min-window", "0.5"}),
      {"--site", "-33.87,151.21", "--zone", "Australia/Sydney", "--date", "2024-03-14", "--catalog", "planets",
       "--catalog", "stars", "--min-altitude", "20", "--min-window", "0"},
      {"--site", "64.1,-21.9", "--zone", "Atlantic/Reykjavik", "--date", "2024-08-20", "--catalog", "messier",
       "--catalog", "planets", "--dark", "nautical", "--min-window", "0.25"},
  };
  for (const std::vector<std::string>& words : nights) {
    ResolvedNight night = resolved(words);
    std::unique_ptr<TonightList> list = listTonight(night);
    const std::vector<TypedObject>& listed = list->resolved.request.objects;
    ASSERT_FALSE(listed.empty());
    std::size_t compared = 0;
    for (std::size_t i = 0; i < listed.size(); ++i) {
      if (i % 10 != 0 && !listed[i].body) continue;
      SCOPED_TRACE(listed[i].name);
      ResolvedNight single = night;
      single.request.listing = ListingRequest{};
      single.request.objects.clear();
      TypedObject byName;
      std::string error;
      ASSERT_TRUE(resolveObjectName(listed[i].name, byName, error)) << error;
      single.request.objects.push_back(byName);
      NightPlan plan = planNight(single);
      expectSameNight(list->plan.sky.objects[i], plan.sky.objects[0]);
      EXPECT_EQ(list->plan.sky.apparentRa[i], plan.sky.apparentRa[0]);
      ++compared;
    }
    EXPECT_GT(compared, 0u);
  }
}

// The objects left out before their nights are computed are exactly those
// without a window long enough: the listing against every candidate's
// night computed in full, on nights where the estimate's margins matter
// (a window limited by darkness, by the altitude, by the Moon's being up).
TEST(TonightList, HoldsExactlyTheCandidatesWithAWindowThatLong) {
  const std::vector<std::vector<std::string>> nights = {
      with(pittsburgh, {"--catalog", "all", "--max-airmass", "1.5", "--min-window", "2"}),
      with(pittsburgh, {"--catalog", "ngc", "--catalog", "stars", "--moon-down", "--min-altitude", "30"}),
      {"--site", "69.65,18.96", "--zone", "Europe/Oslo", "--date", "2025-01-10", "--catalog", "ic", "--catalog",
       "messier", "--min-window", "10", "--min-altitude", "10"},
      {"--site", "-45,170", "--zone", "Pacific/Auckland", "--date", "2031-06-01", "--catalog", "messier",
       "--catalog", "planets", "--min-window", "0"},
  };
  for (const std::vector<std::string>& words : nights) {
    ResolvedNight night = resolved(words);
    std::unique_ptr<TonightList> list = listTonight(night);
    // Every candidate by the night's own code, none left out.
    ResolvedNight full = night;
    full.request.listing = ListingRequest{};
    full.request.objects = catalogueObjects(night.request, static_cast<Instant>(list->plan.searchStart),
                                            static_cast<Instant>(list->plan.searchEnd));
    NightPlan plan = planNight(full);
    std::set<std::string> expected;
    const double least = night.request.listing.minWindowHours * 3600;
    for (std::size_t i = 0; i < full.request.objects.size(); ++i) {
      for (const Window& w : plan.sky.objects[i].windows) {
        if (w.end - w.start >= least) {
          expected.insert(full.request.objects[i].name);
          break;
        }
      }
    }
    std::set<std::string> found;
    for (const TypedObject& o : list->resolved.request.objects) found.insert(o.name);
    EXPECT_EQ(found, expected) << words[1];
    EXPECT_EQ(list->candidates, full.request.objects.size());
    EXPECT_FALSE(found.empty());
  }
}

// The catalogues, the filters, the two orders and --top.
TEST(TonightList, CataloguesFiltersOrdersAndTop) {
  auto listed = [](const std::vector<std::string>& more) {
    ResolvedNight night = resolved(with(pittsburgh, more));
    return listTonight(night);
  };
  // Messier objects alone: 108 (OpenNGC has no M 102, and its row of M 73
  // is of unknown type).
  std::unique_ptr<TonightList> messier = listed({"--catalog", "messier", "--min-window", "0"});
  EXPECT_EQ(messier->candidates, 108u);
  for (const TypedObject& o : messier->resolved.request.objects) EXPECT_EQ(o.name.rfind("M ", 0), 0u) << o.name;
  // messier and ngc together count M 31 (NGC 224) once: the NGC's 7902
  // objects and the four Messier objects outside it (M 24 and M 25 are IC
  // objects, M 40 and M 45 in neither).
  std::unique_ptr<TonightList> both = listed({"--catalog", "ngc", "--catalog", "messier", "--min-window", "0"});
  std::unique_ptr<TonightList> ngc = listed({"--catalog", "ngc", "--min-window", "0"});
  EXPECT_EQ(ngc->candidates, 7902u);
  EXPECT_EQ(both->candidates, 7906u);

  // The planets hold the Moon and Pluto, each a body of its own type.
  std::unique_ptr<TonightList> planets = listed({"--catalog", "planets", "--min-window", "0", "--dark", "civil"});
  EXPECT_EQ(planets->candidates, 9u);
  std::unique_ptr<TonightList> moon = listed({"--catalog", "planets", "--type", "moon", "--min-window", "0"});
  EXPECT_EQ(moon->candidates, 1u);

  // --type and --brighter-than: every listed object of that type and at
  // least that bright, and some left out for each.
  std::unique_ptr<TonightList> filtered =
      listed({"--catalog", "all", "--type", "globular cluster", "--type", "planetary nebula", "--brighter-than",
              "9.5", "--min-window", "0"});
  std::unique_ptr<TonightList> unfiltered = listed({"--catalog", "all", "--min-window", "0"});
  ASSERT_FALSE(filtered->listed.empty());
  EXPECT_LT(filtered->listed.size(), unfiltered->listed.size());
  std::set<std::string_view> types;
  for (std::size_t i = 0; i < filtered->listed.size(); ++i) {
    const TypedObject& o = filtered->resolved.request.objects[i];
    types.insert(listingType(o));
    ASSERT_TRUE(filtered->listed[i].magnitude.has_value()) << o.name;
    EXPECT_LE(*filtered->listed[i].magnitude, 9.5) << o.name;
  }
  EXPECT_EQ(types, (std::set<std::string_view>{"globular cluster", "planetary nebula"}));
  // Bodies by their magnitude of the night: Jupiter and Saturn (about -2.6
  // and 0.2), not Uranus, Neptune or Pluto.
  std::unique_ptr<TonightList> brightPlanets =
      listed({"--catalog", "planets", "--brighter-than", "1", "--min-window", "0"});
  std::set<std::string> names;
  for (const TypedObject& o : brightPlanets->resolved.request.objects) names.insert(o.name);
  EXPECT_TRUE(names.count("Jupiter") && names.count("Saturn"));
  EXPECT_FALSE(names.count("Uranus") || names.count("Neptune") || names.count("Pluto"));

  // Longest window first; by transit; --top the first N of the same order.
  std::unique_ptr<TonightList> byWindow = listed({"--catalog", "messier"});
  for (std::size_t i = 1; i < byWindow->listed.size(); ++i)
    EXPECT_GE(byWindow->listed[i - 1].hours, byWindow->listed[i].hours);
  for (const ListedObject& l : byWindow->listed) EXPECT_GE(l.hours, 1.0);
  EXPECT_LT(byWindow->listed.size(), messier->listed.size());
  std::unique_ptr<TonightList> byTransit = listed({"--catalog", "messier", "--sort", "transit"});
  ASSERT_EQ(byTransit->listed.size(), byWindow->listed.size());
  for (std::size_t i = 1; i < byTransit->listed.size(); ++i)
    EXPECT_LE(*byTransit->plan.sky.objects[i - 1].transit, *byTransit->plan.sky.objects[i].transit);
  std::unique_ptr<TonightList> top = listed({"--catalog", "messier", "--top", "7"});
  ASSERT_EQ(top->listed.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i)
    EXPECT_EQ(top->resolved.request.objects[i].name, byWindow->resolved.request.objects[i].name);
  // The chart's night: the first objects with the same nights.
  std::unique_ptr<TonightList> first = firstListed(*byWindow, 3);
  ASSERT_EQ(first->plan.sky.objects.size(), 3u);
  EXPECT_EQ(first->plan.resolved, &first->resolved);
  for (std::size_t i = 0; i < 3; ++i) expectSameNight(first->plan.sky.objects[i], byWindow->plan.sky.objects[i]);
}

// Pluto's series ends in 2099: on a night of 2100 the planets are listed
// without it rather than refused.
TEST(TonightList, PlutoLeftOutBeyondItsSeries) {
  ResolvedNight night = resolved({"--site", "40,-75", "--zone", "UTC", "--date", "2100-06-01", "--catalog", "planets",
                                  "--min-window", "0"});
  std::unique_ptr<TonightList> list = listTonight(night);
  EXPECT_EQ(list->candidates, 8u);
  for (const TypedObject& o : list->resolved.request.objects) EXPECT_NE(o.name, "Pluto");
}

}  // namespace
}  // namespace quelmaris::night
