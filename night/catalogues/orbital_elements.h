// Comets' and minor planets' osculating elements, one line at a time, as the
// Minor Planet Center writes them: CometEls.txt (its "Ephemerides and
// Orbital Elements" layout) and MPCORB.DAT (and files in its layout without
// its header, such as NEA.txt); with the packed designations and packed
// dates those lines carry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelmaris::night {

enum class SmallBodyKind { comet, minorPlanet };

// One body's osculating elements as a line gives them, angles in degrees
// referred to the ecliptic and equinox of J2000.
struct SmallBodyElements {
  SmallBodyKind kind = SmallBodyKind::minorPlanet;
  // Readable: "1P", "51P-A", "C/2020 F3", "P/2013 R3-A", "433", "2024 YR4",
  // "620000".
  std::string designation;
  std::string name;  // "Halley", "Eros", "NEOWISE"; "" when the line has none
  double q = 0;      // perihelion distance, AU
  double e = 0;
  double inclination = 0, node = 0, perihelion = 0;  // degrees
  double perihelionTime = 0;  // JD (TT)
  double epoch = 0;           // JD (TT) of osculation; a comet without one: its perihelion time
  std::optional<double> H;    // absolute magnitude; none when blank
  // A minor planet's slope parameter; a comet's activity index, as the
  // line gives it, in m = H + 5 log delta + 2.5 G log r. Blank: 0.15 for a
  // minor planet, 4.0 for a comet (see orbital_elements.cpp).
  double G = 0.15;
};

enum class ElementsLine { comet, minorPlanet, skip, malformed };

// One line of either file, without its line end (a last '\r' is allowed).
// Which layout it is in comes from the line: a packed epoch's century letter
// and year in columns 21-23 make it MPCORB's, an orbit type letter (C P D X I A) in
// column 5 CometEls'. Blank lines are skip. Fields past the last required
// one (a comet's inclination, a minor planet's semimajor axis) may be
// missing. malformed: error says what was expected where, e.g. "expected an
// eccentricity in columns 71-79"; out is then unspecified. Any bytes are
// safe to pass.
//
// With ElementsDetail::orbit a minor planet's line is checked as wholly
// (the same verdict, the same error) but only its kind, H, G, q, e, angles
// and epoch are kept: its designation and name are left empty and its
// perihelion time unset, for completeElementsLine to fill once the line
// proves worth it (a screening by magnitude rejects most lines on H and q
// alone). A comet's line is read whole either way.
enum class ElementsDetail { whole, orbit };
ElementsLine readElementsLine(std::string_view line, SmallBodyElements& out, std::string& error,
                              ElementsDetail detail = ElementsDetail::whole);
// The rest of a line readElementsLine accepted with ElementsDetail::orbit
// into out (as it left it): the same elements as read whole.
void completeElementsLine(std::string_view line, SmallBodyElements& out);

// MPCORB.DAT opens with a header that ends in a line of dashes; files in its
// layout without one (NEA.txt) and CometEls.txt start with elements at once.
// Given a file's lines in order, elementsHeaderLine says which are header:
// a first non-blank line that is not a line of elements starts a header,
// which runs to its line of dashes (that one included).
struct ElementsFileState {
  bool started = false;   // a non-blank line has been seen
  bool inHeader = false;
};
bool elementsHeaderLine(ElementsFileState& state, std::string_view line);

// A packed date ("K24AM" = 2024 Oct. 22), possibly followed by the digits
// of a fraction of the day ("K01AM138303"), as the JD of that instant
// (0h TT plus the fraction). Nothing for anything else.
std::optional<double> unpackEpoch(std::string_view packed);

// A packed designation written out: minor planets' numbers ("00433" =
// "433", "A0345" = "100345", "~0000" = "620000"), provisional designations
// ("J95X00A" = "1995 XA", "K07Tf8A" = "2007 TA418", "_QC0aEM" =
// "2026 CZ6190"), survey designations ("PLS2040" = "2040 P-L"), comets'
// provisional designations ("J94P01b" = "1994 P1-B") and comets with their
// type: "0001P" = "1P", "CK23A030" = "C/2023 A3", and the 12-column form of
// CometEls.txt ("0051P      a" = "51P-A", "    PK13R03a" = "P/2013 R3-A").
// Trailing blanks are ignored. Nothing for anything else.
std::optional<std::string> unpackDesignation(std::string_view packed);

}  // namespace quelmaris::night
