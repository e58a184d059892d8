// What both fuzz targets of the element lines check: a line is read, skipped
// or rejected with one line of error, never two of those; what is read holds
// finite elements the two-body solver can take (q > 0, e >= 0, angles in
// their ranges) and a designation; a blank line alone is skipped.
#pragma once

#include "fuzz_checks.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "night/catalogues/orbital_elements.h"

namespace quelmaris::night::fuzz {

inline ElementsLine readAndCheck(std::string_view line, SmallBodyElements& out) {
  std::string error = "stale";
  const ElementsLine kind = readElementsLine(line, out, error);
  {
    // Read for the orbit first and then completed: the same verdict, error
    // and elements.
    SmallBodyElements first;
    std::string firstError;
    check(readElementsLine(line, first, firstError, ElementsDetail::orbit) == kind);
    check(firstError == error);
    if (kind == ElementsLine::comet || kind == ElementsLine::minorPlanet) {
      completeElementsLine(line, first);
      check(first.designation == out.designation && first.name == out.name);
      check(first.perihelionTime == out.perihelionTime && first.epoch == out.epoch && first.q == out.q &&
            first.e == out.e && first.H == out.H && first.G == out.G);
      check(first.inclination == out.inclination && first.node == out.node && first.perihelion == out.perihelion);
    }
  }
  std::string_view content = line;
  if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
  const bool blank = content.find_first_not_of(" \t") == std::string_view::npos;
  check((kind == ElementsLine::skip) == blank);
  if (kind == ElementsLine::malformed) {
    check(error.substr(0, 9) == "expected ");
    check(error.find('\n') == std::string::npos && error.find('\r') == std::string::npos);
    check(error.back() != ' ' && error.back() != '.');
    return kind;
  }
  check(error.empty());
  if (kind == ElementsLine::skip) return kind;
  check(out.kind == (kind == ElementsLine::comet ? SmallBodyKind::comet : SmallBodyKind::minorPlanet));
  check(std::isfinite(out.q) && out.q > 0);
  check(std::isfinite(out.e) && out.e >= 0);
  check(within(out.inclination, 0, 180));
  check(within(out.node, 0, 360) && within(out.perihelion, 0, 360));
  check(std::isfinite(out.perihelionTime) && std::isfinite(out.epoch));
  check(!out.H || std::isfinite(*out.H));
  check(std::isfinite(out.G));
  check(!out.designation.empty());
  for (char c : out.designation) check(c > ' ' || c == ' ');
  check(out.designation.front() != ' ' && out.designation.back() != ' ');
  check(out.name.empty() || (out.name.front() != ' ' && out.name.back() != ' '));
  return kind;
}

}  // namespace quelmaris::night::fuzz
