// The Minor Planet Center's element lines, column by column. CometEls.txt
// (the "Ephemerides and Orbital Elements" layout of the MPC's export format
// for comet orbits), in columns:
//    1-4 periodic comet number    5 orbit type    6-12 packed provisional
//    designation (or, for a numbered comet, blank but for a fragment's
//    letters in 11-12)    15-18 perihelion year    20-21 month
//    23-29 day (TT)    31-39 q (AU)    42-49 e    52-59 argument of
//    perihelion    62-69 node    72-79 inclination (J2000)    82-85 epoch
//    year    86-87 month    88-89 day (blank: no epoch)    92-95 H
//    97-100 G    103-158 designation and name    160-168 reference
// MPCORB.DAT (the export format for minor planet orbits):
//    1-7 packed designation    9-13 H    15-19 G    21-25 packed epoch
//    (.0 TT)    27-35 mean anomaly    38-46 argument of perihelion
//    49-57 node    60-68 inclination (J2000)    71-79 e    81-91 mean
//    daily motion (degrees a day)    93-103 a (AU)    106 U
//    108-116 reference ... 167-194 readable designation
//    195-202 date of last observation
//
// A comet's G blank: 4.0. The format gives G as an f4.0 slope parameter
// with H in m = H + 5 log delta + 2.5 G log r and names no value for a
// blank one; 4.0 (that is 10 log r, the "n = 4" law conventional for comets
// of unknown activity) is what the MPC itself writes for most comets: 747
// of the 952 comets of the MPC's comet elements that Debian's kstars-data
// carries (cometels.json.gz), the next most common being 2.0 with 72.
#include "night/catalogues/orbital_elements.h"

#include <cmath>
#include <cstdint>

#include "night/numbers/decimal_text.h"

