// The x87 backend's platform code: the control words of the x87 unit and of
// SSE, set with the instructions themselves (no C library header), so that
// every x86-64 system with GNU-style inline assembly builds it.
#include "extended/extended.h"

#if defined(QUELMARIS_EXTENDED_X87)

#include <cstdint>

namespace quelmaris {

namespace {

// x87 control word fields.
constexpr std::uint16_t x87ExceptionMasks = 0x003F;  // invalid, denormal, zero divide, overflow, underflow, precision
constexpr std::uint16_t x87PrecisionField = 0x0300;
constexpr std::uint16_t x87Extended = 0x0300;  // 64-bit significand
constexpr std::uint16_t x87RoundingField = 0x0C00;  // 0: to nearest

// MXCSR fields (float and double arithmetic and conversions done in SSE).
constexpr std::uint32_t mxcsrExceptionFlags = 0x003F;
constexpr std::uint32_t mxcsrDenormalsAreZero = 0x0040;
constexpr std::uint32_t mxcsrExceptionMasks = 0x1F80;
constexpr std::uint32_t mxcsrRoundingField = 0x6000;
constexpr std::uint32_t mxcsrFlushToZero = 0x8000;

}  // namespace

void setFloatingPointEnvironment() {
  // Flags raised before start mean nothing to the program.
  __asm__ volatile("fnclex");

  // x87: 64-bit significand for every operation, round to nearest (ties to
  // even), all six exceptions masked so that overflow gives infinity,
  // underflow a subnormal or zero, and an invalid operation a NaN.
  std::uint16_t control = 0;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  control = static_cast<std::uint16_t>(control & ~(x87PrecisionField | x87RoundingField | x87ExceptionMasks));
  control = static_cast<std::uint16_t>(control | x87Extended | x87ExceptionMasks);
  __asm__ volatile("fldcw %0" : : "m"(control));

#if defined(__SSE__) || defined(__x86_64__)
  // SSE: the same rounding and masks; subnormal floats keep their value, so
  // neither flush-to-zero nor denormals-are-zero.
  std::uint32_t mxcsr = 0;
  __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
  mxcsr &= ~(mxcsrExceptionFlags | mxcsrDenormalsAreZero | mxcsrRoundingField | mxcsrFlushToZero);
  mxcsr |= mxcsrExceptionMasks;
  __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
#endif
}

}  // namespace quelmaris

#endif
