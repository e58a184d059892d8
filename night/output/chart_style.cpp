/*
 * Supplies the shared look of the charts and the SVG text they are written in. paletteOf hands out
 * one of two fixed palettes; objectStyle takes a colour from it, and a dash pattern and a mark
 * from the tables here. markAt pieces are joined into one path for marksElement, and Svg's members
 * format numbers through svgNumber as they write each element.
 */
#include "night/output/chart_style.h"

#include <cmath>
#include <iterator>

#include "night/numbers/decimal_text.h"
#include "night/plan/night_plan.h"

namespace quelmaris::night {
namespace {

// Index 0 is the solid line, for which strokeAttributes writes no dash attribute.
constexpr const char* objectDashes[] = {"", "8 4", "2 3", "8 3 2 3"};

constexpr MarkShape markShapes[] = {
    {"m-3.5,-3.5h7v7h-7z", false},         // square
    {"m0,-5l4.5,8h-9z", false},            // triangle
    {"m0,-5l5,5l-5,5l-5,-5z", false},      // diamond
    {"m-4,-4l8,8m0,-8l-8,8", true},        // cross
    {"m0,5l4.5,-8h-9z", false},            // triangle, point down
};

}  // namespace

const Palette& paletteOf(ChartPalette palette) {
  // Built once, on the first call, so the references returned stay valid to the program's end.
  // Fields are filled by position, so each entry must follow Palette's member order.
  static const Palette day{
      "#fff", "#222", "#555", "#c4ccd8",
      {"#fff", "#eceff4", "#dadfe8", "#c6cdda", "#b1bacb"},
      "#666", "#b03030", "#b03030", "#666", "",
      {"#1f4e9c", "#c0282d", "#23852f", "#d9700b", "#7b3fa8", "#7a4a32", "#c43c92", "#3a3a3a",
       "#8a8a10", "#12829a"},
      "#e6e0c6", "#c2b47c"};
  // Red alone on black: every green and blue component at most 0x50, and
  // at most half the red.
  static const Palette night{
      "#000", "#c00000", "#900000", "#400000",
      {"#480000", "#300000", "#200000", "#100000", "#000"},
      "#a00000", "#800000", "#e03030", "#e03030", "#e03030",
      {"#ff2020", "#d04040", "#ff7050"},
      "#240000", "#800000"};
  return palette == ChartPalette::night ? night : day;
}

Style objectStyle(const Palette& palette, std::size_t index) {
  // Colours cycle by the palette's own count (ten by day, three at night), dashes by four and
  // marks by five: index 6 at night gives colour 0, dashes "2 3" and the second shape. The mark
  // points into a static table.
  return Style{palette.objects[index % palette.objects.size()], objectDashes[index % std::size(objectDashes)],
               &markShapes[index % std::size(markShapes)]};
}

std::string svgNumber(double value) { return numberText(value, 1); }

std::string xmlEscaped(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  // Works byte by byte, so UTF-8 bytes above 0x7F pass unchanged; escaping both quote characters
  // lets the result sit in an attribute quoted either way.
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string attribute(std::string_view name, std::string_view value) {
  return std::string(name) + "=\"" + xmlEscaped(value) + "\"";
}

std::string strokeAttributes(const Style& style) {
  std::string text = attribute("stroke", style.colour);
  if (!style.dash.empty()) text += " " + attribute("stroke-dasharray", style.dash);
  return text;
}

std::string markAt(double x, double y, const MarkShape& shape) {
  // An absolute move to the point, then the shape's relative commands, so pieces can be joined
  // into one d: markAt(12.5, 5, square) gives "M12.5,5m-3.5,-3.5h7v7h-7z".
  return "M" + svgNumber(x) + "," + svgNumber(y) + shape.path;
}

std::string marksElement(std::string_view d, const Style& style) {
  // The cross's strokes enclose no area, so it is stroked and left unfilled; the other shapes are
  // filled with no outline. style.mark must not be null.
  std::string paint = style.mark->stroked ? "fill=\"none\" " + attribute("stroke", style.colour)
                                          : attribute("fill", style.colour) + " stroke=\"none\"";
  return "<path class=\"mark\" " + paint + " d=\"" + std::string(d) + "\"/>\n";
}

std::string twoDigits(long value) {
  return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) ++count;
  return count;
}

// 6.2 units a character, so "Vega" guesses 24.8.
double textWidth11(std::string_view text) { return 6.2 * static_cast<double>(characters(text)); }

std::string shortened(std::string_view text, std::size_t count) {
  if (characters(text) <= count) return std::string(text);
  std::size_t seen = 0, i = 0;
  for (; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xc0) == 0x80) continue;
    // Stops at the lead byte of the count-th character, so count - 1 whole characters are kept and
    // the ellipsis makes count: "Andromeda" with 5 gives "Andr" and the ellipsis.
    if (seen == count - 1) break;
    ++seen;
  }
  return std::string(text.substr(0, i)) + "\xe2\x80\xa6";
}

std::string placeText(double degrees, const char* positive, const char* negative) {
  // The sign picks the letter, and the absolute value is written; -0.0 is not below zero, so it
  // takes the positive letter.
  return numberText(std::fabs(degrees), placeDecimals) + "\xc2\xb0 " + (degrees < 0 ? negative : positive);
}

void Svg::line(double xa, double ya, double xb, double yb, std::string_view attributes) {
  raw("<line x1=\"" + svgNumber(xa) + "\" y1=\"" + svgNumber(ya) + "\" x2=\"" + svgNumber(xb) + "\" y2=\"" +
      svgNumber(yb) + "\"" + std::string(attributes.empty() ? "" : " ") + std::string(attributes) + "/>\n");
}

void Svg::text(double x, double y, std::string_view content, std::string_view attributes) {
  // content is escaped here but attributes are written as given, so callers must pass them already
  // escaped, as attribute() builds them.
  raw("<text x=\"" + svgNumber(x) + "\" y=\"" + svgNumber(y) + "\"" + std::string(attributes.empty() ? "" : " ") +
      std::string(attributes) + ">" + xmlEscaped(content) + "</text>\n");
}

void Svg::rect(double x, double y, double width, double height, std::string_view attributes) {
  raw("<rect x=\"" + svgNumber(x) + "\" y=\"" + svgNumber(y) + "\" width=\"" + svgNumber(width) + "\" height=\"" +
      svgNumber(height) + "\" " + std::string(attributes) + "/>\n");
}

}  // namespace quelmaris::night
