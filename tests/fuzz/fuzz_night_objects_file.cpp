// The planner's objects file on arbitrary bytes: no crash or hang; a
// rejection is one line starting "<file>:<line>: ", the line being one the
// text has; what is accepted is a list of objects the planner can compute
// with, one for each line that is neither blank nor a comment.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "night_request_checks.h"

using namespace quelmaris::night;
using namespace quelmaris::night::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view fileName = "objects.txt";
  std::vector<TypedObject> objects;
  std::string error;
  const bool ok = parseObjectsText(text, fileName, objects, error);
  std::size_t lines = 0, contentLines = 0, start = 0;
  // A leading UTF-8 byte-order mark is no part of the first line.
  if (text.substr(0, 3) == "\xef\xbb\xbf") start = 3;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first != std::string_view::npos && line[first] != '#') ++contentLines;
    ++lines;
    start = end + 1;
  }
  if (ok) {
    check(error.empty());
    check(objects.size() == contentLines);
    for (const TypedObject& object : objects) checkObject(object);
  } else {
    checkRejection(error);
    check(startsWithFileLine(error, fileName));
    const std::size_t number = std::stoul(error.substr(fileName.size() + 1));
    check(number >= 1 && number <= lines);
  }
  return 0;
}
