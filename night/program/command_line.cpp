#include "night/program/command_line.h"

#include <algorithm>
#include <cmath>

#include "night/plan/object_names.h"
#include "night/plan/tonight_list.h"
#include "night/numbers/nearest_names.h"
#include "night/numbers/decimal_text.h"
#include "night/output/time_text.h"

namespace quelmaris::night {
namespace {

std::string_view trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

bool isUnsignedDecimal(std::string_view text) {
  return !text.empty() && text[0] != '-' && text[0] != '+';
}

// A decimal, or D:M or D:M:S with a leading sign for the whole angle;
// minutes and seconds each below 60.
std::optional<TypedAngle> parseAngle(std::string_view text) {
  TypedAngle angle;
  if (text.find(':') == std::string_view::npos) {
    std::optional<double> value = parseDecimal(text);
    if (!value) return std::nullopt;
    angle.value = *value;
    angle.fields[0] = std::string(text);
    return angle;
  }
  bool negative = !text.empty() && text[0] == '-';
  std::string_view sign = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? text.substr(0, 1)
                                                                                 : std::string_view{};
  std::vector<std::string_view> parts = split(text.substr(sign.size()), ':');
  if (parts.size() > 3) return std::nullopt;
  double scale = 1, total = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!isUnsignedDecimal(parts[i])) return std::nullopt;
    std::optional<double> value = parseDecimal(parts[i]);
    if (!value || (i > 0 && *value >= 60)) return std::nullopt;
    total += *value / scale;
    scale *= 60;
    angle.fields[i] = i == 0 ? std::string(sign) + std::string(parts[i]) : std::string(parts[i]);
  }
  angle.value = negative ? -total : total;
  return angle;
}

bool validUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    std::uint32_t code = length == 1 ? lead : lead & (0x7f >> length);
    for (int j = 1; j < length; ++j) {
      unsigned char next = static_cast<unsigned char>(text[i + j]);
      if ((next >> 6) != 2) return false;
      code = (code << 6) | (next & 0x3f);
    }
    static constexpr std::uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
      return false;
    i += length;
  }
  return true;
}

// Whether parseObject's reason is a name that no catalogue knows (which an
// elements file may know).
bool unknownName(std::string_view reason) { return reason.substr(0, 16) == "unknown object \""; }

// NAME=RA,DEC, or the NAME of a body, a star or a deep-sky object
// (resolveObjectName, its nearest names only when suggest); false with the reason in error. The
// place holds no '=', so the name is all before the last one and may hold
// '=' itself.
bool parseObject(std::string_view text, TypedObject& object, std::string& error, bool suggest) {
  std::size_t equals = text.rfind('=');
  std::string_view name = trimmed(text.substr(0, equals));
  if (equals == std::string_view::npos && (name.empty() || text.find(',') != std::string_view::npos)) {
    error = "expected NAME=RA,DEC or the name of a known object";
    return false;
  }
  if (!validUtf8(name)) {
    error = "the name is not UTF-8 text";
    return false;
  }
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      // Quoted with its control characters written out, so the message
      // says which name it is.
      error = "the name \"" + printableLine(name) + "\" holds a control character";
      return false;
    }
  }
  if (equals == std::string_view::npos) return resolveObjectName(name, object, error, suggest);
  std::vector<std::string_view> place = split(text.substr(equals + 1), ',');
  if (name.empty() || place.size() != 2) {
    error = "expected NAME=RA,DEC";
    return false;
  }
  std::optional<TypedAngle> ra = parseAngle(trimmed(place[0]));
  if (!ra || ra->value < 0 || ra->value >= 24) {
    error = "expected RA as H:M:S or decimal hours, 0 to 24";
    return false;
  }
  std::optional<TypedAngle> dec = parseAngle(trimmed(place[1]));
  if (!dec || dec->value < -90 || dec->value > 90) {
    error = "expected DEC as D:M:S or decimal degrees, -90 to 90";
    return false;
  }
  object.name = std::string(name);
  object.ra = *ra;
  object.dec = *dec;
  return true;
}

