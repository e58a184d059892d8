#include "night/plan/tonight_list.h"

#include <algorithm>

#include "night/catalogues/deep_sky.h"
#include "night/catalogues/named_stars.h"
#include "night/numbers/nearest_names.h"
#include "night/plan/object_names.h"
#include "night/sky/delta_t.h"

namespace quelmaris::night {
namespace {

bool asked(const ListingRequest& listing, Catalogue catalogue) {
  return std::find(listing.catalogues.begin(), listing.catalogues.end(), catalogue) != listing.catalogues.end();
}

bool typeAsked(const ListingRequest& listing, std::string_view type) {
  if (listing.types.empty()) return true;
  return std::find(listing.types.begin(), listing.types.end(), type) != listing.types.end();
}

bool bright(const ListingRequest& listing, std::optional<double> magnitude) {
  return !listing.brighterThan || (magnitude && *magnitude <= *listing.brighterThan);
}

// A sortable name: "M 31" before "M 110", "NGC 224" before "NGC 1976".
bool nameBefore(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool da = a[i] >= '0' && a[i] <= '9', db = b[j] >= '0' && b[j] <= '9';
    if (da && db) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && a[ei] >= '0' && a[ei] <= '9') ++ei;
      while (ej < b.size() && b[ej] >= '0' && b[ej] <= '9') ++ej;
      std::string_view na(a.data() + i, ei - i), nb(b.data() + j, ej - j);
      while (na.size() > 1 && na[0] == '0') na.remove_prefix(1);
      while (nb.size() > 1 && nb[0] == '0') nb.remove_prefix(1);
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      i = ei;
      j = ej;
      continue;
    }
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  return a.size() - i < b.size() - j;
}

}  // namespace

const char* catalogueName(Catalogue catalogue) {
  switch (catalogue) {
    case Catalogue::messier: return "messier";
    case Catalogue::ngc: return "ngc";
    case Catalogue::ic: return "ic";
    case Catalogue::stars: return "stars";
    case Catalogue::planets: return "planets";
    case Catalogue::elements: return "elements";
  }
  return "";
}

std::optional<Catalogue> findCatalogue(std::string_view typed) {
  const std::string folded = foldedName(typed);
  for (Catalogue c : {Catalogue::messier, Catalogue::ngc, Catalogue::ic, Catalogue::stars, Catalogue::planets,
                      Catalogue::elements})
    if (folded == catalogueName(c)) return c;
  return std::nullopt;
}

const std::vector<std::string_view>& listingTypes() {
  static const std::vector<std::string_view> types = [] {
    std::vector<std::string_view> built = deepSkyTypes();
    built.push_back("planet");
    built.push_back("moon");
    built.push_back("comet");
    built.push_back("minor planet");
    return built;
  }();
  return types;
}

std::string_view listingType(const TypedObject& object) {
  switch (object.kind) {
    case ObjectKind::deepSky: return object.deepSky->type;
    case ObjectKind::star: return "star";
    case ObjectKind::body: return object.body == SolarBody::moon ? "moon" : "planet";
    case ObjectKind::smallBody:
      return object.elements && object.elements->kind == SmallBodyKind::comet ? "comet" : "minor planet";
    case ObjectKind::place: break;
  }
  return "";
}

namespace {

// A catalogue's object before it is made a typed object: a body, a named
// star or a deep-sky object.
struct Candidate {
  std::optional<SolarBody> body;
  const NamedStar* star = nullptr;
  const DeepSkyObject* deepSky = nullptr;
  std::shared_ptr<const SmallBodyElements> elements;

