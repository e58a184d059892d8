// quelmaris-night on Windows: the arguments as UTF-16 from the command line,
// each taken as UTF-8; objects files opened by their UTF-16 path; standard
// output and error in binary mode, so that the bytes written are the bytes
// of every other platform (no CR added before a line feed); the zone data
// built in, or the folder named by TZDIR when it is set; and the system's
// zone from Windows' own zone name, as the zone database names it.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "night/program/night_program.h"
#include "night/zones/embedded_zones.h"
#include "night/zones/windows_zones.h"

namespace {

using namespace quelmaris::night;

std::string utf8Of(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string result(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, result.data(), bytes, nullptr, nullptr);
  return result;
}

std::wstring utf16Of(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  if (units <= 0) return {};
  std::wstring result(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, result.data(), units);
  return result;
}

// An environment variable as UTF-8; nothing when it is not set.
std::optional<std::string> environmentVariable(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  if (value == nullptr) return std::nullopt;
  return utf8Of(value);
}

// Zones come from the folder TZDIR names when it is set (as the byte-for-byte
// comparisons with the other platforms set it), else from the data built in.
bool zoneFolderSet() {
  const std::optional<std::string> folder = environmentVariable(L"TZDIR");
  return folder && !folder->empty();
}

// An objects file whole.
bool readWholeFile(const std::string& path, std::string& text) {
  const std::wstring widePath = utf16Of(path);
  if (widePath.empty() || widePath.find(L'\0') != std::wstring::npos) return false;
  return readOpenedFile(_wfopen(widePath.c_str(), L"rb"), text);
}

// An elements file a line at a time.
bool readFileLines(const std::string& path, void* context, bool (*line)(void*, std::string_view)) {
  const std::wstring widePath = utf16Of(path);
  if (widePath.empty() || widePath.find(L'\0') != std::wstring::npos) return false;
  return readOpenedLines(_wfopen(widePath.c_str(), L"rb"), context, line);
}

bool writeToStandardOutput(std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

void writeToStandardError(std::string_view line) { std::fwrite(line.data(), 1, line.size(), stderr); }

TimeZoneResult zoneByName(std::string_view name) {
  return zoneFolderSet() ? loadTimeZone(name) : loadTimeZone(name, embeddedZoneTable());
}

// TZ set wins, as on POSIX systems; else Windows' zone by its name, or,
// for a name CLDR's table has not, the offset Windows keeps now.
TimeZoneResult zoneOfTheSystem() {
  if (const std::optional<std::string> tz = environmentVariable(L"TZ"))
    return zoneFolderSet() ? zoneOfTzValue(*tz) : zoneOfTzValue(*tz, embeddedZoneTable());
  DYNAMIC_TIME_ZONE_INFORMATION information{};
  const DWORD state = GetDynamicTimeZoneInformation(&information);
  const std::wstring_view key(information.TimeZoneKeyName,
                              wcsnlen(information.TimeZoneKeyName, std::size(information.TimeZoneKeyName)));
  const std::string windowsName = utf8Of(key);
  if (const std::optional<std::string_view> iana = ianaNameOfWindowsZone(windowsName)) {
    TimeZoneResult zone = zoneByName(*iana);
    if (zone.zone) return zone;
  }
  // Bias: minutes WEST of UTC; the standard or daylight bias is added to it
  // as the one in effect now.
  long bias = information.Bias;
  if (state == TIME_ZONE_ID_STANDARD) bias += information.StandardBias;
  if (state == TIME_ZONE_ID_DAYLIGHT) bias += information.DaylightBias;
  TimeZoneResult result;
  result.zone = unknownWindowsZone(windowsName, static_cast<std::int32_t>(-bias * 60));
  return result;
}

std::optional<std::string> databaseVersion() {
  if (zoneFolderSet()) return zoneDatabaseVersion();
  return std::string(embeddedZoneTable().version);
}

Seconds clockNow() { return static_cast<Seconds>(std::time(nullptr)); }

}  // namespace

int main() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    writeToStandardError("quelmaris-night: the command line cannot be read\n");
    return nightBadInput;
  }
  std::vector<std::string> texts;
  for (int i = 1; i < count; ++i) texts.push_back(utf8Of(wide[i]));
  LocalFree(wide);
  const std::vector<std::string_view> args(texts.begin(), texts.end());

  NightPlatform platform;
  platform.readFile = readWholeFile;
  platform.readLines = readFileLines;
  platform.writeOutput = writeToStandardOutput;
  platform.writeError = writeToStandardError;
  platform.loadZone = zoneByName;
  platform.systemZone = zoneOfTheSystem;
  platform.zoneDataVersion = databaseVersion;
  platform.now = clockNow;
  int status = runNightProgram(args, platform);
  if (std::fflush(stdout) != 0 && status == nightWritten) status = nightOutputFailed;
  return status;
}
