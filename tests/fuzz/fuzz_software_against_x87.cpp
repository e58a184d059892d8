// The software arithmetic against the x87 unit on raw operand bytes: one
// byte chooses the operation, then two 10-byte operands as they lie in
// memory. Any difference in the result bits aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "../unit/extended/x87_reference.h"
#include "extended/software_arithmetic.h"

#if defined(QUELMARIS_HAVE_X87_REFERENCE)

namespace {

using namespace quelmaris;

ExtendedBits operandAt(const std::uint8_t* data) {
  ExtendedBits x;
  std::memcpy(&x.significand, data, 8);
  std::memcpy(&x.signExponent, data + 8, 2);
  return x;
}

void expectSame(ExtendedBits a, ExtendedBits b) {
  if (a.significand != b.significand || a.signExponent != b.signExponent) std::abort();
}

bool finite(ExtendedBits a) {
  const int exponent = a.signExponent & 0x7FFF;
  return exponent != 0x7FFF && (exponent == 0 || (a.significand >> 63) != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 21) return 0;
  x87_reference::setUnit();
  const ExtendedBits a = operandAt(data + 1);
  const ExtendedBits b = operandAt(data + 11);
  const int exponent = (a.signExponent & 0x7FFF) - 16383;
  switch (data[0] % 12) {
    case 0: expectSame(softfloat::add(a, b), x87_reference::add(a, b)); break;
    case 1: expectSame(softfloat::subtract(a, b), x87_reference::subtract(a, b)); break;
    case 2: expectSame(softfloat::multiply(a, b), x87_reference::multiply(a, b)); break;
    case 3: expectSame(softfloat::divide(a, b), x87_reference::divide(a, b)); break;
    case 4: expectSame(softfloat::squareRoot(a), x87_reference::squareRoot(a)); break;
    case 5: expectSame(softfloat::nearestInteger(a), x87_reference::nearestInteger(a)); break;
    case 6:
      if (softfloat::equal(a, b) != x87_reference::equal(a, b) || softfloat::less(a, b) != x87_reference::less(a, b) ||
          softfloat::lessOrEqual(a, b) != x87_reference::lessOrEqual(a, b)) {
        std::abort();
      }
      break;
    case 7:
      if (softfloat::toFloatBits(a) != x87_reference::toFloatBits(a)) std::abort();
      if (softfloat::toDoubleBits(a) != x87_reference::toDoubleBits(a)) std::abort();
      break;
    case 8:
      expectSame(softfloat::fromFloatBits(static_cast<std::uint32_t>(a.significand)),
                 x87_reference::fromFloatBits(static_cast<std::uint32_t>(a.significand)));
      expectSame(softfloat::fromDoubleBits(a.significand), x87_reference::fromDoubleBits(a.significand));
      break;
    case 9:
      expectSame(softfloat::fromInt64(static_cast<std::int64_t>(a.significand)),
                 x87_reference::fromInt64(static_cast<std::int64_t>(a.significand)));
      expectSame(softfloat::fromUint64(a.significand), x87_reference::fromUint64(a.significand));
      break;
    case 10:
      // In range only: below 2^63 in magnitude, below 2^64 and not negative.
      if (finite(a) && exponent < 63 && softfloat::toInt64(a) != x87_reference::toInt64(a)) std::abort();
      if (finite(a) && exponent < 64 && (a.signExponent & 0x8000) == 0 &&
          softfloat::toUint64(a) != x87_reference::toUint64(a)) {
        std::abort();
      }
      break;
    default:
      if (finite(a) && ((a.signExponent & 0x7FFF) != 0 || a.significand != 0) &&
          softfloat::binaryExponent(a) != x87_reference::binaryExponent(a)) {
        std::abort();
      }
      break;
  }
  return 0;
}

#else

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }

#endif
