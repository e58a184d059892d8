/*
 * Checks that star names match regardless of case, spaces, hyphens, underscores and diacritics. It
 * also checks the folding and edit distance behind "nearest" suggestions and how those suggestions
 * are ranked and trimmed. Zone names are listed either from tzdata.zi or from a walk of TZif
 * files, and loadTimeZone words its errors from them. Further tests cover the star list's sorted
 * fixed-column format, bare star names in object files and on the command line, and proper motion
 * along a great circle. ZoneDirectory gives each zone case its own scratch directory, which is
 * removed when the test ends.
 */
#include "night/catalogues/named_stars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "night/program/command_line.h"
#include "night/numbers/nearest_names.h"
#include "night/zones/time_zone.h"

namespace quelmaris::night {
namespace {

// Used below to turn radians into degrees (180/pi) and hours (12/pi).
constexpr double piRadians = 3.14159265358979323846;

TEST(NamedStars, NamesMatchWithoutCaseSpacesHyphensOrDiacritics) {
  struct Case { const char* typed; const char* found; };
  const std::vector<Case> cases = {
      {"Alpheratz", "Alpheratz"},
      {"ALPHERATZ", "Alpheratz"},
      {"al pheratz", "Alpheratz"},
      {"Al-Phe_ratz", "Alpheratz"},
      {"rigil_kentaurus", "Rigil Kentaurus"},
      {"RigilKentaurus", "Rigil Kentaurus"},
      {"  Kaus   Australis ", "Kaus Australis"},
      {"Aln\xC3\xA4ir", "Alnair"},         // precomposed a with diaeresis
      {"ALN\xC3\x81IR", "Alnair"},         // capital A with acute
      {"Alna\xCC\x88ir", "Alnair"},        // a and a combining diaeresis
      {"Gienah", "Gienah"},                // not Gienah Corvi, which follows it
      {"gienahcorvi", "Gienah Corvi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const NamedStar* star = findNamedStar(c.typed);
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->name, c.found);
  }
  // A misspelling, empty text, separators alone, an extra word, a designation-style name and a
  // Greek letter all give null; findNamedStar does not guess.
  for (const char* typed : {"Vgea", "", " - ", "Vega Prime", "Alpha Centauri", "\xCE\xB1 Lyr"}) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(findNamedStar(typed), nullptr);
  }
}

TEST(NearestNames, FoldingAndEditDistance) {
  struct Fold { const char* name; const char* folded; };
  // Latin letters with marks lose them, and Æ and ß expand to two letters. Non-Latin letters,
  // symbols and an invalid lone UTF-8 lead byte pass through unchanged. Spaces and underscores are
  // dropped but '/' is kept, so zone names fold too.
  const std::vector<Fold> folds = {
      {"Alg\xC3\xA9" "di", "algedi"},                       // Algédi
      {"\xC3\x86sir", "aesir"},                             // Æsir
      {"Stra\xC3\x9F" "e", "strasse"},                      // Straße
      {"\xC5\x81\xC3\x93" "D\xC5\xB9", "lodz"},             // ŁÓDŹ
      {"\xC3\x97\xC3\xB7", "\xC3\x97\xC3\xB7"},             // × and ÷ kept
      {"\xCE\xB1 Lyr", "\xCE\xB1lyr"},                      // α kept, not a Latin letter
      {"America/New_York", "america/newyork"},
      {"Bad\xC3", "bad\xC3"},                               // a lone lead byte kept
  };
  for (const Fold& f : folds) EXPECT_EQ(foldedName(f.name), f.folded) << f.name;
  EXPECT_EQ(foldedName("Algiedi"), "algiedi");

  struct Distance { const char* a; const char* b; std::size_t distance; };
  // "ca" to "abc" is 3, not 2. Swapping to "ac" costs 1, but inserting b between the swapped pair
  // would edit it again, so three plain edits are cheapest. "abcdef" to "badcfe" is three adjacent
  // swaps.
  const std::vector<Distance> distances = {
      {"vega", "vega", 0}, {"vgea", "vega", 1}, {"kitten", "sitting", 3}, {"", "abc", 3},
      {"abc", "", 3}, {"berln", "berlin", 1}, {"ca", "abc", 3},  // a swapped pair is not edited again
      {"abcdef", "badcfe", 3},
  };
  // Each pair is checked in both orders because the distance must not depend on which side is
  // typed.
  for (const Distance& d : distances) {
    EXPECT_EQ(editDistance(d.a, d.b), d.distance) << d.a << " " << d.b;
    EXPECT_EQ(editDistance(d.b, d.a), d.distance) << d.b << " " << d.a;
  }
}

TEST(NearestNames, RankedByNormalisedDistanceTiesInListOrder) {
  // Folded, "europe/berln" (12 bytes) is 1/13 from Berlin, 1/12 from Bern,
  // 4/13 from Dublin and 4/12 from Paris.
  const std::vector<std::string_view> zones = {"Europe/Paris", "Asia/Tokyo", "Europe/Dublin",
                                               "Europe/Bern", "Europe/Berlin"};
  // Distance is divided by the longer folded length, so Berlin (1/13) ranks before Bern (1/12).
  // Only three names come back, so Paris and Tokyo are left out.
  EXPECT_EQ(nearestNames("Europe/Berln", zones),
            (std::vector<std::string_view>{"Europe/Berlin", "Europe/Bern", "Europe/Dublin"}));
  // Equal distances keep the list's order; a name listed twice comes once.
  const std::vector<std::string_view> ties = {"abd", "abe", "abd", "abf", "xyz"};
  EXPECT_EQ(nearestNames("abc", ties), (std::vector<std::string_view>{"abd", "abe", "abf"}));
  EXPECT_EQ(nearestNames("abc", ties, 1), (std::vector<std::string_view>{"abd"}));
  // Nothing is cut off by distance: "one", which shares no letter with "abc", is still offered. So
  // "xyz" was dropped above only by the limit of three.
  EXPECT_EQ(nearestNames("abc", {"one"}), (std::vector<std::string_view>{"one"}));
  // With no candidates the text is empty rather than a message with an empty list.
  EXPECT_EQ(nearestNamesText("abc", {}), "");
  EXPECT_EQ(unknownZoneMessage("Europe/Berln", {"Europe/Paris", "Asia/Tokyo", "Europe/Dublin",
                                                "Europe/Bern", "Europe/Berlin"}),
            "unknown zone \"Europe/Berln\"; nearest: Europe/Berlin, Europe/Bern, Europe/Dublin");
  EXPECT_EQ(unknownStarMessage("Vgea").rfind("unknown star \"Vgea\"; nearest: Vega, ", 0), 0u)
      << unknownStarMessage("Vgea");
}

// A scratch zone directory: tzdata.zi when given, and files.
struct ZoneDirectory {
  std::filesystem::path path;
  explicit ZoneDirectory(const char* name) {
    // The test name and gtest's random seed keep the directories of different tests and runs
    // apart.
    path = std::filesystem::temp_directory_path() /
           ("quelmaris_names_" + std::string(name) + "_" +
            std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // Leftovers from an earlier run with the same seed are removed, so only this test's files are
    // listed.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~ZoneDirectory() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code code;
    std::filesystem::remove_all(path, code);
  }
  void write(const std::string& name, const std::string& bytes) const {
    // Nested names such as "Europe/Berlin" need their parent directory first.
    std::filesystem::create_directories((path / name).parent_path());
    // Binary mode writes "\r\n" and other bytes exactly as given.
    std::ofstream(path / name, std::ios::binary) << bytes;
  }
};

TEST(ZoneNames, FromTzdataZiOrElseTheTzifFilesOfTheDirectory) {
  ZoneDirectory zi("zi");
  zi.write("tzdata.zi",
           "# version 2099z\nR E 1981 ma - Mar lastSu 1u 1 S\nZ Europe/Berlin 0:53:28 - LMT 1893 Ap\n"
           "1 E CE%sT\nZ\tAmerica/New_York -4:56:2 - LMT 1883 N 18 17u\n"
           "L Europe/Zurich Europe/Busingen\nL America/New_York US/Eastern\r\n");
  // Zones come from 'Z' lines, whether space- or tab-separated, and from the second field of 'L'
  // link lines, in file order. Comment, rule and continuation lines add none, and the trailing
  // "\r" is stripped from "US/Eastern".
  EXPECT_EQ(zoneNames(zi.path.string()),
            (std::vector<std::string>{"Europe/Berlin", "America/New_York", "Europe/Busingen",
                                      "US/Eastern"}));

  // Without tzdata.zi the directory is walked. A file counts when it begins "TZif" (four bytes
  // alone suffice), so README is skipped, and the posix/ and right/ copies are left out.
  ZoneDirectory walked("walked");
  walked.write("Europe/Berlin", "TZif2...");
  walked.write("Europe/Bern", "TZif");
  walked.write("Europe/README", "not a zone");
  walked.write("posix/Europe/Berlin", "TZif2...");
  walked.write("right/Europe/Berlin", "TZif2...");
  walked.write("UTC", "TZif2");
  EXPECT_EQ(zoneNames(walked.path.string()),
            (std::vector<std::string>{"Europe/Berlin", "Europe/Bern", "UTC"}));

  // loadTimeZone names them for a zone that is not there, and only then.
  TimeZoneResult unknown = loadTimeZone("Europe/Berln", walked.path.string());
  EXPECT_FALSE(unknown.zone);
  EXPECT_EQ(unknown.error, "unknown zone \"Europe/Berln\"; nearest: Europe/Berlin, Europe/Bern, UTC");
  TimeZoneResult broken = loadTimeZone("Europe/README", walked.path.string());
  // A listed name whose file is not a zone gets an error without suggestions; suggestions come
  // only for a name not in the list.
  EXPECT_EQ(broken.error.find("nearest"), std::string::npos) << broken.error;
}

TEST(NamedStars, ListSortedByNameWithPlaceAndMagnitude) {
  std::string list;
  writeStarList(list);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < list.size();) {
    std::size_t end = list.find('\n', start);
    // Every line, the last included, must end in '\n'.
    ASSERT_NE(end, std::string::npos);
    lines.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 115u);
  // Names contain single spaces, so the sort key is the text before the first double space.
  EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return a.substr(0, a.find("  ")) < b.substr(0, b.find("  "));
  }));
  // As PyEphem prints the catalogue's places (str of _ra, _dec) and magnitudes.
  auto line = [&](const std::string& name) {
    // The name plus two spaces is matched at position 0, so "Vega" cannot match a longer name that
    // begins with it.
    for (const std::string& l : lines)
      if (l.rfind(name + "  ", 0) == 0) return l;
    return std::string();
  };
  // Names are padded to 15 characters plus two spaces (Rigil Kentaurus fills all 15). Magnitudes
  // are right-aligned in five characters after two spaces.
  EXPECT_EQ(line("Vega"), "Vega             18:36:56.34  +38:47:01.3   0.03");
  EXPECT_EQ(line("Rigil Kentaurus"), "Rigil Kentaurus  14:39:36.50  -60:50:02.3  -0.01");
  EXPECT_EQ(line("Polaris"), "Polaris          02:31:49.08  +89:15:50.8   1.97");
}

