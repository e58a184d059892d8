#include "night/catalogues/deep_sky.h"

#include <algorithm>
#include <deque>

#include "night/catalogues/deep_sky_table.h"
#include "night/numbers/nearest_names.h"

namespace quelmaris::night {
namespace {

const char* const catalogueNames[] = {"NGC", "IC", "M"};

// "hh:mm:ss.ss" or "+dd:mm:ss.s" from whole hundredths of a second of time
// or tenths of an arcsecond.
std::string sexagesimal(long steps, int decimals, bool sign) {
  long scale = decimals == 2 ? 100 : 10;
  std::string text;
  if (sign) text += steps < 0 ? '-' : '+';
  if (steps < 0) steps = -steps;
  long fraction = steps % scale, seconds = steps / scale;
  auto two = [](long value) {
    return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
  };
  text += two(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60) + ".";
  std::string digits = std::to_string(fraction);
  text += std::string(decimals - digits.size(), '0') + digits;
  return text;
}

struct DeepSkyTable {
  std::deque<std::string> texts;  // what the records' views look at
  std::vector<DeepSkyObject> objects;

  std::string_view kept(std::string text) { return texts.emplace_back(std::move(text)); }
};

// A row's value of a column written as planes of bytes (deep_sky_table.h).
template <std::size_t size>
long planeValue(const std::uint8_t (&column)[size][deepSkyCount], int row) {
  long value = 0;
  for (std::size_t plane = size; plane-- > 0;) value = value * 256 + column[plane][row];
  return value;
}

// A catalogue number kept as its step from the one before (deep_sky_table.h):
// 0 when none, else the number, and previous becomes it.
long numberOfStep(long stored, long& previous) {
  if (stored == 0) return 0;
  long step = stored - 1;
  previous += step % 2 == 0 ? step / 2 : -(step + 1) / 2;
  return previous;
}

DeepSkyTable builtTable() {
  DeepSkyTable table;
  table.objects.resize(deepSkyCount);
  long ra = 0, pgc = 0, ugc = 0;
  for (int i = 0; i < deepSkyCount; ++i) {
    DeepSkyObject& o = table.objects[i];
    ra += planeValue(deepSkyRaStep, i);
    long dec = planeValue(deepSkyDec, i) - deepSkyDecOffset;
    const int number = static_cast<int>(planeValue(deepSkyNumber, i));
    o.designation = table.kept(std::string(catalogueNames[deepSkyCatalogue[i]]) + " " +
                               std::to_string(number) + deepSkySuffixes[deepSkySuffix[i]]);
    if (deepSkyCatalogue[i] == 2) o.messier = number;
    o.type = deepSkyTypeNames[deepSkyType[i]];
    if (long magnitude = planeValue(deepSkyMagnitude, i); magnitude != 0)
      o.magnitude = static_cast<double>(magnitude - deepSkyMagnitudeOffset) / 100.0;
    if (long major = planeValue(deepSkyMajor, i); major != 0) o.majorArcmin = static_cast<double>(major) / 100.0;
    if (long minor = planeValue(deepSkyMinor, i); minor != 0) o.minorArcmin = static_cast<double>(minor) / 100.0;
    o.ra = static_cast<double>(ra) / 360000.0;
    o.dec = static_cast<double>(dec) / 36000.0;
    o.raText = table.kept(sexagesimal(ra, 2, false));
    o.decText = table.kept(sexagesimal(dec, 1, true));
    if (long pgcNumber = numberOfStep(planeValue(deepSkyPgcStep, i), pgc); pgcNumber != 0)
      o.otherNames.push_back(table.kept("PGC " + std::to_string(pgcNumber)));
    if (long ugcNumber = numberOfStep(planeValue(deepSkyUgcStep, i), ugc); ugcNumber != 0)
      o.otherNames.push_back(table.kept("UGC " + std::to_string(ugcNumber)));
  }
  for (const DeepSkyNumbered& m : deepSkyMessier) table.objects[m.row].messier = m.messier;
  for (const DeepSkyName& n : deepSkyNames) {
    std::string_view name = n.name;
    bool designation = name.substr(0, 4) == "NGC " || name.substr(0, 3) == "IC " ||
                       name.substr(0, 4) == "PGC " || name.substr(0, 4) == "UGC ";
    (designation ? table.objects[n.row].otherNames : table.objects[n.row].commonNames).push_back(name);
  }
  return table;
}

const DeepSkyTable& table() {
  // Built once and kept to the end of the process, not destroyed at exit.
  static const DeepSkyTable* built = new DeepSkyTable(builtTable());
  return *built;
}

// A name folded for matching (foldedName), its numbers without leading
// zeros, and "messier" before a number read as "m".
std::string matchKey(std::string_view name) {
  std::string folded = foldedName(name);
  std::string key;
  key.reserve(folded.size());
  for (std::size_t i = 0; i < folded.size(); ++i) {
    char c = folded[i];
    bool digit = c >= '0' && c <= '9';
    bool startsNumber = digit && (key.empty() || key.back() < '0' || key.back() > '9');
    bool more = i + 1 < folded.size() && folded[i + 1] >= '0' && folded[i + 1] <= '9';
    if (c == '0' && startsNumber && more) continue;  // a leading zero
    key += c;
  }
  if (key.size() > 7 && key.compare(0, 7, "messier") == 0 && key[7] >= '0' && key[7] <= '9')
    key.erase(1, 6);
  return key;
}

// One name of an object as matched, sorted by key.
struct Entry {
  std::string key;
  std::uint32_t row;
  std::uint8_t rank;  // 0: the designation or Messier number; 1: another name
};

const std::vector<Entry>& nameIndex() {
  // Built once and kept to the end of the process, not destroyed at exit.
  static const std::vector<Entry>* index = [] {
    auto* built = new std::vector<Entry>;
    const std::vector<DeepSkyObject>& objects = table().objects;
    built->reserve(objects.size() * 3);
    for (std::uint32_t row = 0; row < objects.size(); ++row) {
      const DeepSkyObject& o = objects[row];
      built->push_back({matchKey(o.designation), row, 0});
      if (o.messier != 0) built->push_back({"m" + std::to_string(o.messier), row, 0});
      for (std::string_view name : o.otherNames) built->push_back({matchKey(name), row, 1});
      for (std::string_view name : o.commonNames) built->push_back({matchKey(name), row, 1});
    }
    std::sort(built->begin(), built->end(), [](const Entry& a, const Entry& b) {
      return a.key != b.key ? a.key < b.key : a.row != b.row ? a.row < b.row : a.rank < b.rank;
    });
    // An object's name given twice (M 40 as its Messier number and its
    // designation; NGC 224 as M 31's designation and another name) once,
    // at its best rank.
    built->erase(std::unique(built->begin(), built->end(),
                             [](const Entry& a, const Entry& b) { return a.key == b.key && a.row == b.row; }),
                 built->end());
    return built;
  }();
  return *index;
}

}  // namespace

const std::vector<DeepSkyObject>& deepSkyObjects() { return table().objects; }

std::vector<std::string_view> deepSkyTypes() {
  return std::vector<std::string_view>(std::begin(deepSkyTypeNames), std::end(deepSkyTypeNames));
}

std::string deepSkyName(const DeepSkyObject& object) {
  if (object.messier != 0) return "M " + std::to_string(object.messier);
  return std::string(object.designation);
}

std::vector<const DeepSkyObject*> findDeepSky(std::string_view typed) {
  std::vector<const DeepSkyObject*> found;
  std::string key = matchKey(typed);
  if (key.empty()) return found;
  const std::vector<Entry>& index = nameIndex();
  auto first = std::lower_bound(index.begin(), index.end(), key,
                                [](const Entry& e, const std::string& k) { return e.key < k; });
  auto last = first;
  std::uint8_t best = 1;
  for (; last != index.end() && last->key == key; ++last) best = std::min(best, last->rank);
  for (auto e = first; e != last; ++e)
    if (e->rank == best) found.push_back(&deepSkyObjects()[e->row]);
  return found;
}

const std::vector<std::string_view>& deepSkyNamesForSuggestions() {
  static const std::vector<std::string_view> names = [] {
    static std::deque<std::string> messierNames;
    std::vector<std::string_view> built;
    for (const DeepSkyObject& o : deepSkyObjects()) {
      if (o.messier != 0) built.push_back(messierNames.emplace_back("M " + std::to_string(o.messier)));
      built.push_back(o.designation);
      for (std::string_view name : o.commonNames) built.push_back(name);
    }
    return built;
  }();
  return names;
}

}  // namespace quelmaris::night
