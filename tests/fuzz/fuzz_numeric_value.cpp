// numericValue on arbitrary texts, with the stored-type conversions.
// Every text gives a finite number; what follows the number never matters
// (a comma appended changes no bit); a minus sign put before a text that
// starts with a digit or a point negates the value exactly, zero included.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "extended/extended.h"
#include "console/numeric_answers.h"

namespace {

bool sameExtended(quelmaris::Extended a, quelmaris::Extended b) {
  const quelmaris::ExtendedBits x = quelmaris::bitsOf(a);
  const quelmaris::ExtendedBits y = quelmaris::bitsOf(b);
  return x.significand == y.significand && x.signExponent == y.signExponent;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool environmentSet = (quelmaris::setFloatingPointEnvironment(), true);
  (void)environmentSet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const quelmaris::Extended value = quelmaris::numericValue(text);
  if (!quelmaris::isFiniteExtended(value)) std::abort();

  std::string followed(text);
  followed.push_back(',');
  if (!sameExtended(quelmaris::numericValue(followed), value)) std::abort();

  if (size > 0 && ((data[0] >= '0' && data[0] <= '9') || data[0] == '.')) {
    const std::string negated = "-" + std::string(text);
    if (!sameExtended(quelmaris::numericValue(negated), -value)) std::abort();
  }

  // The conversions to the stored types accept every value.
  const std::int16_t rounded = quelmaris::roundToInt16(value);
  const std::int16_t wrapped = quelmaris::roundToInt16Wrapped(value);
  if (quelmaris::absExtended(value) <= 32767 && rounded != wrapped) std::abort();
  volatile float stored = static_cast<float>(value);
  (void)stored;
  return 0;
}
