// TEMPORARY, for the mingw-w64 build only, until the extended type sets the
// x87 control word itself: the few names of glibc's <fpu_control.h> that
// console/extended.cpp and its test use, spelled out with fnstcw/fldcw.
#pragma once

using fpu_control_t = unsigned short;

#define _FPU_GETCW(cw) __asm__ __volatile__("fnstcw %0" : "=m"(cw))
#define _FPU_SETCW(cw) __asm__ __volatile__("fldcw %0" : : "m"(cw))

#define _FPU_MASK_IM 0x01
#define _FPU_MASK_DM 0x02
#define _FPU_MASK_ZM 0x04
#define _FPU_MASK_OM 0x08
#define _FPU_MASK_UM 0x10
#define _FPU_MASK_PM 0x20
#define _FPU_EXTENDED 0x300
#define _FPU_RC_NEAREST 0x0
