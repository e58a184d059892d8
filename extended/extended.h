// The extended-precision type and the elementary functions taken in it.
//
// Every expression of the program is evaluated in this type, one operation
// at a time, and rounded to a 32-bit float or a 16-bit integer only where a
// value is stored: a 64-bit significand, rounding to nearest with ties to
// even. Two backends give the same bits: the x87 unit, where the compiler's
// `long double` is its 80-bit format and the control word can be set, and a
// value type in integer arithmetic everywhere else. The build chooses one
// (QUELMARIS_EXTENDED_X87 or QUELMARIS_EXTENDED_SOFTWARE); code written
// against the names below compiles unchanged against either:
//
//   Extended                     +, -, *, / and the six comparisons; built
//                                implicitly from integers (exactly) and
//                                from float and double (exactly)
//   static_cast<float>(x) ...    rounded to nearest, ties to even; to an
//                                integer type truncated, for values in range
//   extended(float), extended(double)
//                                the one visible place where a load widens
//   extendedExact(m, e)          the constant m x 2^e, exact
//   sinExtended, cosExtended, atanExtended, powerOfTen
//                                correctly rounded, the same on every backend
//   sqrtExtended, nearestIntegerExtended, absExtended, binaryExponentExtended
//   isNanExtended, isInfinityExtended, isFiniteExtended, infinityExtended
//   extendedFromBits, bitsOf     the 80-bit encoding, bit for bit
#pragma once

#include <cstdint>

#include "extended/correctly_rounded.h"
#include "extended/extended_bits.h"
#include "extended/software_arithmetic.h"

#if defined(QUELMARIS_EXTENDED_X87) == defined(QUELMARIS_EXTENDED_SOFTWARE)
#error "the build defines exactly one of QUELMARIS_EXTENDED_X87 and QUELMARIS_EXTENDED_SOFTWARE"
#endif

#if defined(QUELMARIS_EXTENDED_X87)
#include "extended/x87_extended.h"
#else
#include "extended/software_extended.h"
#endif

namespace quelmaris {

// A stored 32-bit float, or a constant held as a 64-bit float, loaded into an
// expression.
inline Extended extended(float value) { return Extended(value); }
inline Extended extended(double value) { return Extended(value); }

constexpr Extended extendedExact(std::uint64_t significand, int exponent) {
  return extendedFromBits(softfloat::exactBits(significand, exponent));
}

inline Extended sinExtended(Extended x) { return extendedFromBits(sinCorrectlyRounded(bitsOf(x))); }
inline Extended cosExtended(Extended x) { return extendedFromBits(cosCorrectlyRounded(bitsOf(x))); }
inline Extended atanExtended(Extended x) { return extendedFromBits(atanCorrectlyRounded(bitsOf(x))); }
// 10 raised to the power y.
inline Extended powerOfTen(Extended y) { return extendedFromBits(powerOfTenCorrectlyRounded(bitsOf(y))); }

inline Extended infinityExtended() { return extendedFromBits({softfloat::integerBit, softfloat::exponentMask}); }

// Extended precision control (64-bit significand), round to nearest with
// ties to even, every floating-point exception masked, where the backend has
// a floating-point environment at all. Called once at start.
void setFloatingPointEnvironment();

}  // namespace quelmaris
