// What is up tonight: every object of the catalogues --catalog names that
// passes the filters (type, magnitude) and has a window of at least the
// least length tonight, ordered by its longest window's length (longest
// first) or by its transit, the first `top` kept.
//
// The listed objects' events and windows are those --object NAME gives for
// the same object: each is computed by the night's own code (addObjects)
// on the night's shared part, computed once. The objects that certainly
// have no window long enough (mayHaveWindow) are left out before their
// events are computed.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "night/plan/night_plan.h"

namespace quelmaris::night {

// "messier", "ngc", "ic", "stars", "planets".
const char* catalogueName(Catalogue catalogue);
// The catalogue a name typed means (in any case); "all" is none of these.
std::optional<Catalogue> findCatalogue(std::string_view typed);

// The types the listing knows, as the records say them: the deep sky's
// ("galaxy", "open cluster", ...), then "planet" (Mercury to Pluto) and
// "moon". A named star's type is "star", as the deep sky's stars are.
const std::vector<std::string_view>& listingTypes();
// The listing's type of an object: a deep-sky object's, "star", "planet"
// or "moon"; "" for a place typed.
std::string_view listingType(const TypedObject& object);

// The candidates: every object of the catalogues asked for (an object in
// two of them once), in the order planets, stars, deep sky (the table's
// order), with the type asked for; and, for a fixed object, the magnitude
// asked for (a body's is known only once its night is computed); then the
// elements files' bodies that were screened in (request.listedElements).
// Pluto is left out of a night [from, to] its series does not cover.
std::vector<TypedObject> catalogueObjects(const NightRequest& request, Instant from, Instant to);

struct ListedObject {
  std::size_t window = 0;  // the longest window's index in its windows
  double hours = 0;        // its length
  std::optional<double> magnitude;  // the catalogue's, or a body's at the middle of the night
};

// The listing: a night whose objects are the listed ones, in the listing's
// order (plan.resolved points at resolved, request.objects the listed
// objects), and for each its longest window.
struct TonightList {
  ResolvedNight resolved;
  NightPlan plan;
  std::vector<ListedObject> listed;
  std::size_t candidates = 0;  // the catalogues' objects that passed the filters of type and magnitude
  std::size_t withWindow = 0;  // of those, the objects with a window long enough (before --top)
};

// The listing for a night whose request carries --catalog (and no
// objects); held by a pointer, for the plan points at its resolved night.
std::unique_ptr<TonightList> listTonight(const ResolvedNight& night);

// The list's first `count` objects as a night of their own, for the chart:
// the same events and windows.
std::unique_ptr<TonightList> firstListed(const TonightList& list, std::size_t count);

}  // namespace quelmaris::night