std::optional<CivilDate> parseDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int values[3] = {0, 0, 0};
  const int starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
  for (int part = 0; part < 3; ++part) {
    for (int i = 0; i < lengths[part]; ++i) {
      char c = text[starts[part] + i];
      if (c < '0' || c > '9') return std::nullopt;
      values[part] = values[part] * 10 + (c - '0');
    }
  }
  CivilDate date{values[0], values[1], values[2]};
  if (date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > daysInMonth(date.year, date.month))
    return std::nullopt;
  return date;
}

std::optional<double> parseBounded(std::string_view text, double low, double high) {
  std::optional<double> value = parseDecimal(text);
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

struct Parser {
  NightRequest request;
  std::string error;
  bool seen[24] = {};
  std::size_t objectOptions = 0;  // --object options read so far
  bool objectsGiven = false;      // --object or --objects given
  bool withElements = false;      // --elements given: unknown names are left for its files
};

// "1st", "2nd", "3rd", "4th", ..., "11th", "21st".
std::string ordinal(std::size_t n) {
  const char* suffix = (n % 100 >= 11 && n % 100 <= 13) ? "th"
                       : n % 10 == 1                     ? "st"
                       : n % 10 == 2                     ? "nd"
                       : n % 10 == 3                     ? "rd"
                                                         : "th";
  return std::to_string(n) + suffix;
}

bool reject(Parser& parser, std::string_view option, std::string_view expected) {
  parser.error = std::string(option) + ": " + std::string(expected);
  return false;
}

enum OptionIndex {
  siteOption, zoneOption, dateOption, kOption, minAltitudeOption, maxAirmassOption,
  darkOption, moonDistanceOption, moonDownOption, stepOption, modelOption, formatOption,
};

bool takeSite(Parser& parser, std::string_view value) {
  std::vector<std::string_view> parts = split(value, ',');
  const char* expected = "expected LAT,LON[,HEIGHT]: degrees as decimal or D:M:S (north and east "
                         "positive), height in metres";
  if (parts.size() < 2 || parts.size() > 3) return reject(parser, "--site", expected);
  std::optional<TypedAngle> latitude = parseAngle(parts[0]);
  if (!latitude) return reject(parser, "--site", expected);
  if (latitude->value < -90 || latitude->value > 90)
    return reject(parser, "--site", "the latitude must be within -90 to 90 degrees");
  std::optional<TypedAngle> longitude = parseAngle(parts[1]);
  if (!longitude) return reject(parser, "--site", expected);
  if (longitude->value < -180 || longitude->value > 180)
    return reject(parser, "--site", "the longitude must be within -180 to 180 degrees");
  if (parts.size() == 3) {
    std::optional<double> height = parseBounded(parts[2], -1000, 100000);
    if (!height) return reject(parser, "--site", "the height must be metres, -1000 to 100000");
    parser.request.height = *height;
  }
  parser.request.latitude = *latitude;
  parser.request.longitude = *longitude;
  return true;
}

bool takeK(Parser& parser, std::string_view value) {
  for (std::string_view part : split(value, ',')) {
    std::optional<double> k = parseBounded(part, 0, 100);
    if (!k) return reject(parser, "--k", "expected K[,K...]: extinction coefficients, 0 to 100 magnitudes per air mass");
    parser.request.constraints.k.push_back(*k);
    parser.request.kFields.emplace_back(part);
  }
  return true;
}

bool takeStep(Parser& parser, std::string_view value) {
  std::optional<double> minutes = parseDecimal(value);
  const char* expected = "expected MINUTES: more than 0 and at most 1440, in whole seconds (0.5 is 30 s)";
  if (!minutes || !(*minutes > 0) || *minutes > 1440) return reject(parser, "--step", expected);
  double seconds = *minutes * 60;
  double whole = std::floor(seconds + 0.5);
  if (std::fabs(seconds - whole) > 1e-6 * (1 + whole) || whole < 1)
    return reject(parser, "--step", expected);
  parser.request.stepSeconds = static_cast<int>(whole);
  return true;
}

bool takeObjectsFile(Parser& parser, std::string_view path, FileReader readFile) {
  std::string text;
  if (readFile == nullptr || !readFile(std::string(path), text))
    return reject(parser, "--objects", std::string(path) + " cannot be read");
  return parseObjectsText(text, path, parser.request.objects, parser.error,
                          parser.withElements ? &parser.request.pendingNames : nullptr);
}

// "a, b, c or d".
std::string alternatives(const std::vector<std::string_view>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string(names[i]);
  return text;
}

bool takeCatalogue(Parser& parser, std::string_view value) {
  std::vector<Catalogue>& catalogues = parser.request.listing.catalogues;
  auto add = [&](Catalogue c) {
    if (std::find(catalogues.begin(), catalogues.end(), c) == catalogues.end()) catalogues.push_back(c);
  };
  if (foldedName(value) == "all") {
    // The built-in catalogues; the elements files' bodies are asked for
    // by name.
    for (Catalogue c : {Catalogue::planets, Catalogue::stars, Catalogue::messier, Catalogue::ngc, Catalogue::ic}) add(c);
    return true;
  }
  std::optional<Catalogue> catalogue = findCatalogue(value);
  if (!catalogue)
    return reject(parser, "--catalog", "unknown catalogue \"" + std::string(value) +
                                           "\"; expected messier, ngc, ic, stars, planets, elements or all");
  add(*catalogue);
  return true;
}

bool takeType(Parser& parser, std::string_view value) {
  const std::vector<std::string_view>& types = listingTypes();
  const std::string folded = foldedName(value);
  for (std::string_view type : types) {
    if (folded.empty() || foldedName(type) != folded) continue;
    std::vector<std::string>& asked = parser.request.listing.types;
    if (std::find(asked.begin(), asked.end(), type) == asked.end()) asked.emplace_back(type);
    return true;
  }
  return reject(parser, "--type", "unknown type \"" + std::string(value) + "\"; expected " + alternatives(types));
}

// A whole number of 1 to 100000, in decimal digits alone.
std::optional<std::size_t> parseCount(std::string_view text) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  std::size_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  if (n < 1 || n > mostObjects) return std::nullopt;
  return n;
}

