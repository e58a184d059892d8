// The deep sky (night/catalogues/deep_sky_table.h, from OpenNGC by Mattia
// Verga, CC BY-SA 4.0): the NGC and IC objects and the Messier objects with
// their types, magnitudes and sizes, found by any of their names as a
// person types them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelmaris::night {

struct DeepSkyObject {
  std::string_view designation;  // "NGC 224", "IC 434", "NGC 5194A", "M 40"
  int messier = 0;               // 31 for M 31; 0 when none
  std::vector<std::string_view> commonNames;  // "Andromeda Galaxy", ...
  // The catalogue's other designations of the object: "NGC 224" for a
  // Messier object listed under it, "PGC 2557", "UGC 454".
  std::vector<std::string_view> otherNames;
  std::string_view type;  // "galaxy", "open cluster", ... (deepSkyTypes)
  std::optional<double> magnitude;
  std::optional<double> majorArcmin, minorArcmin;
  double ra = 0;   // hours, J2000
  double dec = 0;  // degrees, J2000
  std::string_view raText, decText;  // "00:42:44.35", "+41:16:08.6"
};

// The table in the order of RA: the catalogue's rows of known type.
const std::vector<DeepSkyObject>& deepSkyObjects();

// The types the catalogue names, in the table's order of type codes.
std::vector<std::string_view> deepSkyTypes();

// The name the planner shows: "M 31" for a Messier object, else its
// designation.
std::string deepSkyName(const DeepSkyObject& object);

// The objects a typed name means, matched without regard to case, spaces,
// hyphens and underscores, and with the leading zeros of its numbers left
// out ("M31", "m 31", "Messier 31", "NGC0224", "ngc 224", "Andromeda
// Galaxy", "PGC 2557"). A designation or Messier number wins over the
// other names; none when no name matches; more than one when a common name
// is shared (in the table's order).
std::vector<const DeepSkyObject*> findDeepSky(std::string_view typed);

// Every name of every object a person might type, for the nearest names to
// an unknown one: "M 31", the designations and the common names (not the
// PGC and UGC numbers), in the table's order.
const std::vector<std::string_view>& deepSkyNamesForSuggestions();

}  // namespace quelmaris::night
