// CometEls.txt lines on arbitrary bytes (seeds: real comet lines): the
// checks of night_elements_checks.h, and for a comet read, its designation
// is the one its 12 columns unpack to and its epoch, where the line has
// none, its perihelion time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "night_elements_checks.h"

using namespace quelmaris::night;
using namespace quelmaris::night::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  SmallBodyElements out;
  if (readAndCheck(line, out) != ElementsLine::comet) return 0;
  std::string columns(line.substr(0, 12));
  columns.resize(12, ' ');
  check(unpackDesignation(columns) == out.designation);
  check(out.designation.find('/') != std::string::npos || out.designation.back() == line[4] ||
        out.designation.find('-') != std::string::npos);
  const std::string_view epoch = line.size() > 81 ? line.substr(81, 8) : std::string_view();
  if (epoch.find_first_not_of(" \r") == std::string_view::npos) check(out.epoch == out.perihelionTime);
  return 0;
}
