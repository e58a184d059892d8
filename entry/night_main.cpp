// quelmaris-night on a POSIX system: the arguments as given, objects files
// and the zone database read from the file system, standard output and
// error through stdio.
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "night/program/night_program.h"

namespace {

using namespace quelmaris::night;

// An objects file whole.
bool readWholeFile(const std::string& path, std::string& text) {
  return readOpenedFile(std::fopen(path.c_str(), "rb"), text);
}

// An elements file a line at a time.
bool readFileLines(const std::string& path, void* context, bool (*line)(void*, std::string_view)) {
  return readOpenedLines(std::fopen(path.c_str(), "rb"), context, line);
}

bool writeToStandardOutput(std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

void writeToStandardError(std::string_view line) { std::fwrite(line.data(), 1, line.size(), stderr); }

TimeZoneResult zoneFromDatabase(std::string_view name) { return loadTimeZone(name); }
TimeZoneResult zoneOfTheSystem() { return systemTimeZone(); }
std::optional<std::string> databaseVersion() { return zoneDatabaseVersion(); }
Seconds clockNow() { return static_cast<Seconds>(std::time(nullptr)); }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + (argc > 0 ? 1 : argc), argv + argc);
  NightPlatform platform;
  platform.readFile = readWholeFile;
  platform.readLines = readFileLines;
  platform.writeOutput = writeToStandardOutput;
  platform.writeError = writeToStandardError;
  platform.loadZone = zoneFromDatabase;
  platform.systemZone = zoneOfTheSystem;
  platform.zoneDataVersion = databaseVersion;
  platform.now = clockNow;
  int status = runNightProgram(args, platform);
  if (std::fflush(stdout) != 0 && status == nightWritten) status = nightOutputFailed;
  return status;
}
