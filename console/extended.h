// The extended-precision type and the elementary functions taken in it.
//
// Every expression of the program is evaluated in this type, one operation
// at a time, and rounded to a 32-bit float or a 16-bit integer only where a
// value is stored. On x86-64 with g++ or clang `long double` is the x87
// 80-bit format with a 64-bit significand; another backend can be put behind
// these few names without touching the computations that use them.
#pragma once

#include <cfloat>
#include <cmath>

namespace quelmaris {

using Extended = long double;
static_assert(LDBL_MANT_DIG == 64, "the extended type needs a 64-bit significand");

// A stored 32-bit float, or a constant held as a 64-bit float, loaded into an
// expression: the one visible place where every load widens.
inline Extended extended(float value) { return static_cast<Extended>(value); }
inline Extended extended(double value) { return static_cast<Extended>(value); }

inline Extended sinExtended(Extended x) { return sinl(x); }
inline Extended cosExtended(Extended x) { return cosl(x); }
inline Extended atanExtended(Extended x) { return atanl(x); }
inline Extended sqrtExtended(Extended x) { return sqrtl(x); }
// 10 raised to the power y.
inline Extended powerOfTen(Extended y) { return powl(10.0L, y); }
// The integer nearest to x, ties to even (the rounding mode is fixed at start
// and never changed). Infinities and NaNs come back unchanged.
inline Extended nearestIntegerExtended(Extended x) { return rintl(x); }

// Extended precision control (64-bit significand), round to nearest with
// ties to even, every floating-point exception masked. Called once at start.
void setFloatingPointEnvironment();

}  // namespace quelmaris
