// The software backend's ties to the compiler's own long double, and its
// (empty) floating-point environment.
#include "extended/extended.h"

#if defined(QUELMARIS_EXTENDED_SOFTWARE)

#include <cfloat>
#include <cstring>

namespace quelmaris {

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
// The x87 format itself: the bits are copied.
Extended::Extended(long double value) {
  std::memcpy(&bits.significand, &value, 8);
  std::memcpy(&bits.signExponent, reinterpret_cast<const unsigned char*>(&value) + 8, 2);
}
Extended::operator long double() const {
  long double value = 0;
  std::memcpy(&value, &bits.significand, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(&value) + 8, &bits.signExponent, 2);
  return value;
}
#elif LDBL_MANT_DIG == 113
// IEEE binary128, stored low half first.
Extended::Extended(long double value) {
  std::uint64_t halves[2];
  std::memcpy(halves, &value, sizeof halves);
  bits = softfloat::fromQuadrupleBits(halves[1], halves[0]);
}
Extended::operator long double() const {
  std::uint64_t halves[2];
  softfloat::toQuadrupleBits(bits, halves[1], halves[0]);
  long double value;
  std::memcpy(&value, halves, sizeof halves);
  return value;
}
#elif LDBL_MANT_DIG == 53
Extended::Extended(long double value) : Extended(static_cast<double>(value)) {}
Extended::operator long double() const { return static_cast<long double>(static_cast<double>(*this)); }
#else
#error "no conversion between this compiler's long double and the extended type"
#endif

// Integer arithmetic has no environment to set.
void setFloatingPointEnvironment() {}

}  // namespace quelmaris

#endif