namespace quelmaris::night {
namespace {

constexpr double kBlankCometG = 4.0;
constexpr double kBlankMinorPlanetG = 0.15;
constexpr std::string_view kCometTypes = "CPDXIA";
// Half-months A-Y and the order within one A-Z, both without I.
constexpr std::string_view kOrderLetters = "ABCDEFGHJKLMNOPQRSTUVWXYZ";

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool allBlank(std::string_view text) {
  for (char c : text)
    if (!isBlank(c)) return false;
  return true;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Columns first..last (from 1, inclusive) of line, as much of them as the
// line has.
std::string_view columns(std::string_view line, std::size_t first, std::size_t last) {
  if (line.size() < first) return {};
  return line.substr(first - 1, last - first + 1);
}

// 0-9, A-Z, a-z as 0 to 61; -1 for anything else.
int base62(char c) {
  if (isDigit(c)) return c - '0';
  if (isUpper(c)) return c - 'A' + 10;
  if (isLower(c)) return c - 'a' + 36;
  return -1;
}

bool isHalfMonth(char c) { return c != 'Z' && kOrderLetters.find(c) != std::string_view::npos; }
bool isOrderLetter(char c) { return kOrderLetters.find(c) != std::string_view::npos; }

// An optional sign and 1 to 9 digits, nothing else.
std::optional<int> parseInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (!isDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

bool isLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(std::int64_t year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// The JD of 0h on a date of the proleptic Gregorian calendar.
double julianDayAt0h(std::int64_t year, int month, int day) {
  // Days from 1970-01-01, counting years from March so that leap days end
  // them (H. Hinnant's days_from_civil).
  const std::int64_t y = month <= 2 ? year - 1 : year;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yearOfEra = y - era * 400;
  const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const std::int64_t days = era * 146097 + dayOfEra - 719468;
  return static_cast<double>(days) + 2440587.5;
}

std::string numberText(std::int64_t value) { return std::to_string(value); }

// The year of a packed provisional designation or date: I, J, K for the
// centuries 18, 19, 20 and two digits.
std::optional<int> packedYear(std::string_view three) {
  if (three.size() < 3 || three[0] < 'I' || three[0] > 'K' || !isDigit(three[1]) || !isDigit(three[2]))
    return std::nullopt;
  return (three[0] - 'I' + 18) * 100 + (three[1] - '0') * 10 + (three[2] - '0');
}

// A 7-column provisional designation of a minor planet ("K07Tf8A"), of a
// comet ("K23A030", "J94P01b"), extended ("_QC0aEM") or of a survey
// ("PLS2040"): whether it is one, and, given text, written out there.
bool readProvisional(std::string_view p, std::string* text) {
  if (p.size() != 7) return false;
  if (p[0] == '_') {
    const int year = base62(p[1]);
    if (year < 0 || !isHalfMonth(p[2])) return false;
    std::int64_t count = 0;
    for (std::size_t i = 3; i < 7; ++i) {
      const int digit = base62(p[i]);
      if (digit < 0) return false;
      count = count * 62 + digit;
    }
    if (text) *text = numberText(2000 + year) + ' ' + p[2] + kOrderLetters[count % 25] + numberText(620 + count / 25);
    return true;
  }
  for (std::string_view survey : {"PLS", "T1S", "T2S", "T3S"}) {
    if (p.substr(0, 3) != survey) continue;
    const std::optional<int> number = parseInteger(p.substr(3));
    if (!number || *number <= 0 || p[3] == '+' || p[3] == '-') return false;
    const char* suffix = survey == "PLS" ? " P-L" : survey == "T1S" ? " T-1" : survey == "T2S" ? " T-2" : " T-3";
    if (text) *text = numberText(*number) + suffix;
    return true;
  }
  const std::optional<int> year = packedYear(p);
  const int tens = base62(p[4]);
  if (!year || !isHalfMonth(p[3]) || tens < 0 || !isDigit(p[5])) return false;
  const int count = tens * 10 + (p[5] - '0');
  if (isOrderLetter(p[6])) {  // a minor planet: letter, then the cycle count
    if (text) {
      *text = numberText(*year) + ' ' + p[3] + p[6];
      if (count > 0) *text += numberText(count);
    }
    return true;
  }
  if (count == 0) return false;  // a comet: the order within the half-month
  if (p[6] != '0' && !isLower(p[6])) return false;
  if (text) {
    *text = numberText(*year) + ' ' + p[3] + numberText(count);
    if (p[6] != '0') *text += std::string("-") + static_cast<char>(p[6] - 'a' + 'A');
  }
  return true;
}

std::optional<std::string> unpackProvisional(std::string_view p) {
  std::string text;
  if (!readProvisional(p, &text)) return std::nullopt;
  return text;
}

// A comet's provisional designation: a comet's ("K23A030", "J94P01b") or,
// for one first designated as a minor planet, a minor planet's ("J98V24S",
// P/1998 VS24).
std::optional<std::string> unpackCometProvisional(std::string_view p) { return unpackProvisional(p); }

// A minor planet's number packed in 5 columns.
std::optional<std::int64_t> unpackNumber(std::string_view p) {
  if (p.size() != 5) return std::nullopt;
  if (p[0] == '~') {
    std::int64_t value = 0;
    for (std::size_t i = 1; i < 5; ++i) {
      const int digit = base62(p[i]);
      if (digit < 0) return std::nullopt;
      value = value * 62 + digit;
    }
    return 620000 + value;
  }
  const int high = base62(p[0]);
  if (high < 0) return std::nullopt;
  std::int64_t value = high;
  for (std::size_t i = 1; i < 5; ++i) {
    if (!isDigit(p[i])) return std::nullopt;
    value = value * 10 + (p[i] - '0');
  }
  return value > 0 ? std::optional<std::int64_t>(value) : std::nullopt;
}

// A minor planet's packed number or provisional designation, not a
// comet's: whether it is one, and, given text, written out there.
bool readMinorPlanetDesignation(std::string_view p, std::string* text) {
  if (p.size() == 5) {
    const std::optional<std::int64_t> number = unpackNumber(p);
    if (!number) return false;
    if (text) *text = numberText(*number);
    return true;
  }
  // A comet's ends in '0' or a fragment's letter; an extended or a survey
  // designation may end in anything.
  const bool survey = p.size() == 7 && p[2] == 'S' && (p[0] == 'P' || p[0] == 'T');
  if (p.size() == 7 && (p[6] == '0' || isLower(p[6])) && p[0] != '_' && !survey) return false;
  return readProvisional(p, text);
}

std::optional<std::string> unpackMinorPlanet(std::string_view p) {
  std::string text;
  if (!readMinorPlanetDesignation(p, &text)) return std::nullopt;
  return text;
}

// The 12 columns of CometEls.txt's designation: "0001P       ",
// "0051P      a", "    CK23A030".
std::optional<std::string> unpackCometColumns(std::string_view p) {
  if (p.size() != 12 || kCometTypes.find(p[4]) == std::string_view::npos) return std::nullopt;
  const std::string_view number = p.substr(0, 4), rest = p.substr(5);
  if (allBlank(number)) {
    const std::optional<std::string> provisional = unpackCometProvisional(rest);
    if (!provisional) return std::nullopt;
    return std::string(1, p[4]) + '/' + *provisional;
  }
  // Zero-padded, as the MPC writes it; blanks first are taken too.
  const std::string_view digits = number.substr(number.find_first_not_of(' '));
  for (char c : digits)
    if (!isDigit(c)) return std::nullopt;
  const std::optional<int> value = parseInteger(digits);
  if (!value || *value <= 0) return std::nullopt;
  std::string text = numberText(*value) + p[4];
  if (!allBlank(rest.substr(0, 5))) return std::nullopt;
  // A fragment's one or two letters end in column 12.
  const std::string_view fragment = rest.substr(rest[5] == ' ' ? 6 : 5);
  if (fragment == " ") return text;
  text += '-';
  for (char c : fragment) {
    if (!isLower(c)) return std::nullopt;
    text += static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The JD of a comet's perihelion from its year, month and day.fraction
// columns; none when a field is not one.
std::optional<double> cometTime(std::string_view yearText, std::string_view monthText, std::string_view dayText) {
  const std::optional<int> year = parseInteger(trimmed(yearText));
  const std::optional<int> month = parseInteger(trimmed(monthText));
  const std::optional<double> day = parseDecimal(trimmed(dayText));
  if (!year || !month || *month < 1 || *month > 12 || !day || !(*day >= 0 && *day < 32)) return std::nullopt;
  return julianDayAt0h(*year, *month, 1) + (*day - 1);
}

// Whether text is a provisional designation written out ("2003 RM",
// "1999 AB12", "2040 P-L") rather than a name.
bool looksProvisional(std::string_view text) {
  if (text.size() < 7 || !isDigit(text[0]) || !isDigit(text[1]) || !isDigit(text[2]) || !isDigit(text[3]) ||
      text[4] != ' ')
    return false;
  const std::string_view rest = text.substr(5);
  if (rest == "P-L" || rest == "T-1" || rest == "T-2" || rest == "T-3") return true;
  if (rest.size() < 2 || !isUpper(rest[0]) || !isUpper(rest[1])) return false;
  for (char c : rest.substr(2))
    if (!isDigit(c)) return false;
  return true;
}

// The name in CometEls.txt's designation-and-name field: "Halley" from
// "1P/Halley", "Hale-Bopp" from "C/1995 O1 (Hale-Bopp)", nothing from
// "C/2018 F4-A".
std::string cometName(std::string_view field) {
  field = trimmed(field);
  if (!field.empty() && field.back() == ')') {
    const std::size_t open = field.rfind(" (");
    if (open != std::string_view::npos) return std::string(trimmed(field.substr(open + 2, field.size() - open - 3)));
  }
  const std::size_t slash = field.find('/');
  if (slash != std::string_view::npos && slash > 0 && isDigit(field[0]) &&
      field.substr(0, slash).find(' ') == std::string_view::npos)
    return std::string(trimmed(field.substr(slash + 1)));
  return {};
}

// The name in MPCORB's readable designation: "Eros" from "(433) Eros",
// nothing from "(523599) 2003 RM" or "2024 YR4".
std::string minorPlanetName(std::string_view field) {
  field = trimmed(field);
  if (field.empty() || field[0] != '(') return {};
  const std::size_t close = field.find(')');
  if (close == std::string_view::npos) return {};
  const std::string_view rest = trimmed(field.substr(close + 1));
  return looksProvisional(rest) ? std::string() : std::string(rest);
}

struct Reader {
  std::string_view line;
  std::string& error;

  bool fail(const char* what, int first, int last) {
    error = std::string("expected ") + what + " in columns " + std::to_string(first) + '-' + std::to_string(last);
    return false;
  }

  // A required number within [low, high].
  bool number(const char* what, int first, int last, double low, double high, double& value) {
    const std::optional<double> parsed = parseDecimal(trimmed(columns(line, first, last)));
    if (!parsed || !(*parsed >= low && *parsed <= high)) return fail(what, first, last);
    value = *parsed;
    return true;
  }

  // An optional number: blank or missing gives none.
  bool optionalNumber(const char* what, int first, int last, std::optional<double>& value) {
    const std::string_view text = trimmed(columns(line, first, last));
    value.reset();
    if (text.empty()) return true;
    value = parseDecimal(text);
    return value ? true : fail(what, first, last);
  }
};

constexpr double kHuge = 1e300;

bool readComet(std::string_view line, SmallBodyElements& out, std::string& error) {
  Reader r{line, error};
  out.kind = SmallBodyKind::comet;
  std::string columns12(columns(line, 1, 12));
  columns12.resize(12, ' ');
  const std::optional<std::string> designation = unpackCometColumns(columns12);
  if (!designation) return r.fail("a comet designation", 1, 12);
  out.designation = *designation;
  const std::optional<double> time = cometTime(columns(line, 15, 18), columns(line, 20, 21), columns(line, 23, 29));
  if (!time) return r.fail("a perihelion date", 15, 29);
  out.perihelionTime = *time;
  if (!r.number("a perihelion distance", 31, 39, 0, kHuge, out.q) || !(out.q > 0)) {
    return r.fail("a perihelion distance", 31, 39);
  }
  if (!r.number("an eccentricity", 42, 49, 0, kHuge, out.e) ||
      !r.number("an argument of perihelion", 52, 59, 0, 360, out.perihelion) ||
      !r.number("a longitude of the node", 62, 69, 0, 360, out.node) ||
      !r.number("an inclination", 72, 79, 0, 180, out.inclination))
    return false;
  const std::string_view epoch = columns(line, 82, 89);
  if (allBlank(epoch)) {
    out.epoch = out.perihelionTime;
  } else {
    const std::optional<int> year = parseInteger(trimmed(columns(line, 82, 85)));
    const std::optional<int> month = parseInteger(trimmed(columns(line, 86, 87)));
    const std::optional<int> day = parseInteger(trimmed(columns(line, 88, 89)));
    if (!year || !month || *month < 1 || *month > 12 || !day || *day < 1 || *day > daysInMonth(*year, *month))
      return r.fail("an epoch", 82, 89);
    out.epoch = julianDayAt0h(*year, *month, *day);
  }
  std::optional<double> G;
  if (!r.optionalNumber("an absolute magnitude", 92, 95, out.H) || !r.optionalNumber("a slope parameter", 97, 100, G))
    return false;
  out.G = G.value_or(kBlankCometG);
  out.name = cometName(columns(line, 103, 158));
  return true;
}

// The perihelion nearest the epoch: M taken to -180..180 degrees.
double perihelionTimeOf(double epoch, double meanAnomaly, double meanMotion) {
  meanAnomaly = std::fmod(meanAnomaly, 360.0);
  if (meanAnomaly > 180) meanAnomaly -= 360;
  if (meanAnomaly < -180) meanAnomaly += 360;
  return epoch - meanAnomaly / meanMotion;
}

// The least mean daily motion whose perihelion time is surely finite: the
// reduced M over it is at most 1.8e302 days.
constexpr double kSurelyFiniteMotion = 1e-300;

bool readMinorPlanet(std::string_view line, SmallBodyElements& out, std::string& error, ElementsDetail detail) {
  Reader r{line, error};
  const bool whole = detail == ElementsDetail::whole;
  out.kind = SmallBodyKind::minorPlanet;
  if (!readMinorPlanetDesignation(trimmed(columns(line, 1, 7)), whole ? &out.designation : nullptr))
    return r.fail("a packed designation", 1, 7);
  std::optional<double> G;
  if (!r.optionalNumber("an absolute magnitude", 9, 13, out.H) || !r.optionalNumber("a slope parameter", 15, 19, G))
    return false;
  out.G = G.value_or(kBlankMinorPlanetG);
  const std::optional<double> epoch = unpackEpoch(columns(line, 21, 25));
  if (!epoch) return r.fail("a packed epoch", 21, 25);
  out.epoch = *epoch;
  double meanAnomaly = 0, meanMotion = 0, a = 0;
  if (!r.number("a mean anomaly", 27, 35, -kHuge, kHuge, meanAnomaly) ||
      !r.number("an argument of perihelion", 38, 46, 0, 360, out.perihelion) ||
      !r.number("a longitude of the node", 49, 57, 0, 360, out.node) ||
      !r.number("an inclination", 60, 68, 0, 180, out.inclination) ||
      !r.number("an eccentricity", 71, 79, 0, 1, out.e) || out.e == 1)
    return out.e == 1 ? r.fail("an eccentricity", 71, 79) : false;
  if (!r.number("a mean daily motion", 81, 91, 0, kHuge, meanMotion) || !(meanMotion > 0))
    return r.fail("a mean daily motion", 81, 91);
  if (!r.number("a semimajor axis", 93, 103, 0, kHuge, a) || !(a > 0)) return r.fail("a semimajor axis", 93, 103);
  out.q = a * (1 - out.e);
  if (!(out.q > 0)) return r.fail("a semimajor axis", 93, 103);
  if (whole || !(meanMotion >= kSurelyFiniteMotion)) {
    out.perihelionTime = perihelionTimeOf(out.epoch, meanAnomaly, meanMotion);
    if (!std::isfinite(out.perihelionTime)) return r.fail("a mean daily motion", 81, 91);
  }
  if (whole) out.name = minorPlanetName(columns(line, 167, 194));
  return true;
}

}  // namespace

ElementsLine readElementsLine(std::string_view line, SmallBodyElements& out, std::string& error,
                              ElementsDetail detail) {
  error.clear();
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (allBlank(line)) return ElementsLine::skip;
  out = SmallBodyElements{};
  if (line.size() > 22 && isUpper(line[20]) && isDigit(line[21]) && isDigit(line[22]))
    return readMinorPlanet(line, out, error, detail) ? ElementsLine::minorPlanet : ElementsLine::malformed;
  if (line.size() > 4 && kCometTypes.find(line[4]) != std::string_view::npos)
    return readComet(line, out, error) ? ElementsLine::comet : ElementsLine::malformed;
  error = "expected a comet's or a minor planet's elements";
  return ElementsLine::malformed;
}

void completeElementsLine(std::string_view line, SmallBodyElements& out) {
  if (out.kind != SmallBodyKind::minorPlanet) return;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  readMinorPlanetDesignation(trimmed(columns(line, 1, 7)), &out.designation);
  const double meanAnomaly = *parseDecimal(trimmed(columns(line, 27, 35)));
  const double meanMotion = *parseDecimal(trimmed(columns(line, 81, 91)));
  out.perihelionTime = perihelionTimeOf(out.epoch, meanAnomaly, meanMotion);
  out.name = minorPlanetName(columns(line, 167, 194));
}

bool elementsHeaderLine(ElementsFileState& state, std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (!state.started) {
    if (allBlank(line)) return false;
    state.started = true;
    SmallBodyElements elements;
    std::string error;
    const ElementsLine kind = readElementsLine(line, elements, error);
    state.inHeader = kind != ElementsLine::comet && kind != ElementsLine::minorPlanet;
  }
  if (!state.inHeader) return false;
  const std::string_view content = trimmed(line);
  if (!content.empty() && content.find_first_not_of('-') == std::string_view::npos) state.inHeader = false;
  return true;
}

std::optional<double> unpackEpoch(std::string_view packed) {
  const std::optional<int> year = packedYear(packed);
  if (!year || packed.size() < 5) return std::nullopt;
  const int month = base62(packed[3]), day = base62(packed[4]);
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(*year, month)) return std::nullopt;
  const std::string_view fraction = packed.substr(5);
  double dayFraction = 0;
  if (!fraction.empty()) {
    for (char c : fraction)
      if (!isDigit(c)) return std::nullopt;
    const std::optional<double> value = parseDecimal(std::string("0.") + std::string(fraction));
    if (!value) return std::nullopt;
    dayFraction = *value;
  }
  return julianDayAt0h(*year, month, day) + dayFraction;
}

std::optional<std::string> unpackDesignation(std::string_view packed) {
  if (packed.size() == 12) {
    if (std::optional<std::string> comet = unpackCometColumns(packed)) return comet;
  }
  while (!packed.empty() && isBlank(packed.back())) packed.remove_suffix(1);
  if (packed.size() == 5) {
    if (isDigit(packed[0]) && isDigit(packed[1]) && isDigit(packed[2]) && isDigit(packed[3]) &&
        kCometTypes.substr(0, 5).find(packed[4]) != std::string_view::npos) {
      std::string columns12(packed);
      columns12.resize(12, ' ');
      return unpackCometColumns(columns12);
    }
    return unpackMinorPlanet(packed);
  }
  if (packed.size() == 7) return unpackProvisional(packed);
  if (packed.size() == 8 && kCometTypes.find(packed[0]) != std::string_view::npos) {
    const std::optional<std::string> provisional = unpackCometProvisional(packed.substr(1));
    if (!provisional) return std::nullopt;
    return std::string(1, packed[0]) + '/' + *provisional;
  }
  return std::nullopt;
}

}  // namespace quelmaris::night