// The options given at most once, in the order of parser.seen.
constexpr std::string_view singleOptionNames[] = {
    "--site", "--zone", "--date", "--k", "--min-altitude", "--max-airmass", "--dark",
    "--moon-distance", "--moon-down", "--step", "--model", "--format",
    "--brighter-than", "--min-window", "--sort", "--top", "--from", "--to", "--nights", "--best"};

bool seenOption(const Parser& parser, std::string_view name) {
  return parser.seen[std::find(std::begin(singleOptionNames), std::end(singleOptionNames), name) -
                     std::begin(singleOptionNames)];
}

bool takeValue(Parser& parser, std::string_view option, std::string_view value, FileReader readFile) {
  for (std::size_t i = 0; i < std::size(singleOptionNames); ++i) {
    if (option != singleOptionNames[i]) continue;
    if (parser.seen[i]) return reject(parser, option, "given more than once");
    parser.seen[i] = true;
  }
  NightRequest& request = parser.request;
  if (option == "--site") return takeSite(parser, value);
  if (option == "--zone") {
    if (value.empty()) return reject(parser, option, "expected an IANA zone name, UTC or UTC+HH:MM");
    request.zone = std::string(value);
    return true;
  }
  if (option == "--date") {
    std::optional<CivilDate> date = parseDate(value);
    if (!date) return reject(parser, option, "expected YYYY-MM-DD, a date of the calendar");
    if (date->year < firstYear || date->year > lastYear)
      return reject(parser, option, "the model holds for the years 1900 to 2100");
    request.date = date;
    return true;
  }
  if (option == "--from" || option == "--to") {
    std::optional<CivilDate> date = parseDate(value);
    if (!date) return reject(parser, option, "expected YYYY-MM-DD, a date of the calendar");
    if (date->year < firstYear || date->year > lastYear)
      return reject(parser, option, "the model holds for the years 1900 to 2100");
    SeasonRequest& season = request.season ? *request.season : request.season.emplace();
    (option == "--from" ? season.from : season.to) = date;
    return true;
  }
  if (option == "--nights") {
    std::optional<std::size_t> count = parseCount(value);
    if (!count || *count > static_cast<std::size_t>(mostNights))
      return reject(parser, option, "expected a whole number of nights, 1 to 3660");
    SeasonRequest& season = request.season ? *request.season : request.season.emplace();
    season.nights = static_cast<int>(*count);
    return true;
  }
  if (option == "--best") {
    SeasonRequest& season = request.season ? *request.season : request.season.emplace();
    if (value == "window") season.best = BestNight::window;
    else if (value == "airmass") season.best = BestNight::airmass;
    else if (value == "moon") season.best = BestNight::moonDown;
    else return reject(parser, option, "expected window, airmass or moon");
    return true;
  }
  if (option == "--object" || option == "--objects") parser.objectsGiven = true;
  if (option == "--object") {
    TypedObject object;
    std::string reason;
    ++parser.objectOptions;
    const std::string after = " (the " + ordinal(parser.objectOptions) + " --object)";
    if (!parseObject(value, object, reason, !parser.withElements)) {
      if (!parser.withElements || !unknownName(reason)) return reject(parser, option, reason + after);
      // Left for the elements files.
      object.name = std::string(trimmed(value));
      object.kind = ObjectKind::smallBody;
      request.pendingNames.push_back({request.objects.size(), std::string(option) + ": ", after});
    }
    if (request.objects.size() >= mostObjects) return reject(parser, option, "at most 100000 objects");
    request.objects.push_back(object);
    return true;
  }
  if (option == "--elements") {
    if (value.empty()) return reject(parser, option, "expected a file of comets' or minor planets' elements");
    request.elementsFiles.emplace_back(value);
    return true;
  }
  if (option == "--objects") return takeObjectsFile(parser, value, readFile);
  if (option == "--k") return takeK(parser, value);
  if (option == "--min-altitude") {
    std::optional<double> degrees = parseBounded(value, -90, 90);
    if (!degrees) return reject(parser, option, "expected degrees, -90 to 90");
    request.constraints.minAltitude = *degrees;
    return true;
  }
  if (option == "--max-airmass") {
    std::optional<double> airmass = parseBounded(value, 1, 1e6);
    if (!airmass) return reject(parser, option, "expected an air mass of 1 or more");
    request.constraints.maxAirmass = airmass;
    return true;
  }
  if (option == "--moon-distance") {
    std::optional<double> degrees = parseBounded(value, 0, 180);
    if (!degrees) return reject(parser, option, "expected degrees, 0 to 180");
    request.constraints.moonDistance = degrees;
    return true;
  }
  if (option == "--dark") {
    if (value == "civil") request.constraints.darkness = Darkness::civil;
    else if (value == "nautical") request.constraints.darkness = Darkness::nautical;
    else if (value == "astronomical") request.constraints.darkness = Darkness::astronomical;
    else return reject(parser, option, "expected civil, nautical or astronomical");
    return true;
  }
  if (option == "--moon-down") {
    request.constraints.moonDown = true;
    return true;
  }
  if (option == "--list-stars") {
    request.listStars = true;
    return true;
  }
  if (option == "--night") {
    request.nightPalette = true;
    return true;
  }
  if (option == "--step") return takeStep(parser, value);
  if (option == "--model") {
    if (value == "modern") request.model = Model::modern;
    else if (value == "calculator") request.model = Model::calculator;
    else return reject(parser, option, "expected modern or calculator");
    return true;
  }
  if (option == "--format") {
    if (value == "text") request.format = Format::text;
    else if (value == "json") request.format = Format::json;
    else if (value == "csv") request.format = Format::csv;
    else if (value == "svg") request.format = Format::svg;
    else return reject(parser, option, "expected text, json, csv or svg");
    return true;
  }
  if (option == "--catalog") return takeCatalogue(parser, value);
  if (option == "--type") return takeType(parser, value);
  if (option == "--brighter-than") {
    std::optional<double> magnitude = parseBounded(value, -30, 30);
    if (!magnitude) return reject(parser, option, "expected a magnitude, a decimal number from -30 to 30");
    request.listing.brighterThan = magnitude;
    return true;
  }
  if (option == "--min-window") {
    std::optional<double> hours = parseBounded(value, 0, 24);
    if (!hours) return reject(parser, option, "expected hours, 0 to 24");
    request.listing.minWindowHours = *hours;
    return true;
  }
  if (option == "--sort") {
    if (value == "window") request.listing.order = ListingOrder::window;
    else if (value == "transit") request.listing.order = ListingOrder::transit;
    else return reject(parser, option, "expected window or transit");
    return true;
  }
  if (option == "--top") {
    std::optional<std::size_t> count = parseCount(value);
    if (!count) return reject(parser, option, "expected a whole number of objects, 1 to 100000");
    request.listing.top = count;
    return true;
  }
  if (option == "--help") {
    request.help = true;
    return true;
  }
  if (option == "--version") {
    request.version = true;
    return true;
  }
  return reject(parser, option, "not an option of quelmaris-night");
}

