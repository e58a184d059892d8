// The planner's zone queries as lines of text, for the comparison with
// Python's zoneinfo (tests/reference/zones_against_python.py). Each line of
// standard input is one query; each gives one line out:
//   offset ZONE INSTANT        -> UTC_OFFSET IS_DST ABBREVIATION
//   local ZONE LOCAL           -> COUNT INSTANT... PREFERRED
//   transitions ZONE FROM TO   -> INSTANT:BEFORE:AFTER ... (offsets in seconds)
// An unknown zone gives "error MESSAGE".
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "night/zones/time_zone.h"

using namespace quelmaris::night;

int main() {
  std::map<std::string, TimeZoneResult> zones;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string query, name;
    in >> query >> name;
    auto found = zones.find(name);
    if (found == zones.end()) found = zones.emplace(name, loadTimeZone(name)).first;
    if (!found->second.zone) {
      std::cout << "error " << found->second.error << '\n';
      continue;
    }
    const TimeZone& zone = *found->second.zone;
    if (query == "offset") {
      long long instant = 0;
      in >> instant;
      const ZoneOffset offset = offsetAt(zone, instant);
      std::cout << offset.utcOffset << ' ' << (offset.isDst ? 1 : 0) << ' ' << offset.abbreviation << '\n';
    } else if (query == "local") {
      long long local = 0;
      in >> local;
      const LocalInstants instants = instantsOfLocal(zone, local);
      std::cout << instants.count;
      for (int i = 0; i < instants.count; ++i) std::cout << ' ' << instants.instants[i];
      std::cout << ' ' << instantOfLocal(zone, local) << '\n';
    } else if (query == "transitions") {
      long long from = 0, to = 0;
      in >> from >> to;
      bool first = true;
      for (const ZoneTransition& change : transitionsBetween(zone, from, to)) {
        std::cout << (first ? "" : " ") << change.instant << ':' << change.before.utcOffset << ':'
                  << change.after.utcOffset;
        first = false;
      }
      std::cout << '\n';
    } else {
      std::cout << "error unknown query\n";
    }
  }
  return 0;
}
