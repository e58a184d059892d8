// What the planner takes from the elements files (--elements): the bodies
// that --object and --objects name and no catalogue knows, and, for
// --catalog elements, the bodies that may be bright enough tonight. A file
// is given a line at a time (MPCORB.DAT is 1.5 million lines), and only
// what the request needs is kept, so that any file is read in bounded
// memory.
//
// The screening for --catalog elements with --brighter-than: each body's
// magnitude at the screening instant from its geometric place (no light
// time), kept when within half a magnitude of the limit (a minor planet
// whose orbit alone keeps it fainter than that, leastSmallBodyMagnitude,
// is left out without its place); the listing then
// takes the magnitude of its night's middle, as for a planet.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "night/plan/request.h"

namespace quelmaris::night {

struct ElementsReading {
  // The names left for the files, folded, and the bodies each matched.
  std::vector<std::string> wanted;
  std::vector<std::vector<std::shared_ptr<const SmallBodyElements>>> matches;
  // The nearest names of the files' bodies to each unmatched name, for its
  // message: at most three, nearest first.
  struct Near {
    std::string name;
    double score = 0;
  };
  std::vector<std::vector<Near>> nearest;
  // The second reading of the files, for the nearest names alone: made
  // only when a name matched no body (the first reading keeps none, so
  // that a file of 1.5 million lines costs no edit distances).
  bool nearestPass = false;
  // --catalog elements.
  bool listing = false;
  std::optional<double> brighterThan;
  std::vector<std::string> types;  // "comet", "minor planet"; empty: both
  double screenT = 0;              // Julian centuries of TT from J2000
  Vec3 earth;                      // the Earth at screenT, AU, FK5 J2000
  double earthSunDistance = 0;     // its distance from the Sun, AU
  std::vector<std::shared_ptr<const SmallBodyElements>> listed;
  // The file now read.
  ElementsFileState file;
};

// The reading for a request; screenAt is the instant the listing's bodies
// are screened at (the night's midnight).
ElementsReading startElementsReading(const NightRequest& request, double screenAt);

// The next file: its header, if any, is looked for again.
void startElementsFile(ElementsReading& reading);

// One line of the file (without its line end); false with the rejection
// ("FILE:LINE: expected ...") for a malformed line, or when the listing
// would hold more than 100000 bodies.
bool takeElementsLine(ElementsReading& reading, std::string_view fileName, std::size_t lineNumber,
                      std::string_view line, std::string& error);

// Whether a name matched no body of the files: they are then read again,
// with nearestPass set, for the nearest names of its message.
bool elementsNamesUnmatched(const ElementsReading& reading);

// After the last file: the named bodies filled into the request's objects
// and the listing's into listedElements; false with the rejection of the
// first name that no file knows or that more than one body has.
bool finishElementsReading(ElementsReading& reading, NightRequest& request, std::string& error);

}  // namespace quelmaris::night