  bool moving() const { return body || elements; }
  TypedObject typed() const {
    if (elements) return smallBodyObject(elements);
    return body ? bodyObject(*body) : star != nullptr ? starObject(*star) : deepSkyObject(*deepSky);
  }
  std::string name() const {
    if (elements) return smallBodyName(*elements);
    return body ? std::string(bodyName(*body)) : star != nullptr ? std::string(star->name) : deepSkyName(*deepSky);
  }
  // The object as the night computes it (nightStar of typed()), without its
  // typed fields.
  Star nightPlace(const NightPlan& plan) const {
    if (body) return Star{bodyName(*body), 0, 0, body, std::nullopt};
    if (elements) return Star{smallBodyName(*elements), 0, 0, std::nullopt, smallBodyOf(*elements)};
    TypedObject place;
    place.ra.value = star != nullptr ? star->ra : deepSky->ra;
    place.dec.value = star != nullptr ? star->dec : deepSky->dec;
    if (star != nullptr) {
      place.pmRa = star->pmRa;
      place.pmDec = star->pmDec;
    }
    return nightStar(plan, place);
  }
  std::optional<double> magnitude() const {
    if (star != nullptr) return star->magnitude;
    if (deepSky != nullptr) return deepSky->magnitude;
    return std::nullopt;
  }
};

std::vector<Candidate> candidatesOf(const ListingRequest& listing, Instant from, Instant to,
                                    const std::vector<std::shared_ptr<const SmallBodyElements>>& elements) {
  std::vector<Candidate> found;
  if (asked(listing, Catalogue::planets)) {
    for (SolarBody body : solarBodies) {
      if (!bodyCovers(body, centuriesTtFromJ2000(from)) || !bodyCovers(body, centuriesTtFromJ2000(to))) continue;
      if (typeAsked(listing, body == SolarBody::moon ? "moon" : "planet")) found.push_back({body, nullptr, nullptr, nullptr});
    }
  }
  if (asked(listing, Catalogue::stars) && typeAsked(listing, "star")) {
    for (const NamedStar& star : namedStars())
      if (bright(listing, star.magnitude)) found.push_back({std::nullopt, &star, nullptr, nullptr});
  }
  const bool messier = asked(listing, Catalogue::messier), ngc = asked(listing, Catalogue::ngc),
             ic = asked(listing, Catalogue::ic);
  if (messier || ngc || ic) {
    const std::vector<DeepSkyObject>& table = deepSkyObjects();
    found.reserve(found.size() + table.size());
    for (const DeepSkyObject& o : table) {
      const bool in = (messier && o.messier != 0) || (ngc && o.designation.substr(0, 4) == "NGC ") ||
                      (ic && o.designation.substr(0, 3) == "IC ");
      if (in && typeAsked(listing, o.type) && bright(listing, o.magnitude)) found.push_back({std::nullopt, nullptr, &o, nullptr});
    }
  }
  // The elements files' bodies were screened as they were read
  // (elements_files.h).
  if (asked(listing, Catalogue::elements))
    for (const auto& e : elements) found.push_back({std::nullopt, nullptr, nullptr, e});
  return found;
}

}  // namespace

std::vector<TypedObject> catalogueObjects(const NightRequest& request, Instant from, Instant to) {
  std::vector<TypedObject> objects;
  for (const Candidate& c : candidatesOf(request.listing, from, to, request.listedElements)) objects.push_back(c.typed());
  return objects;
}