TEST(NamedStars, CommandLineAndObjectsFileTakeBareNames) {
  std::vector<TypedObject> objects;
  std::string error;
  // Comment lines are skipped, "M 31=0.712,41.27" gives an explicit place, and star names are
  // trimmed and matched without case.
  ASSERT_TRUE(parseObjectsText("vega\n# a comment\nM 31=0.712,41.27\n  rigil kentaurus  \n", "list.txt",
                               objects, error))
      << error;
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0].name, "Vega");
  // A star's place is given as decimal hours and degrees in field 0, with the other fields left
  // empty.
  EXPECT_EQ(objects[0].ra.fields[0], "18.61564903");
  EXPECT_EQ(objects[0].dec.fields[0], "38.78369185");
  EXPECT_EQ(objects[0].ra.fields[1], "");
  EXPECT_EQ(objects[0].ra.value, 18.61564903);
  EXPECT_EQ(objects[0].pmRa, 201.02);
  // An object with an explicit place has no proper motion.
  EXPECT_EQ(objects[1].pmRa, 0);
  EXPECT_EQ(objects[2].name, "Rigil Kentaurus");
  EXPECT_EQ(objects[2].pmDec, 481.84);
  EXPECT_FALSE(parseObjectsText("Vega\nVgea\n", "list.txt", objects, error));
  // The error carries the file name and the 1-based line of the failing name.
  EXPECT_EQ(error.rfind("list.txt:2: unknown object \"Vgea\"; nearest: Vega, ", 0), 0u) << error;

  std::vector<std::string_view> listOnly = {"--list-stars"};
  CommandLineResult listed = parseCommandLine(listOnly, nullptr);
  ASSERT_TRUE(listed.ok) << listed.error;
  EXPECT_TRUE(listed.request.listStars);
  std::vector<std::string_view> withValue = {"--list-stars=yes"};
  // --list-stars takes no value, so "=yes" is refused.
  EXPECT_FALSE(parseCommandLine(withValue, nullptr).ok);
}

