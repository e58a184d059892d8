// formatNumber on arbitrary values. The input picks the value: two bytes are
// a 16-bit integer, four a 32-bit float, ten any 80-bit pattern (the x87
// encodings that are no number included). Every text must be well formed and
// at most 16 characters; a 16-bit integer must scan back exactly, and a float
// or an extended value in the scan's range must scan back to within the
// seven printed digits.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "extended/extended.h"
#include "console/number_format.h"
#include "console/numeric_answers.h"

namespace {

using quelmaris::Extended;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A sign position, a plain or exponent-form body and one blank: no 0 before
// the point, no trailing zero after a point, no bare point, at most seven
// significant digits, an exponent of at least 7 or at most -2 without leading
// zeros, and the exponent form only where the plain one does not fit.
void checkWellFormed(std::string_view text) {
  if (text.size() < 3 || text.size() > 16) std::abort();
  if (text.back() != ' ' || (text[0] != ' ' && text[0] != '-')) std::abort();
  const std::string_view body = text.substr(1, text.size() - 2);
  if (body == "0") {
    if (text[0] != ' ') std::abort();
    return;
  }
  const std::size_t letter = body.find('E');
  std::string_view mantissa = body.substr(0, letter);
  int exponent = 0;
  if (letter != std::string_view::npos) {
    const std::string_view rest = body.substr(letter + 1);
    if (rest.size() < 2 || (rest[0] != '+' && rest[0] != '-') || rest[1] == '0') std::abort();
    for (char c : rest.substr(1)) {
      if (!isDigit(c)) std::abort();
      exponent = exponent * 10 + (c - '0');
    }
    if (rest[0] == '-') exponent = -exponent;
    if (exponent < 7 && exponent > -2) std::abort();
    if (mantissa.empty() || mantissa[0] == '0' || mantissa[0] == '.') std::abort();
    if (mantissa.size() > 1 && mantissa[1] != '.') std::abort();
  }
  const std::size_t point = mantissa.find('.');
  if (point != std::string_view::npos) {
    if (point + 1 == mantissa.size() || mantissa.back() == '0') std::abort();
    if (mantissa.find('.', point + 1) != std::string_view::npos) std::abort();
  }
  if (mantissa.empty() || mantissa[0] == '0') std::abort();
  int significant = 0;
  int leadingZeros = 0;  // between the point and the first digit of a plain body
  for (char c : mantissa) {
    if (c == '.') continue;
    if (!isDigit(c)) std::abort();
    if (significant == 0 && c == '0') {
      ++leadingZeros;
      continue;
    }
    ++significant;
  }
  const int before = point == std::string_view::npos ? static_cast<int>(mantissa.size()) : static_cast<int>(point);
  const int E = (point == 0 ? -leadingZeros : before) + exponent;  // 0.d1d2... x 10^E
  int n = significant;  // without trailing zeros of an integer body
  for (std::size_t i = mantissa.size(); point == std::string_view::npos && i-- > 1 && mantissa[i] == '0';) --n;
  if (n < 1 || n > 7) std::abort();
  const bool plain = letter == std::string_view::npos;
  if (plain != (E <= 7 && n - E <= 7)) std::abort();
}

void checkScansBack(Extended value, std::string_view text) {
  const Extended back = quelmaris::numericValue(text);
  // Seven digits rounded from eight: at most 0.6 of a unit of the seventh,
  // and that unit is at most 10^-6 of the value; plus the scan's own error.
  if (quelmaris::absExtended(back - value) > 6.0001e-7L * quelmaris::absExtended(value)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool environmentSet = (quelmaris::setFloatingPointEnvironment(), true);
  (void)environmentSet;

  if (size == 2) {
    std::int16_t integer;
    std::memcpy(&integer, data, 2);
    const quelmaris::NumberText text = quelmaris::formatNumber(integer);
    checkWellFormed(text.view());
    if (text.view().find_first_of(".E") != std::string_view::npos) std::abort();
    if (quelmaris::numericValue(text.view()) != integer) std::abort();
    return 0;
  }
  if (size >= 4 && size < 10) {
    float number;
    std::memcpy(&number, data, 4);
    const quelmaris::NumberText text = quelmaris::formatNumber(number);
    checkWellFormed(text.view());
    if (std::isfinite(number) && number != 0.0f) checkScansBack(number, text.view());
    const quelmaris::NumberText mirrored = quelmaris::formatNumber(-static_cast<Extended>(number));
    if (std::isnan(number)) return 0;
    if (mirrored.view().substr(1) != text.view().substr(1)) std::abort();
    return 0;
  }
  if (size >= 10) {
    quelmaris::ExtendedBits bits;
    std::memcpy(&bits.significand, data, 8);
    std::memcpy(&bits.signExponent, data + 8, 2);
    const Extended value = quelmaris::extendedFromBits(bits);
    const quelmaris::NumberText text = quelmaris::formatNumber(value);
    checkWellFormed(text.view());
    if (quelmaris::isFiniteExtended(value) && quelmaris::absExtended(value) > 1e-4900L &&
        quelmaris::absExtended(value) < 1e4900L) checkScansBack(value, text.view());
  }
  return 0;
}
