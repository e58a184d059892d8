// The TZif reader and the POSIX TZ reader on arbitrary bytes (a text not
// starting with "TZif" is read as a POSIX TZ string). Neither may crash,
// hang or take storage beyond the input's size; what they accept must make
// a consistent zone: changes in order, each a real change that agrees with
// the offsets on either side, and every instant of a local reading reading
// back as it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "night/zones/time_zone.h"

namespace {

using namespace quelmaris::night;

void check(bool condition) {
  if (!condition) std::abort();
}

void checkZone(const TimeZone& zone) {
  check(!zone.types.empty());
  check(zone.transitions.size() == zone.transitionTypes.size());
  for (std::size_t i = 0; i < zone.transitions.size(); ++i) {
    check(zone.transitionTypes[i] < zone.types.size());
    check(i == 0 || zone.transitions[i - 1] < zone.transitions[i]);
  }
  std::vector<Seconds> probes = {0, -2208988800, 1593561600, 2540246400, INT64_MIN, INT64_MAX};
  for (std::size_t i = 0; i < zone.transitions.size() && i < 16; ++i) probes.push_back(zone.transitions[i]);
  if (!zone.transitions.empty()) probes.push_back(zone.transitions.back());
  for (Seconds probe : probes) {
    const ZoneOffset offset = offsetAt(zone, probe);
    check(offset.utcOffset > -200000 && offset.utcOffset < 200000);
    const Seconds from = probe < INT64_MIN / 2 ? -100000000000 : probe > INT64_MAX / 2 ? 100000000000 : probe;
    const Seconds to = from + 3 * 366 * 86400;
    Seconds previous = from - 1;
    for (const ZoneTransition& change : transitionsBetween(zone, from, to)) {
      check(change.instant > previous && change.instant < to);
      check(!(change.before == change.after));
      check(change.after == offsetAt(zone, change.instant));
      check(change.before == offsetAt(zone, change.instant - 1));
      previous = change.instant;
      for (Seconds reading : {change.instant + change.before.utcOffset,
                              change.instant + change.after.utcOffset - 1}) {
        const LocalInstants found = instantsOfLocal(zone, reading);
        for (int i = 0; i < found.count; ++i)
          check(found.instants[i] + offsetAt(zone, found.instants[i]).utcOffset == reading);
        check(found.count < 2 || found.instants[0] < found.instants[1]);
        const Seconds chosen = instantOfLocal(zone, reading);
        check(found.count == 0 || chosen == found.instants[0]);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (size >= 4 && std::string_view(reinterpret_cast<const char*>(data), 4) == "TZif") {
    TimeZoneResult result = zoneFromTzif("fuzz", bytes);
    check(result.zone.has_value() != !result.error.empty());
    if (result.zone) checkZone(*result.zone);
  } else {
    TimeZoneResult result = zoneFromPosixRule(std::string_view(reinterpret_cast<const char*>(data), size));
    check(result.zone.has_value() != !result.error.empty());
    if (result.zone) checkZone(*result.zone);
  }
  return 0;
}
