#include "console/extended.h"

#include <fenv.h>
#include <fpu_control.h>
#include <xmmintrin.h>

namespace quelmaris {

namespace {

// x87 control word fields.
constexpr fpu_control_t x87PrecisionField = 0x300;
constexpr fpu_control_t x87RoundingField = 0xC00;
constexpr fpu_control_t x87ExceptionMasks =
    _FPU_MASK_IM | _FPU_MASK_DM | _FPU_MASK_ZM | _FPU_MASK_OM | _FPU_MASK_UM | _FPU_MASK_PM;

// MXCSR fields (float and double arithmetic and conversions done in SSE).
constexpr unsigned mxcsrExceptionFlags = 0x003F;
constexpr unsigned mxcsrDenormalsAreZero = 0x0040;
constexpr unsigned mxcsrExceptionMasks = 0x1F80;
constexpr unsigned mxcsrRoundingField = 0x6000;
constexpr unsigned mxcsrFlushToZero = 0x8000;

}  // namespace

void setFloatingPointEnvironment() {
  // Flags raised before start mean nothing to the program.
  feclearexcept(FE_ALL_EXCEPT);

  // x87: 64-bit significand for every operation, round to nearest (ties to
  // even), all six exceptions masked so that overflow gives infinity,
  // underflow a subnormal or zero, and an invalid operation a NaN.
  fpu_control_t control;
  _FPU_GETCW(control);
  control &= ~(x87PrecisionField | x87RoundingField | x87ExceptionMasks);
  control |= _FPU_EXTENDED | _FPU_RC_NEAREST | x87ExceptionMasks;
  _FPU_SETCW(control);

  // SSE: the same rounding and masks; subnormal floats keep their value, so
  // neither flush-to-zero nor denormals-are-zero.
  unsigned mxcsr = _mm_getcsr();
  mxcsr &= ~(mxcsrExceptionFlags | mxcsrDenormalsAreZero | mxcsrRoundingField | mxcsrFlushToZero);
  mxcsr |= mxcsrExceptionMasks;
  _mm_setcsr(mxcsr);
}

}  // namespace quelmaris
