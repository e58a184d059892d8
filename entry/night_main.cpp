// quelmaris-night on a POSIX system: the arguments as given, objects files
// and the zone database read from the file system, standard output and
// error through stdio.
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "night/night_program.h"

namespace {

using namespace quelmaris::night;

// An objects file whole, up to a size no list of 100000 objects needs.
bool readWholeFile(const std::string& path, std::string& text) {
  constexpr std::size_t largest = 256u << 20;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char buffer[1 << 16];
  bool ok = true;
  while (true) {
    std::size_t count = std::fread(buffer, 1, sizeof buffer, file);
    text.append(buffer, count);
    if (text.size() > largest) ok = false;
    if (count < sizeof buffer || !ok) break;
  }
  if (std::ferror(file)) ok = false;
  std::fclose(file);
  return ok;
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
