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

const std::vector<std::string_view>& allNames() {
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

}  // namespace

std::string unknownObjectMessage(std::string_view typed) {
  return "unknown object \"" + std::string(typed) + "\"" + nearestNamesText(typed, allNames());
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

bool resolveObjectName(std::string_view typed, TypedObject& object, std::string& error) {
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
    error = unknownObjectMessage(typed);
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