TEST(NamedStars, ProperMotionAlongItsGreatCircle) {
  // t radians of motion from a place p along a unit tangent e lands on
  // the direction p + t e: an angle atan(t) from p.
  const double year = 1000.0 * 3600 * 180 / piRadians;  // mas per radian
  // The constant named year is in milliarcseconds per radian. A proper motion of `year` for t
  // years therefore moves exactly t radians.
  struct Case { double ra, dec, pmRa, pmDec, years, ra2, dec2; };
  // Motion of t radians along the tangent lands atan(t) from the start, not t: 0.01 gives about
  // 0.0099997 radians.
  const double t = 0.01, a = std::atan(t);
  const std::vector<Case> cases = {
      {0, 0, year, 0, t, a * 12 / piRadians, 0},                     // east along the equator
      {6, 0, 0, year, t, 6, a * 180 / piRadians},                    // north from the equator
      {23.99, 0, 2 * year, 0, t, std::fmod(23.99 + std::atan(2 * t) * 12 / piRadians, 24), 0},  // past 0h
      {6, 89.9, 0, year, 0.01, 18, 90 - (a * 180 / piRadians - 0.1)},  // across the pole
      {6, 30, 0, -year, t, 6, 30 - a * 180 / piRadians},              // south
      {12, -60, 0, 0, 1000, 12, -60},                          // no motion, unchanged
  };
  // The pole case starts at dec 89.9 and moves about 0.573 degrees north. It passes the pole by
  // about 0.473 degrees, so ra turns from 6h to 18h. The 23.99h case wraps through 24 to a small
  // ra.
  for (const Case& c : cases) {
    double ra = c.ra, dec = c.dec;
    moveByProperMotion(ra, dec, c.pmRa, c.pmDec, c.years);
    EXPECT_NEAR(ra, c.ra2, 1e-12) << c.ra << " " << c.dec;
    EXPECT_NEAR(dec, c.dec2, 1e-11) << c.ra << " " << c.dec;
  }
  // Eastward motion at 60 degrees: the hour angle of the arc t on a small
  // circle is t / cos(dec) to first order, and the place keeps its
  // distance atan(t) from the start.
  double ra = 3, dec = 60;
  // 1000 mas/yr for 1 year is one arcsecond eastward along the great circle from dec 60.
  moveByProperMotion(ra, dec, 1000, 0, 1);  // 1 arcsecond
  // cos 60 = 0.5, so one arcsecond of arc is two arcseconds of hour angle. (ra-3)*15*3600 converts
  // the ra change from hours to arcseconds.
  EXPECT_NEAR((ra - 3) * 15 * 3600, 2.0, 1e-6);
  // The great circle bends toward the equator, so dec drops by 0.5*tan(dec)*t^2 radians, with t
  // one arcsecond (1/206264.806 radians).
  EXPECT_NEAR(dec, 60 - 0.5 * std::tan(piRadians / 3) * std::pow(1 / 206264.806, 2) * 180 / piRadians, 1e-12);
}

}  // namespace
}  // namespace quelmaris::night
