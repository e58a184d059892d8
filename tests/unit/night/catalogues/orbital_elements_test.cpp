// The Minor Planet Center's element lines. The real lines: Ceres, Pallas,
// Hale-Bopp and C/2015 A2 as the MPC wrote them (Skyfield's tests carry
// them); Eros from JPL's elements and the comets from the MPC's
// CometEls.json (both in Debian's kstars-data), written in the MPC's
// layouts. The expected values are the sources' own, with dates as JDs from
// Python's calendar and, for minor planets, q = a(1 - e) and T = epoch - M/n
// worked out in Python.
#include "night/catalogues/orbital_elements.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quelmaris::night {
namespace {

// Minor-planet layout: designation in columns 1-7, H 9-13, packed epoch 21-25, inclination 60-68,
// e 71-79, mean daily motion 81-91 and a 93-103, then reference fields and the name.
const std::string kCeres =
    "00001    3.4   0.15 K205V 162.68631   73.73161   80.28698   10.58862  0.0775571  0.21406009   2.7676569  0 "
    "MPO492748  6751 115 1801-2019 0.60 M-v 30h Williams   0000      (1) Ceres              20190915";
// Comet layout: designation in columns 1-12, perihelion date 15-29, q 31-39, e 42-49, inclination
// 72-79, epoch 82-89 and G 97-100, then the name.
const std::string kHalley =
    "0001P         1986 02 22.6950  0.598630  0.966503  112.1408   59.2191  162.1946  20220824   4.0  6.0  "
    "1P/Halley                                                98, 1083 ";

// One expected reading of a line. H is optional because a blank or missing H reads as none.
struct RealLine {
  const char* label;
  std::string line;
  ElementsLine kind;
  const char* designation;
  const char* name;
  double q, e, inclination, node, perihelion, perihelionTime, epoch;
  std::optional<double> H;
  double G;
};

TEST(OrbitalElements, RealLines) {
  // Ceres: q = 2.7676569*(1-0.0775571) = 2.55300546. T = 2459000.5 - 162.68631/0.21406009 =
  // 2459000.5 - 760.0029 = 2458240.497. Pallas's M of 272.48 is taken as -87.52, so T = 2459600.5
  // + 87.52008/0.21366046 = 2460010.122. For comets, q and T are read directly; a blank epoch
  // becomes T, and e of exactly 1 is accepted.
  const std::vector<RealLine> cases = {
      {"Ceres", kCeres, ElementsLine::minorPlanet, "1", "Ceres", 2.5530054570410097, 0.0775571, 10.58862, 80.28698,
       73.73161, 2458240.4970027106, 2459000.5, 3.4, 0.15},
      // M = 272.48: the perihelion after the epoch, not 520 days before.
      {"Pallas",
       "00002    4.11  0.15 K221L 272.47992  310.69724  172.91658   34.92531  0.2299930  0.21366046   2.7711069  0 "
       "MPO681823  8875 119 1804-2022 0.58 M-c 28k Pan        0000      (2) Pallas             20220105",
       ElementsLine::minorPlanet, "2", "Pallas", 2.1337717107483, 0.2299930, 34.92531, 172.91658, 310.69724,
       2460010.12225767, 2459600.5, 4.11, 0.15},
      {"Eros",
       "00433   10.31  0.46 K2289 358.82126  178.93251  304.29106   10.82796  0.2227328  0.55975828   1.4581505  0 "
       "JPL   659  1000  10 2000-2022 0.50 M-v 38h JPL        0000 (433) Eros                   20220809",
       ElementsLine::minorPlanet, "433", "Eros", 1.1333725563136, 0.2227328, 10.82796, 304.29106, 178.93251,
       2459802.6058018114, 2459800.5, 10.31, 0.46},
      // Ceres's elements under other designations, cut after a, with \r.
      {"tilde number", "~0000" + kCeres.substr(5, 98), ElementsLine::minorPlanet, "620000", "", 2.5530054570410097,
       0.0775571, 10.58862, 80.28698, 73.73161, 2458240.4970027106, 2459000.5, 3.4, 0.15},
      {"extended provisional", "_QC0aEM" + kCeres.substr(7, 159) + "2026 CZ6190\r", ElementsLine::minorPlanet,
       "2026 CZ6190", "", 2.5530054570410097, 0.0775571, 10.58862, 80.28698, 73.73161, 2458240.4970027106,
       2459000.5, 3.4, 0.15},
      {"Halley", kHalley, ElementsLine::comet, "1P", "Halley", 0.59863, 0.966503, 162.1946, 59.2191, 112.1408,
       2446484.195, 2459815.5, 4.0, 6.0},
      {"Borisov, hyperbolic",
       "0002I         2019 12  8.5549  2.006548  3.356636  209.1251  308.1480   44.0527  20191223  11.0  4.0  "
       "2I/Borisov                                               MPEC 2020",
       ElementsLine::comet, "2I", "Borisov", 2.006548, 3.356636, 44.0527, 308.148, 209.1251, 2458826.0549,
       2458840.5, 11.0, 4.0},
      {"Hale-Bopp",
       "    CJ95O010  1997 03 29.6333  0.916241  0.994928  130.6448  283.3593   88.9908  20200224  -2.0  4.0  "
       "C/1995 O1 (Hale-Bopp)                                    MPC106342",
       ElementsLine::comet, "C/1995 O1", "Hale-Bopp", 0.916241, 0.994928, 88.9908, 283.3593, 130.6448,
       2450537.1333, 2458903.5, -2.0, 4.0},
      {"NEOWISE",
       "    CK20F030  2020 07  3.6175  0.295417  0.999145   37.3288   61.0461  129.0405  20220824   7.5  5.2  "
       "C/2020 F3 (NEOWISE)                                      MPEC 2021",
       ElementsLine::comet, "C/2020 F3", "NEOWISE", 0.295417, 0.999145, 129.0405, 61.0461, 37.3288, 2459034.1175,
       2459815.5, 7.5, 5.2},
      // No epoch: the perihelion time's. e exactly 1.
      {"C/2015 A2",
       "    CK15A020  2015 08  1.8353  5.341055  1.000000  208.8369  258.5042  109.1696            10.5  4.0  "
       "C/2015 A2 (PANSTARRS)                                    MPC 93587",
       ElementsLine::comet, "C/2015 A2", "PANSTARRS", 5.341055, 1.0, 109.1696, 258.5042, 208.8369, 2457236.3353,
       2457236.3353, 10.5, 4.0},
      {"fragment",
       "    PK13R03a  2024 03 19.8960  2.196792  0.275532   11.3154  341.9466    0.8642  20220824   9.0  4.0  "
       "P/2013 R3-A (Catalina-PANSTARRS)                         unp      ",
       ElementsLine::comet, "P/2013 R3-A", "Catalina-PANSTARRS", 2.196792, 0.275532, 0.8642, 341.9466, 11.3154,
       2460389.396, 2459815.5, 9.0, 4.0},
      {"numbered fragment",
       "0051P      a  2022 10  3.9114  1.692611  0.543689  269.2574   83.6729    5.4258  20220824  10.0  8.0  "
       "51P-A/Harrington                                         NK   3014",
       ElementsLine::comet, "51P-A", "Harrington", 1.692611, 0.543689, 5.4258, 83.6729, 269.2574, 2459856.4114,
       2459815.5, 10.0, 8.0},
      // Cut after the inclination: no epoch, magnitudes or name.
      {"comet cut short", kHalley.substr(0, 79) + "\r", ElementsLine::comet, "1P", "", 0.59863, 0.966503, 162.1946,
       59.2191, 112.1408, 2446484.195, 2446484.195, std::nullopt, 4.0},
  };
  for (const RealLine& c : cases) {
    SCOPED_TRACE(c.label);
    SmallBodyElements out;
    // Starts non-empty so the check below proves a successful read clears the error.
    std::string error = "stale";
    ASSERT_EQ(readElementsLine(c.line, out, error), c.kind) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(out.kind, c.kind == ElementsLine::comet ? SmallBodyKind::comet : SmallBodyKind::minorPlanet);
    EXPECT_EQ(out.designation, c.designation);
    EXPECT_EQ(out.name, c.name);
    // q is a tolerance check because minor planets' q is computed from a and e, not read.
    EXPECT_NEAR(out.q, c.q, 1e-13);
    EXPECT_DOUBLE_EQ(out.e, c.e);
    EXPECT_DOUBLE_EQ(out.inclination, c.inclination);
    EXPECT_DOUBLE_EQ(out.node, c.node);
    EXPECT_DOUBLE_EQ(out.perihelion, c.perihelion);
    // T and the epoch are compared to 1e-8 day because minor planets' T comes from a division.
    EXPECT_NEAR(out.perihelionTime, c.perihelionTime, 1e-8);
    EXPECT_NEAR(out.epoch, c.epoch, 1e-8);
    EXPECT_EQ(out.H, c.H);
    EXPECT_DOUBLE_EQ(out.G, c.G);
  }
}

// Ceres's osculating elements at the MPC's epoch against JPL's (Horizons,
// epoch 2020 Jan. 1: TP = 2458240.179, QR = 2.5564): the same perihelion
// passage and distance, within what five months of perturbations move.
TEST(OrbitalElements, CeresAgreesWithJpl) {
  SmallBodyElements out;
  std::string error;
  ASSERT_EQ(readElementsLine(kCeres, out, error), ElementsLine::minorPlanet);
  // A tolerance of half a day on T and 0.005 au on q allows for perturbations between the two
  // epochs.
  EXPECT_NEAR(out.perihelionTime, 2458240.179, 0.5);
  EXPECT_NEAR(out.q, 2.5564, 0.005);
}

TEST(OrbitalElements, BlankMagnitudes) {
  SmallBodyElements out;
  std::string error;
  // A minor planet's blank G is 0.15, a comet's 4.0; a blank H is none.
  std::string ceres = kCeres;
  // Columns 9-19 become blank, covering both the H and G fields.
  ceres.replace(8, 11, std::string(11, ' '));
  ASSERT_EQ(readElementsLine(ceres, out, error), ElementsLine::minorPlanet) << error;
  EXPECT_EQ(out.H, std::nullopt);
  EXPECT_EQ(out.G, 0.15);
  std::string halley = kHalley;
  // Columns 92-100 become blank, covering the comet's H and G.
  halley.replace(91, 9, std::string(9, ' '));
  ASSERT_EQ(readElementsLine(halley, out, error), ElementsLine::comet) << error;
  EXPECT_EQ(out.H, std::nullopt);
  EXPECT_EQ(out.G, 4.0);
}

// column is 1-based, as in the error texts; text.size() characters are overwritten in place.
std::string replaced(std::string line, std::size_t column, std::string_view text) {
  return line.replace(column - 1, text.size(), text);
}

TEST(OrbitalElements, BadLines) {
  struct Case { const char* label; std::string line; const char* error; };
  // Blank text and a lone "\r" are skipped without an error. Any other failure is malformed, with
  // an error naming the first bad field and its 1-based columns. A minor planet's e must stay
  // below 1, its a must be positive and its inclination at most 180. A comet's q must be positive.
  // A fully blank comet epoch is allowed, but one that is half filled is not.
  const std::vector<Case> cases = {
      {"blank", "   \t ", nullptr},
      {"empty with a carriage return", "\r", nullptr},
      {"not elements", "Des'n     H     G   Epoch     M        Peri.      Node       Incl.",
       "expected a comet's or a minor planet's elements"},
      {"minor planet cut short", kCeres.substr(0, 79), "expected a mean daily motion in columns 81-91"},
      {"letter in e", replaced(kCeres, 74, "S"), "expected an eccentricity in columns 71-79"},
      {"e of 1", replaced(kCeres, 71, "1.0000000"), "expected an eccentricity in columns 71-79"},
      {"letter in H", replaced(kCeres, 12, "x"), "expected an absolute magnitude in columns 9-13"},
      {"May 32", replaced(kCeres, 25, "W"), "expected a packed epoch in columns 21-25"},
      {"February 30", replaced(kCeres, 24, "2U"), "expected a packed epoch in columns 21-25"},
      {"no such century", replaced(kCeres, 21, "Z"), "expected a packed epoch in columns 21-25"},
      {"number 0", replaced(kCeres, 1, "00000"), "expected a packed designation in columns 1-7"},
      {"a comet's provisional designation", replaced(kCeres, 1, "K20F030"),
       "expected a packed designation in columns 1-7"},
      {"a negative semimajor axis", replaced(kCeres, 93, " -2.7676569"),
       "expected a semimajor axis in columns 93-103"},
      {"inclination past 180", replaced(kCeres, 60, "190.58862"), "expected an inclination in columns 60-68"},
      {"comet cut short", kHalley.substr(0, 70), "expected an inclination in columns 72-79"},
      {"letter in q", replaced(kHalley, 33, "O"), "expected a perihelion distance in columns 31-39"},
      {"q of 0", replaced(kHalley, 31, " 0.000000"), "expected a perihelion distance in columns 31-39"},
      {"negative e", replaced(kHalley, 42, "-0.96650"), "expected an eccentricity in columns 42-49"},
      {"month 13", replaced(kHalley, 20, "13"), "expected a perihelion date in columns 15-29"},
      {"epoch of February 31", replaced(kHalley, 86, "0231"), "expected an epoch in columns 82-89"},
      {"half an epoch", replaced(kHalley, 86, "    "), "expected an epoch in columns 82-89"},
      {"letter in G", replaced(kHalley, 99, "x"), "expected a slope parameter in columns 97-100"},
      {"numbered and provisional", replaced(kHalley, 6, "K20F030"), "expected a comet designation in columns 1-12"},
      {"no designation", replaced(kHalley, 1, "    "), "expected a comet designation in columns 1-12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SmallBodyElements out;
    std::string error;
    const ElementsLine kind = readElementsLine(c.line, out, error);
    if (c.error == nullptr) {
      EXPECT_EQ(kind, ElementsLine::skip);
      EXPECT_EQ(error, "");
    } else {
      EXPECT_EQ(kind, ElementsLine::malformed);
      EXPECT_EQ(error, c.error);
    }
  }
}

// A line read for its orbit first, then completed, is the line read whole;
// a line refused is refused with the same error (the lines left unread at
// first are still checked).
TEST(OrbitalElements, OrbitFirstThenCompleted) {
  // The lines cover valid minor planets and comets and extended designations. M = -500 is allowed
  // beyond a full turn. M/n gives T = 162.68631/1e-301, about 1.6e303, which is finite.
  // 162.68631/1e-307, about 1.6e309, overflows and must be refused in either mode. The remaining
  // lines put one bad field at a time, and a blank line ends the list.
  const std::vector<std::string> lines = {
      kCeres,
      kHalley,
      "~0000" + kCeres.substr(5, 98),
      "_QC0aEM" + kCeres.substr(7, 159) + "2026 CZ6190\r",
      replaced(kCeres, 1, "K07Tf8A"),
      replaced(kCeres, 1, "PLS2040"),
      replaced(kCeres, 27, "-500.0000"),          // M beyond a turn, negative
      replaced(kCeres, 81, "     1e-301"),        // a tiny motion, T still finite
      replaced(kCeres, 81, "     1e-307"),        // T infinite: refused
      replaced(kCeres, 1, "00000"),               // each field of the line wrong in turn
      replaced(kCeres, 1, "K20F030"),
      replaced(kCeres, 12, "x"),
      replaced(kCeres, 25, "W"),
      replaced(kCeres, 30, "x"),
      replaced(kCeres, 40, "x"),
      replaced(kCeres, 50, "x"),
      replaced(kCeres, 60, "190.58862"),
      replaced(kCeres, 74, "S"),
      replaced(kCeres, 85, "x"),
      replaced(kCeres, 93, " -2.7676569"),
      kCeres.substr(0, 79),
      replaced(kHalley, 33, "O"),
      "   ",
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    SmallBodyElements whole, first;
    std::string wholeError, firstError;
    const ElementsLine kind = readElementsLine(line, whole, wholeError);
    // Reading the orbit alone must classify the line and word its error exactly as a whole read
    // does.
    ASSERT_EQ(readElementsLine(line, first, firstError, ElementsDetail::orbit), kind);
    EXPECT_EQ(firstError, wholeError);
    // Skipped and malformed lines have nothing to complete.
    if (kind != ElementsLine::minorPlanet && kind != ElementsLine::comet) continue;
    if (kind == ElementsLine::minorPlanet) {
      // The orbit-only read leaves a minor planet's designation unfilled; only
      // completeElementsLine unpacks it.
      EXPECT_EQ(first.designation, "");
    }
    completeElementsLine(line, first);
    EXPECT_EQ(first.designation, whole.designation);
    EXPECT_EQ(first.name, whole.name);
    // Exact equality shows that completion reaches the same doubles as a whole read, not merely
    // close ones.
    EXPECT_EQ(first.perihelionTime, whole.perihelionTime);
    EXPECT_EQ(first.epoch, whole.epoch);
    EXPECT_EQ(first.q, whole.q);
    EXPECT_EQ(first.e, whole.e);
    EXPECT_EQ(first.inclination, whole.inclination);
    EXPECT_EQ(first.node, whole.node);
    EXPECT_EQ(first.perihelion, whole.perihelion);
    EXPECT_EQ(first.H, whole.H);
    EXPECT_EQ(first.G, whole.G);
  }
}

TEST(OrbitalElements, HeaderLines) {
  // MPCORB.DAT: a header to its line of dashes, then elements and blank
  // lines. Whether each line is header, in order.
  const std::vector<std::pair<std::string, bool>> mpcorb = {
      {"", false},
      {"MINOR PLANET CENTER ORBIT DATABASE (MPCORB)", true},
      {"", true},
      {kCeres, true},  // elements quoted inside the header are header
      {"-----------------------------------------------------------\r", true},
      {kCeres, false},
      {"", false},
      {"-----", false},
  };
  // The state carries from line to line. The header starts at the first non-blank line and runs
  // through the dash line, "\r" included. After it every line is data, even elements quoted
  // earlier or another row of dashes.
  ElementsFileState state;
  for (const auto& [line, header] : mpcorb) EXPECT_EQ(elementsHeaderLine(state, line), header) << line;
  // NEA.txt and CometEls.txt: elements from the first line.
  for (const std::string& first : {kCeres, kHalley}) {
    ElementsFileState none;
    // A file whose first line is elements has no header, and a header-looking line after it is not
    // header either.
    EXPECT_FALSE(elementsHeaderLine(none, first));
    EXPECT_FALSE(elementsHeaderLine(none, "Des'n     H     G"));
  }
}

// Packed numbers use a letter for the ten-thousands (A0345 is 100345). '~' introduces four base-62
// digits counted from 620000. For example ~AZaz = 620000 + 10*62^3 + 35*62^2 + 36*62 + 61 =
// 3140113. In "J98SA8Q" the cycle A8 is 10*10+8 = 108. Null cases include number 0, a bad century
// or half-month letter, stray characters, and a fragment letter in the wrong column.
TEST(OrbitalElements, UnpackDesignation) {
  // The MPC's examples (packed designations page), and the extended forms
  // (numbers from 620000, cycle counts from 620) worked out from its rules.
  const std::vector<std::pair<std::string, const char*>> cases = {
      {"00433", "433"},
      {"00001  ", "1"},
      {"A0345", "100345"},
      {"a0000", "360000"},
      {"z9999", "619999"},
      {"~0000", "620000"},
      {"~000a", "620036"},
      {"~AZaz", "3140113"},
      {"~zzzz", "15396335"},
      {"J95X00A", "1995 XA"},
      {"J95X01L", "1995 XL1"},
      {"J95F13B", "1995 FB13"},
      {"J98SA8Q", "1998 SQ108"},
      {"K99AJ3Z", "2099 AZ193"},
      {"K08Aa0A", "2008 AA360"},
      {"K07Tf8A", "2007 TA418"},
      {"K24Y04R", "2024 YR4"},
      {"K01K76X", "2001 KX76"},
      {"_QC0000", "2026 CA620"},
      {"_QC0aEM", "2026 CZ6190"},
      {"_QCzzzz", "2026 CL591673"},
      {"_AH9fZ7", "2010 HJ92809"},
      {"PLS2040", "2040 P-L"},
      {"T1S3138", "3138 T-1"},
      {"T2S1010", "1010 T-2"},
      {"T3S4101", "4101 T-3"},
      {"J95A010", "1995 A1"},
      {"J94P01b", "1994 P1-B"},
      {"K48X130", "2048 X13"},
      {"K33L89c", "2033 L89-C"},
      {"K88AA30", "2088 A103"},
      {"0001P", "1P"},
      {"0141P", "141P"},
      {"0002I", "2I"},
      {"CK23A030", "C/2023 A3"},
      {"PK19L02D", "P/2019 LD2"},  // a minor planet's designation kept
      {"PK19L020", "P/2019 L2"},
      {"DJ94P01b", "D/1994 P1-B"},
      {"0001P       ", "1P"},
      {"0051P      a", "51P-A"},
      {"0073P     az", "73P-AZ"},
      {"    CK23A030", "C/2023 A3"},
      {"    AK18V030", "A/2018 V3"},
      {"", nullptr},
      {"00000", nullptr},
      {"0001Q", nullptr},
      {"!0345", nullptr},
      {"~00!0", nullptr},
      {"K95Z00A", nullptr},  // no half-month Z
      {"K95I00A", nullptr},  // nor I
      {"K95A00I", nullptr},  // no order letter I
      {"L95A00A", nullptr},
      {"J95A000", nullptr},  // a comet numbered 0
      {"J95A01!", nullptr},
      {"_QZ0000", nullptr},
      {"PLS20x0", nullptr},
      {"0051P     a ", nullptr},
      {"0051P  K   a", nullptr},
  };
  for (const auto& [packed, readable] : cases) {
    SCOPED_TRACE(packed);
    const std::optional<std::string> unpacked = unpackDesignation(packed);
    if (readable == nullptr) {
      EXPECT_EQ(unpacked, std::nullopt);
    } else {
      EXPECT_EQ(unpacked, readable);
    }
  }
}

// J9611 is 1996 Jan 1, JD 2450083.5. Digits after the day are a fraction of it, so J981I73 is Jan
// 18.73, JD 2450832.23. A February 29 is accepted only in a leap year, and trailing or missing
// characters are refused.
TEST(OrbitalElements, UnpackEpoch) {
  // The MPC's packed dates page; JDs from Python's calendar.
  const std::vector<std::pair<const char*, std::optional<double>>> cases = {
      {"J9611", 2450083.5},
      {"J961A", 2450092.5},
      {"J969U", 2450356.5},
      {"J96A1", 2450357.5},
      {"K01AM", 2452204.5},
      {"K24AM", 2460605.5},
      {"K242T", 2460369.5},  // 2024 Feb. 29
      {"J981I73", 2450832.23},
      {"K01AM138303", 2452204.638303},
      {"K232T", std::nullopt},  // 2023 Feb. 29
      {"K01AW", std::nullopt},
      {"K01D1", std::nullopt},
      {"K0101", std::nullopt},
      {"K01A0", std::nullopt},
      {"H01AM", std::nullopt},
      {"K0xAM", std::nullopt},
      {"K01AM1x", std::nullopt},
      {"K01AM ", std::nullopt},
      {"K01A", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [packed, jd] : cases) {
    SCOPED_TRACE(packed);
    const std::optional<double> unpacked = unpackEpoch(packed);
    // Presence must match before the value is compared, so a wrong nullopt fails here rather than
    // at the dereference.
    ASSERT_EQ(unpacked.has_value(), jd.has_value());
    if (jd) {
      EXPECT_NEAR(*unpacked, *jd, 1e-8);
    }
  }
}

}  // namespace
}  // namespace quelmaris::night
