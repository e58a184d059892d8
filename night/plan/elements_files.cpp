#include "night/plan/elements_files.h"

#include <algorithm>

#include "night/numbers/double_math.h"
#include "night/numbers/nearest_names.h"
#include "night/plan/object_names.h"
#include "night/sky/delta_t.h"
#include "night/sky/sun_position.h"

namespace quelmaris::night {
namespace {

constexpr double screeningMargin = 0.5;  // magnitudes
constexpr std::size_t mostShared = 5;    // names given for a name that means several bodies

std::string_view smallBodyType(const SmallBodyElements& e) {
  return e.kind == SmallBodyKind::comet ? "comet" : "minor planet";
}

// Whether a body may be as bright as the listing asks at the screening
// instant.
// Whether a body is too faint for the listing wherever it is in its orbit
// (or has no magnitude): its H, G and q tell, with no place computed.
bool faintByOrbit(const ElementsReading& reading, const SmallBodyElements& e) {
  if (!e.H) return true;
  const std::optional<double> least = leastSmallBodyMagnitude(smallBodyOf(e), reading.earthSunDistance);
  return least && *least > *reading.brighterThan + screeningMargin;
}

bool mayBeBright(const ElementsReading& reading, const SmallBodyElements& e) {
  if (!reading.brighterThan) return true;
  // Most of a file's minor planets are too faint wherever they are in
  // their orbits: left out before their places are computed.
  if (faintByOrbit(reading, e)) return false;
  const SmallBody body = smallBodyOf(e);
  const double limit = *reading.brighterThan + screeningMargin;
  const Vec3 heliocentric = heliocentricSmallBody(body, reading.screenT);
  const Vec3 geocentric = heliocentric - reading.earth;
  const double r = norm(heliocentric), delta = norm(geocentric);
  if (!(r > 0) || !(delta > 0)) return false;
  const double phase = angleBetween(heliocentric, geocentric) / degree;
  const std::optional<double> magnitude = smallBodyMagnitude(body, r, delta, phase);
  return magnitude && *magnitude <= limit;
}

// The edit distance of two folded names over the longer's length, as
// nearestNames ranks names.
double nameScore(std::string_view folded, std::string_view other) {
  return static_cast<double>(editDistance(folded, other)) /
         static_cast<double>(std::max<std::size_t>({folded.size(), other.size(), 1}));
}

// Keeps the three nearest bodies of the files to a name no body matched,
// by the nearest of the forms a body is named by (its designation, its
// name, both), each given by its whole name.
void noteNearest(std::vector<ElementsReading::Near>& nearest, std::string_view folded, const SmallBodyElements& e) {
  double score = nameScore(folded, foldedSmallBodyName(e.designation));
  if (!e.name.empty()) {
    score = std::min(score, nameScore(folded, foldedSmallBodyName(e.name)));
    score = std::min(score, nameScore(folded, foldedSmallBodyName(smallBodyName(e))));
  }
  if (nearest.size() == 3 && score >= nearest.back().score) return;
  const std::string name = smallBodyName(e);
  for (const ElementsReading::Near& n : nearest)
    if (n.name == name) return;
  auto at = std::upper_bound(nearest.begin(), nearest.end(), score,
                             [](double s, const ElementsReading::Near& n) { return s < n.score; });
  nearest.insert(at, {name, score});
  if (nearest.size() > 3) nearest.pop_back();
}

}  // namespace

ElementsReading startElementsReading(const NightRequest& request, double screenAt) {
  ElementsReading reading;
  for (const NightRequest::PendingName& pending : request.pendingNames)
    reading.wanted.push_back(foldedSmallBodyName(request.objects[pending.object].name));
  reading.matches.resize(reading.wanted.size());
  reading.nearest.resize(reading.wanted.size());
  const std::vector<Catalogue>& catalogues = request.listing.catalogues;
  reading.listing = std::find(catalogues.begin(), catalogues.end(), Catalogue::elements) != catalogues.end();
  reading.brighterThan = request.listing.brighterThan;
  reading.types = request.listing.types;
  reading.screenT = centuriesTtFromJ2000(screenAt);
  reading.earth = earthHeliocentric(reading.screenT).position;
  reading.earthSunDistance = norm(reading.earth);
  return reading;
}

void startElementsFile(ElementsReading& reading) { reading.file = ElementsFileState{}; }

bool takeElementsLine(ElementsReading& reading, std::string_view fileName, std::size_t lineNumber,
                      std::string_view line, std::string& error) {
  if (elementsHeaderLine(reading.file, line)) return true;
  // Listing bright bodies alone, no name asked: a minor planet's line is
  // first read for its orbit and magnitude only (still checked whole), and
  // its names written out only when the orbit leaves it bright enough.
  const bool screenFirst = reading.listing && reading.brighterThan && reading.wanted.empty() && !reading.nearestPass;
  SmallBodyElements e;
  std::string reason;
  switch (readElementsLine(line, e, reason, screenFirst ? ElementsDetail::orbit : ElementsDetail::whole)) {
    case ElementsLine::skip: return true;
    case ElementsLine::malformed:
      error = std::string(fileName) + ":" + std::to_string(lineNumber) + ": " + reason;
      return false;
    case ElementsLine::comet: break;
    case ElementsLine::minorPlanet:
      if (screenFirst) {
        if (faintByOrbit(reading, e)) return true;
        completeElementsLine(line, e);
      }
      break;
  }
  if (reading.nearestPass) {
    for (std::size_t i = 0; i < reading.wanted.size(); ++i)
      if (reading.matches[i].empty()) noteNearest(reading.nearest[i], reading.wanted[i], e);
    return true;
  }
  std::shared_ptr<const SmallBodyElements> kept;
  for (std::size_t i = 0; i < reading.wanted.size(); ++i) {
    if (namesSmallBody(e, reading.wanted[i])) {
      // A body given again (in a second file) is the first one given.
      bool again = false;
      for (const auto& m : reading.matches[i]) again = again || m->designation == e.designation;
      if (again) continue;
      if (!kept) kept = std::make_shared<const SmallBodyElements>(e);
      reading.matches[i].push_back(kept);
    }
  }
  if (reading.listing) {
    const std::vector<std::string>& types = reading.types;
    const bool typeAsked = types.empty() || std::find(types.begin(), types.end(), smallBodyType(e)) != types.end();
    if (typeAsked && mayBeBright(reading, e)) {
      if (reading.listed.size() >= mostObjects) {
        error = "--catalog elements: more than 100000 bodies of the elements files to list; "
                "choose fewer with --brighter-than or --type";
        return false;
      }
      reading.listed.push_back(kept ? kept : std::make_shared<const SmallBodyElements>(std::move(e)));
    }
  }
  return true;
}

bool elementsNamesUnmatched(const ElementsReading& reading) {
  for (const auto& m : reading.matches)
    if (m.empty()) return true;
  return false;
}

bool finishElementsReading(ElementsReading& reading, NightRequest& request, std::string& error) {
  for (std::size_t i = 0; i < request.pendingNames.size(); ++i) {
    const NightRequest::PendingName& pending = request.pendingNames[i];
    TypedObject& object = request.objects[pending.object];
    const auto& found = reading.matches[i];
    if (found.empty()) {
      // The nearest of every catalogue's names and the files' bodies'.
      const std::string& typed = object.name;
      std::vector<ElementsReading::Near> nearest = reading.nearest[i];
      const std::string folded = foldedName(typed);
      for (std::string_view name : nearestNames(typed, knownObjectNames()))
        nearest.push_back({std::string(name), nameScore(folded, foldedName(name))});
      std::stable_sort(nearest.begin(), nearest.end(),
                       [](const ElementsReading::Near& a, const ElementsReading::Near& b) { return a.score < b.score; });
      std::string names;
      for (std::size_t k = 0; k < nearest.size() && k < 3; ++k) names += (k > 0 ? ", " : "") + nearest[k].name;
      error = pending.where + "unknown object \"" + typed + "\"" + (names.empty() ? "" : "; nearest: " + names) +
              pending.after;
      return false;
    }
    if (found.size() > 1) {
      std::string list;
      for (std::size_t k = 0; k < found.size() && k < mostShared; ++k)
        list += (k > 0 ? ", " : "") + smallBodyName(*found[k]);
      if (found.size() > mostShared) list += " and " + std::to_string(found.size() - mostShared) + " more";
      error = pending.where + "\"" + object.name + "\" is more than one object: " + list + pending.after;
      return false;
    }
    object = smallBodyObject(found.front());
  }
  request.pendingNames.clear();
  request.listedElements = std::move(reading.listed);
  return true;
}

}  // namespace quelmaris::night
