// quelmaris-night in the web page: no command line, no files, no standard
// output. The page writes the arguments into the input buffer, each as its
// length in UTF-8 bytes (four bytes, least significant first) followed by
// those bytes, so that any byte, a NUL among them, stays inside the argument
// it belongs to; it calls quelmaris_night_run with the browser's clock, and
// reads what the program wrote from the output and error buffers.
// Zones come from the data built in (quelmaris_night_zones); --objects has
// no files to read and is refused as an unreadable file. Element lines
// pasted into the page are the one file there is: the page writes them with
// quelmaris_night_elements and passes --elements "pasted elements".
//
//   char* quelmaris_night_input(int size)   room for SIZE bytes of arguments
//   char* quelmaris_night_elements(int size) room for SIZE bytes of element
//                                           lines, the file "pasted elements"
//   int   quelmaris_night_run(int size, double nowSeconds)
//                                           the exit status (0, 1 or 2)
//   const char* quelmaris_night_output() / int quelmaris_night_output_size()
//   const char* quelmaris_night_error()  / int quelmaris_night_error_size()
//
// Each run starts from empty output and error; the buffers stay valid until
// the next call of quelmaris_night_input or quelmaris_night_run.
#include <emscripten.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "night/program/night_program.h"
#include "night/zones/embedded_zones.h"

namespace {

using namespace quelmaris::night;

std::string input;
std::string output;
std::string error;
Seconds pageNow = 0;

bool noFiles(const std::string&, std::string&) { return false; }

std::string pastedElements;

// The pasted element lines, the one file a page has.
bool pastedLines(const std::string& path, void* context, bool (*line)(void* context, std::string_view text)) {
  if (path != "pasted elements") return false;
  const std::string_view all = pastedElements;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = all.size();
    if (!line(context, all.substr(start, end - start))) break;
    start = end + 1;
  }
  return true;
}

bool writeToOutput(std::string_view text) {
  output.append(text);
  return true;
}

void writeToError(std::string_view line) { error.append(line); }

TimeZoneResult zoneByName(std::string_view name) { return loadTimeZone(name, embeddedZoneTable()); }

// The page always names its zone; without one, the night is UTC's (as an
// empty TZ gives it). Built here rather than through zoneOfTzValue, whose
// zone files named by path would bring the file system into the module.
TimeZoneResult zoneOfThePage() {
  TimeZoneResult result;
  result.zone = utcZone();
  return result;
}

std::optional<std::string> databaseVersion() { return std::string(embeddedZoneTable().version); }

Seconds clockOfThePage() { return pageNow; }

// Arguments that end inside a length or run past the input: the page's own
// fault, refused as a command line is (status 2).
int cutShort() {
  error = "quelmaris-night: the page's arguments are cut short\n";
  return 2;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* quelmaris_night_input(int size) {
  input.assign(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  return input.data();
}

EMSCRIPTEN_KEEPALIVE char* quelmaris_night_elements(int size) {
  pastedElements.assign(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  return pastedElements.data();
}

EMSCRIPTEN_KEEPALIVE int quelmaris_night_run(int size, double nowSeconds) {
  output.clear();
  error.clear();
  if (size < 0 || static_cast<std::size_t>(size) > input.size()) size = 0;
  // Whole seconds since 1970, as time() gives them (Date.now() / 1000).
  pageNow = std::isfinite(nowSeconds) ? static_cast<Seconds>(std::floor(nowSeconds)) : 0;
  std::vector<std::string_view> args;
  const std::string_view all(input.data(), static_cast<std::size_t>(size));
  std::size_t at = 0;
  while (at < all.size()) {
    if (all.size() - at < 4) return cutShort();
    std::size_t length = 0;
    for (int i = 3; i >= 0; --i) length = length * 256 + static_cast<unsigned char>(all[at + i]);
    at += 4;
    if (length > all.size() - at) return cutShort();
    args.push_back(all.substr(at, length));
    at += length;
  }

  NightPlatform platform;
  platform.readFile = noFiles;
  platform.readLines = pastedLines;
  platform.writeOutput = writeToOutput;
  platform.writeError = writeToError;
  platform.loadZone = zoneByName;
  platform.systemZone = zoneOfThePage;
  platform.zoneDataVersion = databaseVersion;
  platform.now = clockOfThePage;
  return runNightProgram(args, platform);
}

EMSCRIPTEN_KEEPALIVE const char* quelmaris_night_output() { return output.data(); }
EMSCRIPTEN_KEEPALIVE int quelmaris_night_output_size() { return static_cast<int>(output.size()); }
EMSCRIPTEN_KEEPALIVE const char* quelmaris_night_error() { return error.data(); }
EMSCRIPTEN_KEEPALIVE int quelmaris_night_error_size() { return static_cast<int>(error.size()); }

}  // extern "C"
