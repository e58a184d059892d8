// TEMPORARY: stands in for the correctly rounded functions until
// extended/correctly_rounded.cpp exists (the build leaves this file out as
// soon as it does). It takes the C library's long double functions, which
// are not correctly rounded; remove this file when the real one is in.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "extended/correctly_rounded.h"
#include "extended/software_arithmetic.h"

namespace quelmaris {

namespace {

long double hostValue(ExtendedBits x) {
  long double value = 0;
#if LDBL_MANT_DIG == 64
  std::memcpy(&value, &x.significand, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(&value) + 8, &x.signExponent, 2);
#else
  std::uint64_t halves[2];
  softfloat::toQuadrupleBits(x, halves[1], halves[0]);
  std::memcpy(&value, halves, sizeof halves);
#endif
  return value;
}

ExtendedBits extendedValue(long double value) {
#if LDBL_MANT_DIG == 64
  ExtendedBits x;
  std::memcpy(&x.significand, &value, 8);
  std::memcpy(&x.signExponent, reinterpret_cast<const unsigned char*>(&value) + 8, 2);
  return x;
#else
  std::uint64_t halves[2];
  std::memcpy(halves, &value, sizeof halves);
  return softfloat::fromQuadrupleBits(halves[1], halves[0]);
#endif
}

}  // namespace

ExtendedBits sinCorrectlyRounded(ExtendedBits x) { return extendedValue(sinl(hostValue(x))); }
ExtendedBits cosCorrectlyRounded(ExtendedBits x) { return extendedValue(cosl(hostValue(x))); }
ExtendedBits atanCorrectlyRounded(ExtendedBits x) { return extendedValue(atanl(hostValue(x))); }
ExtendedBits powerOfTenCorrectlyRounded(ExtendedBits y) { return extendedValue(powl(10.0L, hostValue(y))); }

}  // namespace quelmaris
