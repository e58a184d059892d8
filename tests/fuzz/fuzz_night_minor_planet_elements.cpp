// MPCORB.DAT on arbitrary bytes (seeds: real lines and a header), line by
// line through elementsHeaderLine: the checks of night_elements_checks.h,
// and for a minor planet read, an orbit MPCORB can hold (e < 1), the epoch
// its packed columns 21-25 give and the designation its columns 1-7 give.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "night_elements_checks.h"

using namespace quelmaris::night;
using namespace quelmaris::night::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ElementsFileState state;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (elementsHeaderLine(state, line)) continue;
    SmallBodyElements out;
    if (readAndCheck(line, out) != ElementsLine::minorPlanet) continue;
    check(out.e < 1);
    check(unpackEpoch(line.substr(20, 5)) == out.epoch);
    std::string_view packed = line.substr(0, 7);
    while (!packed.empty() && (packed.back() == ' ' || packed.back() == '\t')) packed.remove_suffix(1);
    while (!packed.empty() && (packed.front() == ' ' || packed.front() == '\t')) packed.remove_prefix(1);
    check(unpackDesignation(packed) == out.designation);
  }
  return 0;
}