// The listing's options go with --catalog, and --catalog with neither
// named objects nor the calculator's model (which has no windows).
bool checkListing(Parser& parser) {
  const NightRequest& request = parser.request;
  const ListingRequest& listing = request.listing;
  if (listing.catalogues.empty()) {
    static constexpr std::string_view filters[] = {"--brighter-than", "--min-window", "--sort", "--top"};
    for (std::string_view filter : filters) {
      // A season counts the nights with a window of --min-window.
      if (filter == "--min-window" && request.season) continue;
      if (seenOption(parser, filter))
        return reject(parser, filter, "goes with --catalog (a listing of what is up tonight)");
    }
    if (!listing.types.empty()) return reject(parser, "--type", "goes with --catalog (a listing of what is up tonight)");
    return true;
  }
  if (!request.objects.empty() || parser.objectsGiven)
    return reject(parser, "--catalog", "lists whole catalogues; give --object and --objects without it");
  if (request.model == Model::calculator)
    return reject(parser, "--catalog", "lists the modern model's windows; --model calculator has none");
  if (std::find(listing.catalogues.begin(), listing.catalogues.end(), Catalogue::elements) != listing.catalogues.end() &&
      request.elementsFiles.empty())
    return reject(parser, "--catalog", "elements lists the bodies of the elements files; give them with --elements FILE");
  return true;
}