std::unique_ptr<TonightList> listTonight(const ResolvedNight& night) {
  const ListingRequest& listing = night.request.listing;
  // The night's shared part, once: the Sun, the Moon, darkness, the clock.
  ResolvedNight shared = night;
  shared.request.objects.clear();
  NightPlan base = planNight(shared);

  std::vector<Candidate> candidates =
      candidatesOf(listing, static_cast<Instant>(base.searchStart), static_cast<Instant>(base.searchEnd),
                   night.request.listedElements);
  // Only the objects that may have a window long enough are computed.
  const double least = listing.minWindowHours * 3600;
  std::vector<Candidate> kept;
  std::vector<Star> stars;
  std::vector<std::optional<MovingPlaces>> places;
  kept.reserve(candidates.size());
  stars.reserve(candidates.size());
  places.reserve(candidates.size());
  // The candidates that pass the magnitude asked for: a moving body's is
  // known only at the middle of the night.
  std::size_t brightEnough = candidates.size();
  for (const Candidate& c : candidates) {
    Star star = c.nightPlace(base);
    // A body too faint at the middle of the night is left out before its
    // events are computed, and is no candidate: its listed magnitude is the
    // same one.
    std::optional<MovingPlaces> moving;
    if (c.moving()) {
      moving = movingPlaces(base.sky, star);
      if (!bright(listing, moving->physics.magnitude)) {
        --brightEnough;
        continue;
      }
    }
    if (!mayHaveWindow(base.sky, star, least)) continue;
    stars.push_back(std::move(star));
    places.push_back(moving);
    kept.push_back(c);
  }
  addObjects(base.sky, stars, std::move(places));

  std::vector<std::size_t> order;
  std::vector<ListedObject> entries(kept.size());
  std::vector<std::string> names(kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const ObjectNight& o = base.sky.objects[i];
    ListedObject& entry = entries[i];
    entry.magnitude = kept[i].moving() ? (o.physics ? o.physics->magnitude : std::nullopt) : kept[i].magnitude();
    // A body's magnitude is known once its night is.
    if (kept[i].moving() && !bright(listing, entry.magnitude)) continue;
    double longest = -1;
    for (std::size_t w = 0; w < o.windows.size(); ++w) {
      const double length = o.windows[w].end - o.windows[w].start;
      if (length > longest) {
        longest = length;
        entry.window = w;
      }
    }
    if (longest < 0 || longest < least) continue;
    entry.hours = longest / 3600;
    names[i] = kept[i].name();
    order.push_back(i);
  }
  auto byName = [&](std::size_t a, std::size_t b) { return nameBefore(names[a], names[b]); };
  if (listing.order == ListingOrder::transit) {
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      const std::optional<Instant>& ta = base.sky.objects[a].transit;
      const std::optional<Instant>& tb = base.sky.objects[b].transit;
      if (ta.has_value() != tb.has_value()) return ta.has_value();
      if (ta && *ta != *tb) return *ta < *tb;
      return byName(a, b);
    });
  } else {
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      const Window& wa = base.sky.objects[a].windows[entries[a].window];
      const Window& wb = base.sky.objects[b].windows[entries[b].window];
      const double la = wa.end - wa.start, lb = wb.end - wb.start;
      if (la != lb) return la > lb;
      // Of windows as long, the brighter object first; one of unknown
      // magnitude last.
      const std::optional<double>& ma = entries[a].magnitude;
      const std::optional<double>& mb = entries[b].magnitude;
      if (ma.has_value() != mb.has_value()) return ma.has_value();
      if (ma && *ma != *mb) return *ma < *mb;
      return byName(a, b);
    });
  }
  const std::size_t withWindow = order.size();
  if (listing.top && order.size() > *listing.top) order.resize(*listing.top);

  auto list = std::make_unique<TonightList>();
  list->resolved = shared;
  list->resolved.request.objects.reserve(order.size());
  list->listed.reserve(order.size());
  for (std::size_t i : order) {
    list->resolved.request.objects.push_back(kept[i].typed());
    list->listed.push_back(entries[i]);
  }
  list->plan = std::move(base);
  list->plan.sky = selectObjects(std::move(list->plan.sky), order);
  list->plan.resolved = &list->resolved;
  list->candidates = brightEnough;
  list->withWindow = withWindow;
  return list;
}

std::unique_ptr<TonightList> firstListed(const TonightList& list, std::size_t count) {
  count = std::min(count, list.listed.size());
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < count; ++i) order.push_back(i);
  auto first = std::make_unique<TonightList>();
  first->resolved = list.resolved;
  first->resolved.request.objects.resize(count);
  first->listed.assign(list.listed.begin(), list.listed.begin() + static_cast<std::ptrdiff_t>(count));
  first->plan = list.plan;
  first->plan.sky = selectObjects(std::move(first->plan.sky), order);
  first->plan.resolved = &first->resolved;
  first->candidates = list.candidates;
  first->withWindow = list.withWindow;
  return first;
}

}  // namespace quelmaris::night
