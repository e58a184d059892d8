// The planner's command line on arbitrary bytes. The input up to its first
// 0xff byte is the arguments, split at NUL bytes; the bytes after it are
// the objects file that every --objects reads, except a path ending in
// ".missing", which cannot be read. No crash or hang; a rejection is one
// line starting with an option (--NAME: ), with <file>:<line>: of an
// objects file given, or with an argument that is not an option, control
// characters escaped; an accepted request holds only values in range.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "night_request_checks.h"

using namespace quelmaris::night;
using namespace quelmaris::night::fuzz;

namespace {

std::string_view objectsText;

bool readFuzzedFile(const std::string& path, std::string& text) {
  constexpr std::string_view missing = ".missing";
  if (path.size() >= missing.size() && path.compare(path.size() - missing.size(), missing.size(), missing) == 0)
    return false;
  text.assign(objectsText);
  return true;
}

bool startsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t separator = input.find('\xff');
  const std::string_view arguments = input.substr(0, separator);
  objectsText = separator == std::string_view::npos ? std::string_view{} : input.substr(separator + 1);
  std::vector<std::string_view> args;
  if (!arguments.empty()) {
    std::size_t start = 0;
    while (true) {
      const std::size_t at = arguments.find('\0', start);
      args.push_back(arguments.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
      if (at == std::string_view::npos) break;
      start = at + 1;
    }
  }

  const CommandLineResult result = parseCommandLine(args, readFuzzedFile);
  if (result.ok) {
    check(result.error.empty());
    checkRequest(result.request);
    return 0;
  }
  const std::string_view error = result.error;
  checkRejection(error);
  // What the line starts with: an option, an objects file's line, or an
  // argument given that is not an option.
  // What was typed is quoted with its control characters escaped.
  bool named = startsWith(error, "--");
  for (std::size_t i = 0; !named && i < args.size(); ++i) {
    if (!startsWith(args[i], "--")) named = startsWith(error, printableLine(args[i]) + ": ");
    if (args[i] == "--objects" && i + 1 < args.size())
      named = startsWithFileLine(error, printableLine(args[i + 1]));
    if (startsWith(args[i], "--objects="))
      named = named || startsWithFileLine(error, printableLine(args[i].substr(10)));
  }
  check(named);
  return 0;
}
