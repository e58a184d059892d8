/*
 * Builds the named-star table once, on the first call of namedStars, from the generated records,
 * reading each star's RA and Dec from its decimal text. Lookup folds the typed name and every
 * star's name the same way (foldedName) and compares them whole. The folded names are built once
 * and kept in the table's order, so an index into them is an index into namedStars(). The list and
 * the unknown-name message read that same table, while moveByProperMotion works on any place given
 * to it.
 */
#include "night/catalogues/named_stars.h"

#include <algorithm>
#include <cmath>

#include "night/catalogues/named_star_table.h"
#include "night/numbers/decimal_text.h"
#include "night/numbers/double_math.h"
#include "night/numbers/nearest_names.h"

namespace quelmaris::night {
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double radiansPerMilliarcsecond = pi / (180.0 * 3600.0 * 1000.0);

std::vector<NamedStar> builtTable() {
  std::vector<NamedStar> stars;
  stars.reserve(std::size(namedStarRecords));
  for (const NamedStarRecord& record : namedStarRecords) {
    NamedStar star;
    star.name = record.name;
    star.raText = record.ra;
    star.decText = record.dec;
    // A text that does not parse gives 0 rather than an error.
    star.ra = parseDecimal(star.raText).value_or(0);  // the generator wrote decimals
    star.dec = parseDecimal(star.decText).value_or(0);
    star.pmRa = record.pmRa;
    star.pmDec = record.pmDec;
    star.magnitude = record.magnitude;
    stars.push_back(star);
  }
  return stars;
}

}  // namespace

const std::vector<NamedStar>& namedStars() {
  static const std::vector<NamedStar> table = builtTable();
  return table;
}

const NamedStar* findNamedStar(std::string_view typed) {
  static const std::vector<std::string> foldedNames = [] {
    std::vector<std::string> names;
    for (const NamedStar& star : namedStars()) names.push_back(foldedName(star.name));
    return names;
  }();
  std::string folded = foldedName(typed);
  if (folded.empty()) return nullptr;
  // A linear scan: if two names fold alike, the first in table order wins.
  for (std::size_t i = 0; i < foldedNames.size(); ++i)
    if (foldedNames[i] == folded) return &namedStars()[i];
  return nullptr;
}

std::string unknownStarMessage(std::string_view typed) {
  std::vector<std::string_view> names;
  for (const NamedStar& star : namedStars()) names.push_back(star.name);
  return "unknown star \"" + std::string(typed) + "\"" + nearestNamesText(typed, names);
}

void writeStarList(std::string& text) {
  std::vector<const NamedStar*> sorted;
  std::size_t width = 0;
  for (const NamedStar& star : namedStars()) {
    sorted.push_back(&star);
    width = std::max(width, star.name.size());
  }
  // A stable sort keeps the catalogue's order among equal names.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const NamedStar* a, const NamedStar* b) { return a->name < b->name; });
  for (const NamedStar* star : sorted) {
    text += star->name;
    // Every name is padded to the widest plus two, so the RA column lines up; with a widest name
    // of 10, "Vega" gets 8 spaces.
    text.append(width + 2 - star->name.size(), ' ');
    text += sexagesimalText(star->ra, 2, false, 24);
    text += "  ";
    text += sexagesimalText(star->dec, 1, true);
    std::string magnitude = fixedDecimal(star->magnitude, 2);
    // Right-aligns the magnitude in 7 columns; a longer one still gets a single space before it.
    text.append(magnitude.size() < 7 ? 7 - magnitude.size() : 1, ' ');
    text += magnitude;
    text += '\n';
  }
}

void moveByProperMotion(double& ra, double& dec, double pmRa, double pmDec, double years) {
  if (pmRa == 0 && pmDec == 0) return;
  double alpha = ra * (pi / 12), delta = dec * (pi / 180);
  double ca = cosine(alpha), sa = sine(alpha), cd = cosine(delta), sd = sine(delta);
  // For example, 1000 mas a year over 10 years is 10 arcseconds, about 4.85e-5 radians.
  double east = pmRa * radiansPerMilliarcsecond * years;
  double north = pmDec * radiansPerMilliarcsecond * years;
  // The place, and the unit vectors toward east and north there.
  double x = cd * ca - east * sa - north * sd * ca;
  double y = cd * sa + east * ca - north * sd * sa;
  double z = sd + north * cd;
  double moved = arcTangent2(y, x) * (12 / pi);
  if (moved < 0) moved += 24;
  // atan2 gives at most 12 hours, but a tiny negative angle plus 24 can round to exactly 24.
  if (moved >= 24) moved -= 24;
  ra = moved;
  // The vector is not normalised; atan2 needs only its direction.
  dec = arcTangent2(z, std::sqrt(x * x + y * y)) * (180 / pi);
}

}  // namespace quelmaris::night
