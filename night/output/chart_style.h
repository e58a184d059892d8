// The look the night's chart and the season's share: the day and night
// palettes, each object's colour, dashes and mark, the pieces of SVG they
// are written with (numbers to a tenth, attributes and text escaped) and
// the guesses of a text's width their layouts use.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "night/output/output_writer.h"

namespace quelmaris::night {

// The day palette (for the screen and paper), or the night palette (deep
// red on black, no green or blue to speak of, for use at the telescope).
enum class ChartPalette { day, night };

struct Palette {
  const char* background;
  const char* text;
  const char* axis;
  const char* grid;
  const char* bands[5];  // day, civil, nautical, astronomical twilight, darkness
  const char* moon;
  const char* constraint;
  // The labels of the plot's own lines, at night brighter than the lines
  // to read over every band (a contrast of at least 3 against the day's).
  const char* constraintLabel;
  const char* moonLabel;
  const char* changeLabel;  // "": the page's text colour
  std::vector<const char*> objects;
  // The season's darkness with the Moon up: a lighter ground hatched.
  const char* moonlit;
  const char* moonHatch;
};

const Palette& paletteOf(ChartPalette palette);

// A mark's outline from the point it marks (relative path commands), eight
// to ten units across; the cross is stroked, the others filled.
struct MarkShape {
  const char* path;
  bool stroked;
};

// An object's colour, dashes ("" for a solid line) and mark. Objects are
// told apart without their colours, as at the telescope where every line
// is red: the i-th object has the dashes i % 4 and the mark i % 5, so that
// twenty objects differ in one or the other (and the Moon, dashed "5 4"
// with no mark, from all of them).
struct Style {
  std::string colour, dash;
  const MarkShape* mark = nullptr;
};

Style objectStyle(const Palette& palette, std::size_t index);

// A coordinate or size to a tenth of a unit, trailing zeros dropped.
std::string svgNumber(double value);

// text with & < > " and ' written as entities, for a text node or an
// attribute's value.
std::string xmlEscaped(std::string_view text);

// name="value", the value escaped.
std::string attribute(std::string_view name, std::string_view value);

// stroke="colour" and the style's dashes, if any.
std::string strokeAttributes(const Style& style);

// A mark at (x, y), a piece of a path's d.
std::string markAt(double x, double y, const MarkShape& shape);

// The marks of d (markAt's pieces) in a style's colour.
std::string marksElement(std::string_view d, const Style& style);

// "07" for 7.
std::string twoDigits(long value);

// Characters of UTF-8 text (its bytes that do not continue a character).
std::size_t characters(std::string_view text);

// A guess of the width of text at 11 units of sans-serif, enough to lay out
// a legend.
double textWidth11(std::string_view text);

// The first `count` characters of text, with an ellipsis when cut.
std::string shortened(std::string_view text, std::size_t count);

// "52.52° N" from 52.52 with "N" and "S".
std::string placeText(double degrees, const char* positive, const char* negative);

// Elements written straight to the output, numbers to a tenth.
struct Svg {
  OutputWriter& w;
  void raw(std::string_view text) { writeText(w, text); }
  void line(double xa, double ya, double xb, double yb, std::string_view attributes);
  void text(double x, double y, std::string_view content, std::string_view attributes = {});
  void rect(double x, double y, double width, double height, std::string_view attributes);
};

}  // namespace quelmaris::night
