// The planner's named bright stars (night/catalogues/named_star_table.h, from PyEphem's
// catalogue of Hipparcos stars with IAU names): found by name as a person
// types it, listed, and moved by their proper motion to a night's date.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelmaris::night {

struct NamedStar {
  std::string_view name;
  std::string_view raText, decText;  // the catalogue's decimal hours and degrees
  double ra = 0;     // hours, epoch and equinox J2000.0
  double dec = 0;    // degrees
  double pmRa = 0;   // mas per Julian year, on the sky (times cos dec)
  double pmDec = 0;  // mas per Julian year
  double magnitude = 0;
};

// The table, in its order (by name as the catalogue lists them).
const std::vector<NamedStar>& namedStars();

// The star whose name matches typed without regard to case, spaces,
// hyphens, underscores and diacritics (foldedName); none when no name does.
const NamedStar* findNamedStar(std::string_view typed);

// `unknown star "TYPED"; nearest: A, B, C`.
std::string unknownStarMessage(std::string_view typed);

// Every star a line, sorted by name: name, RA h:m:s, Dec d:m:s, magnitude.
void writeStarList(std::string& text);

// A J2000 place (hours, degrees) moved along the great circle of its proper
// motion (mas per Julian year, RA's times cos dec) by `years` Julian years:
// the place on the unit sphere plus years times the motion's tangent vector,
// without radial velocity or parallax.
void moveByProperMotion(double& ra, double& dec, double pmRa, double pmDec, double years);

}  // namespace quelmaris::night
