// What the planner is asked for: the site, zone, date and objects as typed,
// the constraints, the model and the format. The command line fills it;
// the plan, the calculator model and the outputs read it.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "night/catalogues/deep_sky.h"
#include "night/catalogues/orbital_elements.h"
#include "night/plan/night_sky.h"
#include "night/sky/solar_bodies.h"
#include "night/zones/civil_time.h"

namespace quelmaris::night {

// An angle or time as typed, kept as its fields for the calculator model
// (D:M:S as D, M, S; a decimal as the first field alone), and as a double
// for the modern model.
struct TypedAngle {
  double value = 0;
  std::string fields[3];
};

// What a typed object is: a place typed as NAME=RA,DEC, a named star, a
// deep-sky object, a body of the solar system, or a comet or minor planet
// of an elements file (--elements).
enum class ObjectKind { place, star, deepSky, body, smallBody };

struct TypedObject {
  std::string name;
  ObjectKind kind = ObjectKind::place;
  TypedAngle ra;   // hours
  TypedAngle dec;  // degrees
  // A named star's proper motion (mas per Julian year, RA's times cos dec),
  // from epoch J2000.0; 0 for a place typed.
  double pmRa = 0, pmDec = 0;
  // A body's: ra and dec are left empty, for the plan computes its place.
  std::optional<SolarBody> body;
  // A deep-sky object's record (its type, magnitude and size).
  const DeepSkyObject* deepSky = nullptr;
  // A comet's or minor planet's elements, as its file gives them.
  std::shared_ptr<const SmallBodyElements> elements;
};

inline bool moves(const TypedObject& object) { return object.body.has_value() || object.elements != nullptr; }

// The catalogues --catalog takes whole ("all" is every one of them).
enum class Catalogue { messier, ngc, ic, stars, planets, elements };

// How the listing of what is up tonight is ordered: by its longest
// window's length, longest first, or by the transit's time.
enum class ListingOrder { window, transit };

// What is up tonight (--catalog): every object of the catalogues named that
// passes the filters and has a window of at least minWindowHours, ordered,
// the first `top` kept.
struct ListingRequest {
  std::vector<Catalogue> catalogues;  // in the order given, each once; empty: no listing
  std::optional<double> brighterThan;  // magnitude at most this
  std::vector<std::string> types;      // any of these types; empty: every type
  double minWindowHours = 1;
  ListingOrder order = ListingOrder::window;
  std::optional<std::size_t> top;
};

// Which night of a season is an object's best: its longest window, the
// lowest air mass at a window's best time, or the longest stretch of a
// window with the Moon down.
enum class BestNight { window, airmass, moonDown };

// Every night from one evening date to another, both included (--from and
// --to, or --nights from --date); `from` none when --nights counts from
// tonight.
struct SeasonRequest {
  std::optional<CivilDate> from, to;
  std::optional<int> nights;
  BestNight best = BestNight::window;
};

enum class Model { modern, calculator };
enum class Format { text, json, csv, svg };

struct NightRequest {
  TypedAngle latitude, longitude;
  double height = 0;
  std::optional<std::string> zone;  // none: the system's
  std::optional<CivilDate> date;    // none: tonight
  std::vector<TypedObject> objects;
  std::vector<std::string> kFields;  // as typed, for the calculator model
  Constraints constraints;           // k, darkness and the window constraints
  int stepSeconds = 15 * 60;
  Model model = Model::modern;
  Format format = Format::text;
  bool help = false;     // --help: the options, nothing computed
  bool version = false;  // --version: the versions, nothing computed
  bool listStars = false;  // --list-stars: the named stars listed, nothing computed
  bool nightPalette = false;  // --night: the chart in red on black
  ListingRequest listing;     // --catalog and its filters
  std::optional<SeasonRequest> season;  // --from, --to, --nights, --best
  std::vector<std::string> elementsFiles;  // --elements, in the order given
  // Names of --object and --objects that no catalogue knows, left for the
  // elements files: the object's index and the rejection to give when no
  // file knows it either, up to the reason ("--object: ", "FILE:LINE: ").
  struct PendingName {
    std::size_t object = 0;
    std::string where, after;  // the rejection is where + reason + after
  };
  std::vector<PendingName> pendingNames;
  // The bodies of the elements files that --catalog elements screened in
  // (read when the night is known, before it is planned).
  std::vector<std::shared_ptr<const SmallBodyElements>> listedElements;
};

// The limits of what the planner reads.
inline constexpr int firstYear = 1900;
inline constexpr int lastYear = 2100;
inline constexpr std::size_t longestObjectsLine = 1000;
inline constexpr std::size_t mostObjects = 100000;
inline constexpr int mostNights = 3660;

}  // namespace quelmaris::night
