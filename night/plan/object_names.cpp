#include "night/plan/object_names.h"

#include <vector>

#include "night/numbers/nearest_names.h"

namespace quelmaris::night {
namespace {

// A catalogue's "hh:mm:ss.ss" or "+dd:mm:ss.s" as a typed angle: its three
// fields as written, and its value.
TypedAngle sexagesimalAngle(std::string_view text, double value) {
  TypedAngle angle;
  angle.value = value;
  std::size_t first = text.find(':'), second = text.find(':', first + 1);
  angle.fields[0] = std::string(text.substr(0, first));
  angle.fields[1] = std::string(text.substr(first + 1, second - first - 1));
  angle.fields[2] = std::string(text.substr(second + 1));
  return angle;
}

}  // namespace

const std::vector<std::string_view>& knownObjectNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> built;
    for (int i = 0; i <= static_cast<int>(SolarBody::moon); ++i)
      built.push_back(bodyName(static_cast<SolarBody>(i)));
    for (const NamedStar& star : namedStars()) built.push_back(star.name);
    const std::vector<std::string_view>& deepSky = deepSkyNamesForSuggestions();
    built.insert(built.end(), deepSky.begin(), deepSky.end());
    return built;
  }();
  return names;
}

std::string unknownObjectMessage(std::string_view typed) {
  return "unknown object \"" + std::string(typed) + "\"" + nearestNamesText(typed, knownObjectNames());
}

std::string_view objectKindName(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::place: return "place";
    case ObjectKind::star: return "star";
    case ObjectKind::deepSky: return "deep sky";
    case ObjectKind::body: return "body";
    case ObjectKind::smallBody: return "small body";
  }
  return "";
}

TypedObject bodyObject(SolarBody body) {
  TypedObject object;
  object.name = bodyName(body);
  object.kind = ObjectKind::body;
  object.body = body;
  return object;
}

TypedObject starObject(const NamedStar& star) {
  TypedObject object;
  object.name = std::string(star.name);
  object.kind = ObjectKind::star;
  object.ra.value = star.ra;
  object.ra.fields[0] = std::string(star.raText);
  object.dec.value = star.dec;
  object.dec.fields[0] = std::string(star.decText);
  object.pmRa = star.pmRa;
  object.pmDec = star.pmDec;
  return object;
}

TypedObject deepSkyObject(const DeepSkyObject& deepSky) {
  TypedObject object;
  object.name = deepSkyName(deepSky);
  object.kind = ObjectKind::deepSky;
  object.deepSky = &deepSky;
  object.ra = sexagesimalAngle(deepSky.raText, deepSky.ra);
  object.dec = sexagesimalAngle(deepSky.decText, deepSky.dec);
  return object;
}

TypedObject smallBodyObject(std::shared_ptr<const SmallBodyElements> elements) {
  TypedObject object;
  object.name = smallBodyName(*elements);
  object.kind = ObjectKind::smallBody;
  object.elements = std::move(elements);
  return object;
}

std::string smallBodyName(const SmallBodyElements& e) {
  if (e.kind == SmallBodyKind::comet) {
    if (e.name.empty()) return e.designation;
    // A numbered periodic comet is "1P/Halley"; any other "C/2020 F3 (NEOWISE)".
    const bool numbered = !e.designation.empty() && e.designation.find('/') == std::string::npos;
    return numbered ? e.designation + "/" + e.name : e.designation + " (" + e.name + ")";
  }
  const bool numbered = !e.designation.empty() &&
                        e.designation.find_first_not_of("0123456789") == std::string::npos;
  if (!numbered) return e.name.empty() || e.name == e.designation ? e.designation : e.designation + " " + e.name;
  return "(" + e.designation + ")" + (e.name.empty() ? "" : " " + e.name);
}

SmallBody smallBodyOf(const SmallBodyElements& e) {
  SmallBody body;
  body.orbit.q = e.q;
  body.orbit.e = e.e;
  body.orbit.inclination = e.inclination;
  body.orbit.node = e.node;
  body.orbit.perihelion = e.perihelion;
  body.orbit.perihelionTime = e.perihelionTime;
  body.epoch = e.epoch;
  body.comet = e.kind == SmallBodyKind::comet;
  body.H = e.H;
  body.G = e.G;
  return body;
}

std::string foldedSmallBodyName(std::string_view typed) {
  std::string folded = foldedName(typed);
  std::string kept;
  kept.reserve(folded.size());
  for (char c : folded)
    if (c != '(' && c != ')') kept += c;
  return kept;
}

bool namesSmallBody(const SmallBodyElements& e, std::string_view folded) {
  if (folded.empty()) return false;
  const std::string designation = foldedSmallBodyName(e.designation);
  if (folded == designation) return true;
  if (e.name.empty()) return false;
  const std::string name = foldedSmallBodyName(e.name);
  if (folded == name) return true;
  // Both together, as they are written: "1P/Halley", "(433) Eros",
  // "C/2020 F3 (NEOWISE)".
  if (folded.size() != designation.size() + name.size() + (e.kind == SmallBodyKind::comet ? 1 : 0) &&
      folded.size() != designation.size() + name.size())
    return false;
  if (folded.substr(0, designation.size()) != designation) return false;
  std::string_view rest = folded.substr(designation.size());
  if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  return rest == name;
}

bool resolveObjectName(std::string_view typed, TypedObject& object, std::string& error, bool suggest) {
  if (std::optional<SolarBody> body = findSolarBody(typed)) {
    object = bodyObject(*body);
    return true;
  }
  if (const NamedStar* star = findNamedStar(typed)) {
    object = starObject(*star);
    return true;
  }
  std::vector<const DeepSkyObject*> found = findDeepSky(typed);
  if (found.empty()) {
    error = suggest ? unknownObjectMessage(typed) : "unknown object \"" + std::string(typed) + "\"";
    return false;
  }
  if (found.size() > 1) {
    error = "\"" + std::string(typed) + "\" is more than one object: ";
    for (std::size_t i = 0; i < found.size(); ++i) error += (i > 0 ? ", " : "") + deepSkyName(*found[i]);
    return false;
  }
  object = deepSkyObject(*found.front());
  return true;
}

}  // namespace quelmaris::night