// A season: --from with --to, or --nights (from --date or tonight); each
// night planned as a night is, so with the modern model's windows.
bool checkSeason(Parser& parser) {
  NightRequest& request = parser.request;
  if (!request.season) return true;
  const SeasonRequest& season = *request.season;
  if (season.from && season.nights)
    return reject(parser, "--nights", "counts nights from --date; give --from with --to, or --nights");
  if (!season.from && !season.nights) {
    if (season.to) return reject(parser, "--to", "goes with --from (the season's first evening)");
    return reject(parser, "--best", "goes with --from and --to, or --nights (a season)");
  }
  if (season.from && !season.to) return reject(parser, "--from", "expected --to DATE as well (the season's last evening)");
  if (season.nights && season.to) return reject(parser, "--to", "goes with --from; --nights counts from --date");
  if (season.from && request.date)
    return reject(parser, "--date", "is one night; a season runs from --from to --to");
  if (!request.listing.catalogues.empty())
    return reject(parser, "--catalog", "lists one night; a season plans the objects of --object and --objects");
  if (request.model == Model::calculator)
    return reject(parser, "--model", "calculator has no windows; a season plans them in the modern model");
  if (season.from) {
    const std::int64_t first = daysFromCivil(*season.from), last = daysFromCivil(*season.to);
    if (last < first)
      return reject(parser, "--to", dateText(*season.to) + " is before --from " + dateText(*season.from));
    if (last - first + 1 > mostNights)
      return reject(parser, "--to", "a season of at most 3660 nights; " + dateText(*season.from) + " to " +
                                        dateText(*season.to) + " is " + std::to_string(last - first + 1));
  }
  if (season.nights && request.date) {
    const CivilDate end = civilFromDays(daysFromCivil(*request.date) + *season.nights - 1);
    if (end.year > lastYear)
      return reject(parser, "--nights", "the season would end on " + dateText(end) +
                                            "; the model holds for the years 1900 to 2100");
  }
  return true;
}

