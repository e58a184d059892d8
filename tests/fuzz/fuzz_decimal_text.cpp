// parseDecimal and fixedDecimal on arbitrary bytes, against the C library
// of this machine (glibc: strtod rounds correctly, printf's %f prints the
// exact binary value rounded to nearest, ties to even).
// - The text: when it is made only of digits, points, signs and e/E, and
//   strtod reads all of it, parseDecimal gives the same bits, or nothing
//   where strtod overflows; otherwise parseDecimal gives nothing.
// - The first byte picks 0..9 places; the value read, and the first eight
//   bytes taken as a double, print as snprintf("%.*f") prints them (without
//   the minus sign of a zero).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "night/numbers/decimal_text.h"

namespace {

std::string printed(double value, int decimals) {
  const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  text.pop_back();
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

void checkFixed(double value, int decimals) {
  if (!std::isfinite(value)) {
    if (quelmaris::night::fixedDecimal(value, decimals) != "null") std::abort();
    return;
  }
  if (quelmaris::night::fixedDecimal(value, decimals) != printed(value, decimals)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int decimals = data[0] % 10;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  const std::optional<double> value = quelmaris::night::parseDecimal(text);
  const bool decimalCharacters =
      !text.empty() && text.find_first_not_of("0123456789.+-eE") == std::string::npos;
  char* end = nullptr;
  const double reference = decimalCharacters ? std::strtod(text.c_str(), &end) : 0.0;
  const bool strtodReadsAll = decimalCharacters && end == text.c_str() + text.size();
  if (!strtodReadsAll || std::isinf(reference)) {
    if (value.has_value()) std::abort();
  } else {
    if (!value.has_value()) std::abort();
    std::uint64_t a, b;
    std::memcpy(&a, &*value, sizeof a);
    std::memcpy(&b, &reference, sizeof b);
    if (a != b) std::abort();
  }
  if (value.has_value()) checkFixed(*value, decimals);

  if (size >= 9) {
    double raw;
    std::memcpy(&raw, data + 1, sizeof raw);
    checkFixed(raw, decimals);
  }
  return 0;
}
