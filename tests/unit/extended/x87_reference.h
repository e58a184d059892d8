// The x87 unit as the reference for the software arithmetic: each operation
// done by the hardware on the compiler's long double (the x87 80-bit format
// on x86 with GCC or Clang), under the program's settings.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "extended/extended_bits.h"

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
// Defined only where long double is the x87 80-bit format on x86; the comparison tests are
// compiled only under this macro.
#define QUELMARIS_HAVE_X87_REFERENCE 1

namespace quelmaris::x87_reference {

// Lays the operand into the long double's first 10 bytes, little-endian: the 64-bit significand,
// explicit integer bit included, then the 16-bit sign and exponent.
inline long double value(ExtendedBits x) {
  long double v = 0;
  std::memcpy(&v, &x.significand, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(&v) + 8, &x.signExponent, 2);
  return v;
}

// The inverse of value: reads back only those 10 bytes, so the two round-trip any encoding,
// including those the unit refuses.
inline ExtendedBits bits(long double v) {
  ExtendedBits x;
  std::memcpy(&x.significand, &v, 8);
  std::memcpy(&x.signExponent, reinterpret_cast<const unsigned char*>(&v) + 8, 2);
  return x;
}

// 64-bit significand, to nearest, every exception masked; flags cleared.
inline void setUnit() {
  // Bits 0 to 5 mask the six exceptions, bits 8 and 9 set to 11 choose the 64-bit significand, and
  // bits 10 and 11 at 00 choose round to nearest.
  const std::uint16_t control = 0x037F;
  // Clearing the flags first keeps an exception left pending by an earlier unmasked state from
  // being raised by a later instruction.
  __asm__ volatile("fnclex");
  __asm__ volatile("fldcw %0" : : "m"(control));
}

// Out of line so that nothing is folded at compile time.
[[gnu::noinline]] inline ExtendedBits add(ExtendedBits a, ExtendedBits b) { return bits(value(a) + value(b)); }
[[gnu::noinline]] inline ExtendedBits subtract(ExtendedBits a, ExtendedBits b) { return bits(value(a) - value(b)); }
[[gnu::noinline]] inline ExtendedBits multiply(ExtendedBits a, ExtendedBits b) { return bits(value(a) * value(b)); }
[[gnu::noinline]] inline ExtendedBits divide(ExtendedBits a, ExtendedBits b) { return bits(value(a) / value(b)); }
[[gnu::noinline]] inline ExtendedBits squareRoot(ExtendedBits a) {
  long double r;
  // "=t" and "0" keep operand and result on the top of the x87 stack, so fsqrt runs in place under
  // the control word that setUnit loaded.
  __asm__("fsqrt" : "=t"(r) : "0"(value(a)));
  return bits(r);
}
[[gnu::noinline]] inline ExtendedBits nearestInteger(ExtendedBits a) {
  long double r;
  // Rounds by the control word's mode, ties to even after setUnit: 2.5 gives 2, and 3.5 gives 4.
  __asm__("frndint" : "=t"(r) : "0"(value(a)));
  return bits(r);
}
// A NaN on either side makes all three comparisons false, and -0 equals +0.
[[gnu::noinline]] inline bool equal(ExtendedBits a, ExtendedBits b) { return value(a) == value(b); }
[[gnu::noinline]] inline bool less(ExtendedBits a, ExtendedBits b) { return value(a) < value(b); }
[[gnu::noinline]] inline bool lessOrEqual(ExtendedBits a, ExtendedBits b) { return value(a) <= value(b); }
[[gnu::noinline]] inline std::uint32_t toFloatBits(ExtendedBits a) {
  const float f = static_cast<float>(value(a));
  std::uint32_t out;
  std::memcpy(&out, &f, 4);
  return out;
}
[[gnu::noinline]] inline std::uint64_t toDoubleBits(ExtendedBits a) {
  const double d = static_cast<double>(value(a));
  std::uint64_t out;
  std::memcpy(&out, &d, 8);
  return out;
}
[[gnu::noinline]] inline ExtendedBits fromFloatBits(std::uint32_t f) {
  float v;
  std::memcpy(&v, &f, 4);
  // The volatile store keeps the compiler from folding the widening, so it happens at run time.
  volatile float loaded = v;
  return bits(static_cast<long double>(loaded));
}
[[gnu::noinline]] inline ExtendedBits fromDoubleBits(std::uint64_t d) {
  double v;
  std::memcpy(&v, &d, 8);
  volatile double loaded = v;
  return bits(static_cast<long double>(loaded));
}
[[gnu::noinline]] inline ExtendedBits fromInt64(std::int64_t i) { return bits(static_cast<long double>(i)); }
[[gnu::noinline]] inline ExtendedBits fromUint64(std::uint64_t u) { return bits(static_cast<long double>(u)); }
// Truncates toward zero; the caller passes only values whose exponent is below 63 (below 64 for
// the unsigned one), inside the range the conversions define.
[[gnu::noinline]] inline std::int64_t toInt64(ExtendedBits a) { return static_cast<std::int64_t>(value(a)); }
[[gnu::noinline]] inline std::uint64_t toUint64(ExtendedBits a) { return static_cast<std::uint64_t>(value(a)); }
// Gives the unbiased exponent; one, with exponent field 0x3FFF, gives 0.
[[gnu::noinline]] inline int binaryExponent(ExtendedBits a) { return ilogbl(value(a)); }

}  // namespace quelmaris::x87_reference

#endif
