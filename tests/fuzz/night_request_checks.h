// What both of the planner's input fuzz targets check: a rejection is one
// non-empty line that starts with what it is about, and an accepted object
// or request holds only values the planner can compute with.
#pragma once

#include "fuzz_checks.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "night/program/command_line.h"

namespace quelmaris::night::fuzz {

// "<file>:<line>: " at the start of error, the file being fileName.
inline bool startsWithFileLine(std::string_view error, std::string_view fileName) {
  if (error.substr(0, fileName.size()) != fileName) return false;
  std::string_view rest = error.substr(fileName.size());
  if (rest.size() < 4 || rest[0] != ':' || rest[1] < '1' || rest[1] > '9') return false;
  std::size_t i = 1;
  while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') ++i;
  return rest.substr(i, 2) == ": " && rest.size() > i + 2;
}

// One line, not empty, with a reason after the ": " that ends its subject.
inline void checkRejection(std::string_view error) {
  check(!error.empty());
  check(error.find('\n') == std::string_view::npos);
  check(error.find('\r') == std::string_view::npos);
  std::size_t colon = error.find(": ");
  check(colon != std::string_view::npos);
  check(error.back() != ' ');
}

// An angle typed has its first field; one not typed (the site of a request
// that needs none, such as --help) is zero.
inline void checkAngleFields(const TypedAngle& angle) {
  check(!angle.fields[0].empty() || (angle.value == 0 && angle.fields[1].empty()));
  for (int i = 1; i < 3; ++i)
    check(angle.fields[i].empty() || angle.fields[i].find_first_not_of("0123456789.eE+-") == std::string::npos);
}

inline void checkObject(const TypedObject& object) {
  check(!object.name.empty());
  check(object.name.front() != ' ' && object.name.back() != ' ');
  for (char c : object.name) check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
  check(object.body.has_value() == (object.kind == ObjectKind::body));
  check((object.deepSky != nullptr) == (object.kind == ObjectKind::deepSky));
  check(within(object.ra.value, 0, 24) && object.ra.value < 24);
  check(within(object.dec.value, -90, 90));
  checkAngleFields(object.ra);
  checkAngleFields(object.dec);
  // A body's place is the plan's to compute.
  if (object.kind != ObjectKind::body) check(!object.ra.fields[0].empty() && !object.dec.fields[0].empty());
}

inline void checkRequest(const NightRequest& request) {
  check(within(request.latitude.value, -90, 90));
  check(within(request.longitude.value, -180, 180));
  checkAngleFields(request.latitude);
  checkAngleFields(request.longitude);
  check(within(request.height, -1000, 100000));
  if (request.zone) check(!request.zone->empty());
  if (request.date) {
    check(request.date->year >= firstYear && request.date->year <= lastYear);
    check(request.date->month >= 1 && request.date->month <= 12);
    check(request.date->day >= 1 && request.date->day <= daysInMonth(request.date->year, request.date->month));
  }
  check(request.objects.size() <= mostObjects);
  for (const TypedObject& object : request.objects) checkObject(object);
  check(request.kFields.size() == request.constraints.k.size());
  for (double k : request.constraints.k) check(within(k, 0, 100));
  const Constraints& constraints = request.constraints;
  check(within(constraints.minAltitude, -90, 90));
  if (constraints.maxAirmass) check(within(*constraints.maxAirmass, 1, 1e6));
  if (constraints.moonDistance) check(within(*constraints.moonDistance, 0, 180));
  check(request.stepSeconds >= 1 && request.stepSeconds <= 1440 * 60);
}

}  // namespace quelmaris::night::fuzz
