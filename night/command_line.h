// quelmaris-night's command line: every option read and checked, before
// anything is computed or written. A rejection is one line naming the
// option (or file:line) and what it expects.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "night/civil_time.h"
#include "night/night_sky.h"

namespace quelmaris::night {

// An angle or time as typed, kept as its fields for the calculator model
// (D:M:S as D, M, S; a decimal as the first field alone), and as a double
// for the modern model.
struct TypedAngle {
  double value = 0;
  std::string fields[3];
};

struct TypedObject {
  std::string name;
  TypedAngle ra;   // hours
  TypedAngle dec;  // degrees
  // A named star's proper motion (mas per Julian year, RA's times cos dec),
  // from epoch J2000.0; 0 for a place typed.
  double pmRa = 0, pmDec = 0;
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
};

// Reads a file's whole text; false when it cannot be read.
using FileReader = bool (*)(const std::string& path, std::string& text);

struct CommandLineResult {
  bool ok = false;
  NightRequest request;
  std::string error;  // one line, no line break
};

// args: the arguments after the program's name.
CommandLineResult parseCommandLine(const std::vector<std::string_view>& args,
                                   FileReader readFile);

// The objects of a file: one NAME=RA,DEC or a named star's NAME a line,
// # comments and blank lines allowed. A bad line is named as file:line.
bool parseObjectsText(std::string_view text, std::string_view fileName,
                      std::vector<TypedObject>& objects, std::string& error);

// What --help prints: every option on one line, and an example.
std::string_view helpText();

// text with each control character (below 0x20, and 0x7f) written as \xNN,
// so that a message quoting what was typed stays one line.
std::string printableLine(std::string_view text);

// The limits of what the planner reads.
inline constexpr int firstYear = 1900;
inline constexpr int lastYear = 2100;
inline constexpr std::size_t longestObjectsLine = 1000;
inline constexpr std::size_t mostObjects = 100000;

}  // namespace quelmaris::night