bool isOption(std::string_view option) {
  static constexpr std::string_view options[] = {
      "--site", "--zone", "--date", "--object", "--objects", "--k", "--min-altitude",
      "--max-airmass", "--dark", "--moon-distance", "--moon-down", "--step", "--model", "--format",
      "--help", "--version", "--list-stars", "--night", "--catalog", "--type", "--brighter-than",
      "--min-window", "--sort", "--top", "--elements", "--from", "--to", "--nights", "--best"};
  for (std::string_view known : options)
    if (option == known) return true;
  return false;
}

bool takesValue(std::string_view option) {
  return option != "--moon-down" && option != "--help" && option != "--version" &&
         option != "--list-stars" && option != "--night";
}

constexpr std::string_view help = R"(Usage: quelmaris-night --site LAT,LON[,HEIGHT] [OPTION]...
The night at one site: the Sun's and Moon's events, each object's rising,
transit, setting and observing windows, and the sky at each step of the clock.

  --site LAT,LON[,HEIGHT]  degrees, decimal or D:M:S, north and east positive;
                           the height in metres
  --zone ZONE              IANA zone, UTC or UTC+HH:MM (east positive);
                           default: the system's
  --date YYYY-MM-DD        the evening's date, 1900 to 2100; default: tonight
  --object NAME=RA,DEC     an object (J2000): RA as H:M:S or decimal hours,
                           DEC as D:M:S or decimal degrees; or the NAME of a
                           planet, the Moon, a star of --list-stars or a
                           deep-sky object (M 31, NGC 7000, Orion Nebula)
  --objects FILE           objects, one a line as --object (# comments)
  --elements FILE          comets' and minor planets' elements in the Minor
                           Planet Center's formats (CometEls.txt, MPCORB.DAT);
                           --object then names them: 1P/Halley, C/2023 A3,
                           (433) Eros, 2024 YR4; may be repeated
  --k K[,K...]             extinction coefficients, magnitudes per air mass
  --min-altitude DEG       windows: the object at least this high
  --max-airmass X          windows: the air mass at most X
  --dark DEPTH             windows: civil, nautical or astronomical darkness
                           (the default)
  --moon-distance DEG      windows: at least this far from the Moon
  --moon-down              windows: the Moon below the horizon
  --step MINUTES           the table's step on the local clock, at most 1440,
                           in whole seconds (0.5 is 30 s; default 15)
  --model MODEL            modern (the default), or calculator: in each row
                           the numbers the calculator prints
  --format FORMAT          text (the default), json, csv, or svg: the night
                           as a chart
  --night                  the chart in deep red on black, for the telescope

A season of nights, instead of --date (every night planned as above):
  --from DATE --to DATE    every night from one evening to another, both
                           included, at most 3660 (--step is not used)
  --nights N               N nights from --date (or tonight)
  --min-window HOURS       nights with a window at least this long count
                           (default 1)
  --best CHOICE            an object's best night: the longest window
                           (window, the default), the lowest air mass at
                           the best time (airmass), or the longest window
                           with the Moon down (moon)

What is up tonight, instead of --object:
  --catalog NAME           every object of messier, ngc, ic, stars, planets
                           (with the Moon), elements (the bodies of
                           --elements) or all (but elements); may be
                           repeated: those with a window tonight, one line
                           each, longest first
  --type TYPE              only this type (galaxy, open cluster, globular
                           cluster, planetary nebula, nebula, star, planet,
                           moon, comet, minor planet, ...); may be repeated
  --brighter-than MAG      only objects of magnitude MAG or brighter
  --min-window HOURS       the longest window at least this long (default 1)
  --sort ORDER             window (the default: longest first) or transit
  --top N                  the first N only (the chart: the first 10 or N)
  --list-stars             the named stars (--object NAME takes one by name)
  --help                   this text
  --version                the program's and the zone data's versions

Examples:
  quelmaris-night --site 40.4461,-79.9822 --zone America/New_York \
      --date 2020-07-14 --object Vega=18:36:56.34,+38:47:01.3 --k 0.2 \
      --max-airmass 2
  quelmaris-night --site 40.4461,-79.9822 --zone America/New_York \
      --date 2020-07-14 --catalog messier --max-airmass 2 --top 20
  quelmaris-night --site 52.52,13.405 --zone Europe/Berlin \
      --from 2027-01-01 --to 2027-12-31 --object "M 31" --moon-down
)";

}  // namespace

