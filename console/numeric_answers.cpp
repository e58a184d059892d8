#include "console/numeric_answers.h"
namespace quelmaris {
// STUB: to be replaced.
Extended numericValue(std::string_view) { return 0; }
std::int16_t roundToInt16(Extended) { return 0; }
std::int16_t roundToInt16Wrapped(Extended) { return 0; }
Extended scaleByPowerOfTen(Extended x, int) { return x; }
}  // namespace quelmaris