std::string_view helpText() { return help; }

std::string printableLine(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string line;
  line.reserve(text.size());
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      line += c;
    } else {
      line += "\\x";
      line += hex[byte >> 4];
      line += hex[byte & 15];
    }
  }
  return line;
}

bool parseObjectsText(std::string_view text, std::string_view fileName,
                      std::vector<TypedObject>& objects, std::string& error,
                      std::vector<NightRequest::PendingName>* pending) {
  std::size_t lineNumber = 0, start = 0;
  // A byte-order mark, as editors on Windows save UTF-8, is not text.
  if (text.substr(0, 3) == "\xef\xbb\xbf") start = 3;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    std::string where = std::string(fileName) + ":" + std::to_string(lineNumber) + ": ";
    if (line.size() > longestObjectsLine) {
      error = printableLine(where) + "a line of more than 1000 characters";
      return false;
    }
    std::string_view content = trimmed(line);
    if (content.empty() || content[0] == '#') continue;
    TypedObject object;
    std::string reason;
    if (!parseObject(content, object, reason, pending == nullptr)) {
      if (pending == nullptr || !unknownName(reason)) {
        error = printableLine(where) + reason;
        return false;
      }
      // Left for the elements files.
      object.name = std::string(content);
      object.kind = ObjectKind::smallBody;
      pending->push_back({objects.size(), printableLine(where), ""});
    }
    if (objects.size() >= mostObjects) {
      error = printableLine(where) + "at most 100000 objects";
      return false;
    }
    objects.push_back(object);
  }
  return true;
}

CommandLineResult parseCommandLine(const std::vector<std::string_view>& args, FileReader readFile) {
  Parser parser;
  bool ok = true;
  // Names no catalogue knows wait for the elements files, wherever
  // --elements stands.
  for (std::string_view arg : args)
    if (arg == "--elements" || arg.substr(0, 11) == "--elements=") parser.withElements = true;
  for (std::size_t i = 0; ok && i < args.size(); ++i) {
    std::string_view option = args[i];
    std::optional<std::string_view> value;
    if (option.substr(0, 2) == "--") {
      std::size_t equals = option.find('=');
      if (equals != std::string_view::npos) {
        value = option.substr(equals + 1);
        option = option.substr(0, equals);
      }
    } else {
      ok = reject(parser, option, "not an option of quelmaris-night (options start with --)");
      break;
    }
    if (!isOption(option)) {
      ok = reject(parser, option, "not an option of quelmaris-night");
      break;
    }
    if (!takesValue(option)) {
      if (value) {
        ok = reject(parser, option, "takes no value");
      } else {
        ok = takeValue(parser, option, {}, readFile);
      }
      continue;
    }
    if (!value) {
      if (i + 1 >= args.size()) {
        ok = reject(parser, option, "a value is missing");
        break;
      }
      value = args[++i];
    }
    ok = takeValue(parser, option, *value, readFile);
  }
  bool nothingComputed = parser.request.help || parser.request.version || parser.request.listStars;
  if (ok && !nothingComputed && !parser.seen[siteOption]) ok = reject(parser, "--site", "missing: expected LAT,LON[,HEIGHT]");
  if (ok && !nothingComputed) ok = checkSeason(parser);
  if (ok && !nothingComputed) ok = checkListing(parser);
  CommandLineResult result;
  result.ok = ok;
  if (ok) result.request = std::move(parser.request);
  else result.error = printableLine(parser.error);
  return result;
}

}  // namespace quelmaris::night
