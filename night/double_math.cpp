// The planner's elementary functions from + - * / and sqrt alone.
//
// Every result is the rounding of a value known to much better than a unit
// in the last place (ulp): the arguments are reduced exactly or in
// double-double arithmetic (a value carried as the unevaluated sum of two
// doubles), the polynomials only add a small correction to a leading term
// that is exact, and the result is rounded once at the end. The errors
// measured against MPFR stay under one ulp (the results are faithful, and
// nearly always the correctly rounded ones).
//
// The constants were computed with mpmath at 4000 bits and are written as
// hexadecimal literals, which every compiler reads exactly. The series are
// Taylor series taken far enough that their truncation is below 2^-60 of
// the result on the reduced interval.
#include "night/double_math.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace quelmaris::night {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------------------
// Double-double building blocks (Dekker, Knuth). All exact under IEEE 754
// round to nearest, with no fused multiply-add (-ffp-contract=off).

struct Pair {
  double hi;
  double lo;
};

// hi + lo = a + b exactly, hi = fl(a + b).
inline Pair twoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  const double e = (a - (s - bb)) + (b - bb);
  return {s, e};
}

// The same when |a| >= |b| (or a = 0).
inline Pair fastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// Veltkamp's split: hi has 26 significant bits, lo the remaining 27 (with
// its sign), hi + lo = a. |a| must stay below about 2^995.
inline Pair split(double a) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double hi = c - (c - a);
  return {hi, a - hi};
}

// hi + lo = a * b exactly (Dekker's product).
inline Pair twoProduct(double a, double b) {
  const double p = a * b;
  const Pair x = split(a);
  const Pair y = split(b);
  const double e = ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo;
  return {p, e};
}

// hi + lo = c * b exactly for a c of at most 26 significant bits.
inline Pair twoProductShort(double c, double b) {
  const double p = c * b;
  const Pair y = split(b);
  return {p, (c * y.hi - p) + c * y.lo};
}

inline std::uint64_t bitsOf(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

inline double fromBits(std::uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// 2^k for a k of the normal range, exactly.
inline double powerOfTwo(int k) { return fromBits(static_cast<std::uint64_t>(k + 1023) << 52); }

// Rounds to the nearest integer (ties to even) for |x| < 2^51: the sum with
// 1.5 * 2^52 drops the fraction.
inline double roundToInteger(double x) {
  constexpr double kShifter = 0x1.8p52;
  return (x + kShifter) - kShifter;
}

// ---------------------------------------------------------------------------
// sine and cosine: x = n * pi/2 + r with |r| <= pi/4 (a little more when the
// rounded quotient picks the neighbouring n), r as a double-double, then the
// Taylor series of sin r or cos r by the quadrant n mod 4.

// pi/2 in 33-bit pieces (n * piece is exact for n < 2^20) and the rest.
constexpr double kPiOver2Piece1 = 0x1.921fb54400000p+0;
constexpr double kPiOver2Piece2 = 0x1.0b4611a600000p-34;
constexpr double kPiOver2Piece3 = 0x1.3198a2e000000p-69;
constexpr double kPiOver2Piece4 = 0x1.b839a252049c1p-104;
constexpr double kPiOver2Hi = 0x1.921fb54442d18p+0;
constexpr double kPiOver2Lo = 0x1.1a62633145c07p-54;
constexpr double kPiHi = 0x1.921fb54442d18p+1;
constexpr double kPiLo = 0x1.1a62633145c07p-53;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// Below this the pieces of pi/2 reduce exactly (n < 2^20).
constexpr double kCodyWaiteLimit = 1.6e6;

// The bits of 2/pi: the 64*21-bit integer floor(2/pi * 2^(64*20)), most
// significant word first (so the first word, below 2^0, is zero).
constexpr std::uint64_t kTwoOverPiBits[] = {
    0x0000000000000000ULL, 0xA2F9836E4E441529ULL, 0xFC2757D1F534DDC0ULL,
    0xDB6295993C439041ULL, 0xFE5163ABDEBBC561ULL, 0xB7246E3A424DD2E0ULL,
    0x06492EEA09D1921CULL, 0xFE1DEB1CB129A73EULL, 0xE88235F52EBB4484ULL,
    0xE99C7026B45F7E41ULL, 0x3991D639835339F4ULL, 0x9C845F8BBDF9283BULL,
    0x1FF897FFDE05980FULL, 0xEF2F118B5A0A6D1FULL, 0x6D367ECF27CB09B7ULL,
    0x4F463F669E5FEA2DULL, 0x7527BAC7EBE5F17BULL, 0x3D0739F78A5292EAULL,
    0x6BFB5FB11F8D5D08ULL, 0x56033046FC7B6BABULL, 0xF0CFBC209AF4361DULL,
};
constexpr int kTwoOverPiWords = sizeof kTwoOverPiBits / sizeof kTwoOverPiBits[0];

// 64 x 64 -> 128 bits from 32-bit halves.
inline void multiply64(std::uint64_t a, std::uint64_t b, std::uint64_t& hi, std::uint64_t& lo) {
  const std::uint64_t aLo = a & 0xFFFFFFFFu, aHi = a >> 32;
  const std::uint64_t bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
  const std::uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
  const std::uint64_t middle = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
  lo = (middle << 32) | (ll & 0xFFFFFFFFu);
  hi = hh + (lh >> 32) + (hl >> 32) + (middle >> 32);
}

// The 64 bits of 2/pi that start `bit` bits below the table's top.
inline std::uint64_t twoOverPiWindow(int bit) {
  const int word = bit / 64, shift = bit % 64;
  const std::uint64_t first = word < kTwoOverPiWords ? kTwoOverPiBits[word] : 0;
  if (shift == 0) return first;
  const std::uint64_t second = word + 1 < kTwoOverPiWords ? kTwoOverPiBits[word + 1] : 0;
  return (first << shift) | (second >> (64 - shift));
}

struct Reduced {
  double hi;
  double lo;
  int quadrant;  // n mod 4
};

// Payne and Hanek's reduction for |x| >= kCodyWaiteLimit: with x = m * 2^e
// (m an integer of 53 bits), x * 2/pi mod 4 is m times the 192 bits of 2/pi
// whose weights bring m * 2^e * 2^-j to between 2^1 and 2^-190 (the bits
// before give multiples of 4, those after less than 2^-137). The product's
// fraction, 128 bits, times pi/2 is r.
Reduced reduceLarge(double x) {
  const std::uint64_t bits = bitsOf(x);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t m = (bits & 0xFFFFFFFFFFFFFull) | (1ull << 52);
  const int e = biased - 1075;  // x = m * 2^e, e >= -32 here
  // Table bit number 63 + j has the weight 2^-j; the window starts at j = e - 1.
  const int start = 62 + e;
  const std::uint64_t w2 = twoOverPiWindow(start);
  const std::uint64_t w1 = twoOverPiWindow(start + 64);
  const std::uint64_t w0 = twoOverPiWindow(start + 128);
  // m * (w2:w1:w0), 256 bits p3:p2:p1:p0; the units of x*2/pi are at bit 190.
  std::uint64_t h0, l0, h1, l1, h2, l2;
  multiply64(m, w0, h0, l0);
  multiply64(m, w1, h1, l1);
  multiply64(m, w2, h2, l2);
  const std::uint64_t p0 = l0;
  std::uint64_t p1 = l1 + h0;
  const std::uint64_t carry1 = p1 < l1 ? 1 : 0;
  const std::uint64_t p2 = l2 + h1 + carry1;  // bits above 191 are multiples of 4
  int quadrant = static_cast<int>((p2 >> 62) & 3);
  std::uint64_t f1 = (p2 << 2) | (p1 >> 62);
  std::uint64_t f0 = (p1 << 2) | (p0 >> 62);
  bool negative = false;
  if (f1 >> 63) {  // fraction >= 1/2: the next n, and r = -(1 - fraction)
    quadrant = (quadrant + 1) & 3;
    f1 = ~f1;
    f0 = ~f0 + 1;
    if (f0 == 0) f1 += 1;
    negative = true;
  }
  // Normalize and take 106 bits as two doubles of 53 exact bits each.
  int shift = 0;
  if (f1 == 0) {
    f1 = f0;
    f0 = 0;
    shift = 64;
    if (f1 == 0) return {0.0, 0.0, x < 0 ? (4 - quadrant) & 3 : quadrant};
  }
  while (!(f1 >> 63)) {
    f1 = (f1 << 1) | (f0 >> 63);
    f0 <<= 1;
    ++shift;
  }
  const double fHi = std::ldexp(static_cast<double>(static_cast<std::int64_t>(f1 >> 11)), -53 - shift);
  const double fLo = std::ldexp(
      static_cast<double>(static_cast<std::int64_t>(((f1 & 0x7FF) << 42) | (f0 >> 22))), -106 - shift);
  // r = (fHi + fLo) * pi/2.
  const Pair product = twoProduct(fHi, kPiOver2Hi);
  const double lo = product.lo + (fHi * kPiOver2Lo + fLo * kPiOver2Hi);
  Pair r = fastTwoSum(product.hi, lo);
  if (negative) r = {-r.hi, -r.lo};
  if (x < 0) return {-r.hi, -r.lo, (4 - quadrant) & 3};
  return {r.hi, r.lo, quadrant};
}

// Cody and Waite's reduction with four pieces of pi/2.
inline Reduced reduce(double x) {
  if (std::fabs(x) <= 0x1.921fb54442d18p-1) return {x, 0.0, 0};
  if (!(std::fabs(x) < kCodyWaiteLimit)) return reduceLarge(x);
  const double n = roundToInteger(x * kTwoOverPi);
  const double w = x - n * kPiOver2Piece1;  // exact
  const Pair s1 = twoSum(w, -(n * kPiOver2Piece2));
  const Pair s2 = twoSum(s1.hi, -(n * kPiOver2Piece3));
  const double lo = (s1.lo + s2.lo) - n * kPiOver2Piece4;
  const Pair r = twoSum(s2.hi, lo);
  return {r.hi, r.lo, static_cast<int>(static_cast<std::int64_t>(n) & 3)};
}

// 1/k! for the series.
constexpr double kInverseFactorial[] = {
    1.0, 1.0, 0x1.0000000000000p-1, 0x1.5555555555555p-3, 0x1.5555555555555p-5,
    0x1.1111111111111p-7, 0x1.6c16c16c16c17p-10, 0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-16,
    0x1.71de3a556c734p-19, 0x1.27e4fb7789f5cp-22, 0x1.ae64567f544e4p-26, 0x1.1eed8eff8d898p-29,
    0x1.6124613a86d09p-33, 0x1.93974a8c07c9dp-37, 0x1.ae7f3e733b81fp-41, 0x1.ae7f3e733b81fp-45,
    0x1.952c77030ad4ap-49, 0x1.6827863b97d97p-53,
};

// sin(r + rl), |r| <= about pi/4, |rl| <= ulp(r): r plus a correction of at
// most a tenth of it. Series to r^17 (the next term is below 2^-62 of the
// result).
inline double sineKernel(double r, double rl) {
  const double z = r * r;
  const double* f = kInverseFactorial;
  const double p =
      -f[3] + z * (f[5] + z * (-f[7] + z * (f[9] + z * (-f[11] + z * (f[13] + z * (-f[15] + z * f[17]))))));
  return r + ((r * z) * p + (rl - 0.5 * z * rl));
}

// cos(r + rl): 1 - r^2/2 with r^2/2 split exactly into a 52-bit head and a
// tail, plus the series from r^4 to r^18.
inline double cosineKernel(double r, double rl) {
  const double z = r * r;
  const Pair halves = split(r);  // r^2/2 = hh^2/2 + rt*(r + hh)/2
  const double head = 0.5 * (halves.hi * halves.hi);
  const double tail = 0.5 * (halves.lo * (r + halves.hi));
  const double w = 1.0 - head;
  const double e = (1.0 - w) - head;  // exact: 1 >= head
  const double* f = kInverseFactorial;
  const double q =
      f[4] + z * (-f[6] + z * (f[8] + z * (-f[10] + z * (f[12] + z * (-f[14] + z * (f[16] - z * f[18]))))));
  return w + ((e - tail) + ((z * z) * q - r * rl));
}

// ---------------------------------------------------------------------------
// arctangent of a ratio: atan(a/b) for 0 <= a <= b as a double-double.
// With c = i/32 the nearest table point to t = a/b, atan(a/b) = atan(c) +
// atan(u), u = (a - c b)/(b + c a), |u| <= 1/64; numerator, denominator and
// quotient are formed in double-double arithmetic, so that u is known to
// about 2^-100 even where atan(c) and atan(u) cancel.

constexpr Pair kArcTangentOfThirtySeconds[] = {
    {0x0.0p+0, 0x0.0p+0},
    {0x1.ffd55bba97625p-6, -0x1.5ec431444912cp-60},
    {0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60},
    {0x1.7ee182602f10fp-4, -0x1.cfb654c0c3d98p-58},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
    {0x1.3d6eee8c6626cp-3, 0x1.61a3b0ce9281bp-57},
    {0x1.7b97b4bce5b02p-3, 0x1.347b0b4f881cap-58},
    {0x1.b90d7529260a2p-3, 0x1.17b10d2e0e5abp-61},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.18bf5a30bf178p-2, 0x1.30ca4748b1bf9p-57},
    {0x1.362773707ebccp-2, -0x1.963a544b672d8p-57},
    {0x1.530ad9951cd4ap-2, -0x1.2566480884082p-57},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.8b24d394a1b25p-2, 0x1.b6d0ba3748fa8p-56},
    {0x1.a64eec3cc23fdp-2, -0x1.24dec1b50b7ffp-56},
    {0x1.c0db4c94ec9f0p-2, -0x1.cc1ce70934c34p-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.f40dd0b541418p-2, -0x1.a3992dc382a23p-57},
    {0x1.0657e94db30d0p-1, -0x1.d5b495f6349e6p-56},
    {0x1.1255d9bfbd2a9p-1, -0x1.2bdaee1c0ee35p-58},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.2958e59308e31p-1, -0x1.09e73b0c6c087p-56},
    {0x1.345f01cce37bbp-1, 0x1.1021137c71102p-55},
    {0x1.3f13fb89e96f4p-1, 0x1.ecf8b492644f0p-56},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.538f57b89061fp-1, -0x1.1bb74abda520cp-55},
    {0x1.5d58987169b18p-1, 0x1.0028e4bc5e7cap-57},
    {0x1.66d663923e087p-1, -0x1.6ea6febe8bbbap-56},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.78f6bbd5d315ep-1, 0x1.406a089803740p-55},
    {0x1.819d0b7158a4dp-1, -0x1.bf76229d3b917p-56},
    {0x1.89ff5ff57f1f8p-1, -0x1.55b9a5e177a1bp-55},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};

// 1/k for the series of atan and log.
constexpr double kInverse[] = {
    0.0, 1.0, 0x1.0000000000000p-1, 0x1.5555555555555p-2, 0x1.0000000000000p-2, 0x1.999999999999ap-3,
    0x1.5555555555555p-3, 0x1.2492492492492p-3, 0x1.0000000000000p-3, 0x1.c71c71c71c71cp-4,
    0x1.999999999999ap-4, 0x1.745d1745d1746p-4, 0x1.5555555555555p-4, 0x1.3b13b13b13b14p-4,
};

// a = ah + al, b = bh + bl with 0 <= a <= b, b within 2^-1..2^1,
// a/b >= 2^-64 or a = 0.
Pair arcTangentOfRatio(double ah, double al, double bh, double bl) {
  const double t = ah / bh;
  const int i = static_cast<int>(t * 32.0 + 0.5);
  const double c = i * 0x1p-5;
  const Pair cb = twoProductShort(c, bh);
  const Pair ca = twoProductShort(c, ah);
  const Pair n0 = twoSum(ah, -cb.hi);
  const Pair numerator = twoSum(n0.hi, ((n0.lo - cb.lo) + (al - c * bl)));
  const Pair d0 = fastTwoSum(bh, ca.hi);
  const double denominatorLo = (d0.lo + ca.lo) + (bl + c * al);
  // u within an ulp or two of the quotient, ul the rest from the exact
  // remainder.
  const double inverse = 1.0 / d0.hi;
  const double u = numerator.hi * inverse;
  const Pair ud = twoProduct(u, d0.hi);
  const double ul = (((numerator.hi - ud.hi) - ud.lo) + (numerator.lo - u * denominatorLo)) * inverse;
  const double z = u * u;
  const double* k = kInverse;
  const double q = (u * z) * (-k[3] + z * (k[5] + z * (-k[7] + z * (k[9] + z * (-k[11] + z * k[13])))));
  const Pair& base = kArcTangentOfThirtySeconds[i];
  const Pair s = twoSum(base.hi, u);
  return fastTwoSum(s.hi, s.lo + (base.lo + (ul + q)));
}

// base + sign * angle, rounded once.
inline double combine(double baseHi, double baseLo, double sign, Pair angle) {
  const Pair s = twoSum(baseHi, sign * angle.hi);
  return s.hi + (s.lo + (baseLo + sign * angle.lo));
}

// The angle of (b, a) or (a, b) in the quadrant: `swapped` when the larger
// of the two is the ordinate, `left` when the abscissa is negative.
inline double placeAngle(Pair angle, bool swapped, bool left) {
  if (!swapped && !left) return angle.hi + angle.lo;
  if (swapped) return combine(kPiOver2Hi, kPiOver2Lo, left ? 1.0 : -1.0, angle);
  return combine(kPiHi, kPiLo, -1.0, angle);
}

// sqrt(1 - x^2) for |x| <= 1, as a double-double.
Pair complementRoot(double ax) {
  Pair w;
  if (ax >= 0.5) {
    const double d = 1.0 - ax;  // exact
    const Pair s = twoSum(1.0, ax);
    const Pair p = twoProduct(d, s.hi);
    w = fastTwoSum(p.hi, p.lo + d * s.lo);
  } else {
    const Pair sq = twoProduct(ax, ax);
    const Pair d = fastTwoSum(1.0, -sq.hi);
    w = fastTwoSum(d.hi, d.lo - sq.lo);
  }
  if (w.hi == 0.0) return {0.0, 0.0};
  const double root = std::sqrt(w.hi);
  const Pair square = twoProduct(root, root);
  const double rest = ((w.hi - square.hi) - square.lo) + w.lo;
  return fastTwoSum(root, rest / (2.0 * root));
}

// ---------------------------------------------------------------------------
// exp: x = (32k + j) ln2/32 + r, |r| <= ln2/64, exp(x) = 2^k * 2^(j/32) *
// exp(r), the powers 2^(j/32) as double-doubles, exp(r) - 1 by its series to
// r^7 (the next term is below 2^-66).

constexpr Pair kTwoToThirtySeconds[] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80d0p-59},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57},
    {0x1.9c49182a3f090p+0, 0x1.c7c46b071f2bep-56},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54},
    {0x1.f50765b6e4540p+0, 0x1.9d3e12dd8a18bp-54},
};
// ln2/32 in a head of 37 bits (n * head exact for |n| < 2^16) and a tail.
constexpr double kLn2Over32Hi = 0x1.62e42fefa0000p-6;
constexpr double kLn2Over32Lo = 0x1.cf79abc9e3b3ap-45;
constexpr double kThirtyTwoOverLn2 = 0x1.71547652b82fep+5;

// exp(x + xl) for |xl| <= ulp(x); overflows to infinity, underflows to 0.
double exponentialOfPair(double x, double xl) {
  if (x != x) return x;
  if (x > 710.0) return kInfinity;
  if (x < -746.0) return 0.0;
  const double n = roundToInteger(x * kThirtyTwoOverLn2);
  const int whole = static_cast<int>(n);
  const int j = whole & 31;
  const int k = (whole - j) / 32;
  const double rh = x - n * kLn2Over32Hi;  // exact
  const Pair r = twoSum(rh, xl - n * kLn2Over32Lo);
  const double* f = kInverseFactorial;
  const double z = r.hi * r.hi;
  const double series = z * (f[2] + r.hi * (f[3] + r.hi * (f[4] + r.hi * (f[5] + r.hi * (f[6] + r.hi * f[7])))));
  const double p = r.hi + (r.lo + series);  // exp(r) - 1
  const Pair& t = kTwoToThirtySeconds[j];
  const double y = t.hi + (t.lo + t.hi * p);
  if (k > 1023) return (y * powerOfTwo(1023)) * powerOfTwo(k - 1023);
  if (k >= -1022) return y * powerOfTwo(k);
  // A subnormal result: exact scaling to the bottom of the normal range, then
  // one rounding.
  return (y * powerOfTwo(k + 64)) * powerOfTwo(-64);
}

// ---------------------------------------------------------------------------
// log, Tang's table method without a division: x = 2^e * m, m in
// [sqrt(1/2), sqrt(2)), c a 10-bit approximation of 1/F for the nearest
// F = 1 + i/64, g = m c - 1 formed exactly as a double-double (m split in
// two halves of 26 and 27 bits, each product with c exact), |g| < 2^-6.3;
// log x = e ln2 - log c + log1p(g), log1p(g) = g - g^2/2 + g^3 times its
// series to g^12. For pow (`forPower`) g^2 is exact too, and the result, a
// double-double, has a relative error below 2^-66.

struct LogCell {
  double inverse;  // c, 10 significant bits
  double minusLogHi;
  double minusLogLo;
};
constexpr LogCell kLogCells[] = {  // for i = -19..27
    {0x1.6c00000000000p+0, -0x1.686c81e9b14afp-2, 0x1.ddea0f7f58e3dp-57},  // -19
    {0x1.6400000000000p+0, -0x1.51aad872df82dp-2, -0x1.3927ac19f55e3p-59},  // -18
    {0x1.5c80000000000p+0, -0x1.3bdd24eb14b6ap-2, -0x1.2da3c6449a7d0p-58},  // -17
    {0x1.5580000000000p+0, -0x1.27161913f853dp-2, -0x1.e3ec2ac9676b8p-57},  // -16
    {0x1.4e80000000000p+0, -0x1.11e0e2dad9cb7p-2, -0x1.dc0cc6917022bp-63},  // -15
    {0x1.4780000000000p+0, -0x1.f871b28955045p-3, -0x1.4ad6c8812d31ap-63},  // -14
    {0x1.4180000000000p+0, -0x1.d293581b6b3e7p-3, 0x1.c04a2aa97ac8ep-58},  // -13
    {0x1.3b00000000000p+0, -0x1.a8becfc882f19p-3, 0x1.e8c37918c39ebp-58},  // -12
    {0x1.3500000000000p+0, -0x1.815c0a14357ebp-3, 0x1.4be48073a0564p-58},  // -11
    {0x1.2f80000000000p+0, -0x1.5c940075972b9p-3, -0x1.adccb73379cc5p-58},  // -10
    {0x1.2a00000000000p+0, -0x1.371fc201e8f74p-3, -0x1.de6cb62af18a0p-58},  // -9
    {0x1.2480000000000p+0, -0x1.10f8e422539b1p-3, -0x1.8f798d39f1b7dp-58},  // -8
    {0x1.1f80000000000p+0, -0x1.db5270187d927p-4, -0x1.e15ab8607d2acp-58},  // -7
    {0x1.1a80000000000p+0, -0x1.9375e55595edep-4, 0x1.e463f9e4dd920p-59},  // -6
    {0x1.1580000000000p+0, -0x1.4a50d3aa1b040p-4, -0x1.ecf768c1dd57bp-61},  // -5
    {0x1.1100000000000p+0, -0x1.075983598e471p-4, -0x1.80da5333c45b8p-59},  // -4
    {0x1.0c80000000000p+0, -0x1.868a83083f6cfp-5, 0x1.d09a5634943dbp-61},  // -3
    {0x1.0880000000000p+0, -0x1.0b94f7c196176p-5, -0x1.da43f761f4dc4p-59},  // -2
    {0x1.0400000000000p+0, -0x1.fc0a8b0fc03e4p-7, 0x1.83092c59642a1p-62},  // -1
    {0x1.0000000000000p+0, 0x0.0p+0, 0x0.0p+0},  // 0
    {0x1.f800000000000p-1, 0x1.0205658935847p-6, 0x1.27c8e8416e71fp-60},  // 1
    {0x1.f080000000000p-1, 0x1.f7a9b16782856p-6, -0x1.36c720c147756p-60},  // 2
    {0x1.e900000000000p-1, 0x1.788595a3577bap-5, 0x1.e5ef898b67923p-59},  // 3
    {0x1.e200000000000p-1, 0x1.eea31c006b87cp-5, -0x1.3e4fc93b7b66cp-59},  // 4
    {0x1.db00000000000p-1, 0x1.333d7f8183f4bp-4, 0x1.a92afc8ef70b1p-58},  // 5
    {0x1.d400000000000p-1, 0x1.700d30aeac0e1p-4, -0x1.72566212cdd05p-61},  // 6
    {0x1.cd80000000000p-1, 0x1.a956d3ecade63p-4, 0x1.e5300b12bd55ep-58},  // 7
    {0x1.c700000000000p-1, 0x1.e3707ee30487bp-4, 0x1.09ccecd579d99p-58},  // 8
    {0x1.c100000000000p-1, 0x1.0ce7ecdccc28dp-3, -0x1.692a0055dc959p-57},  // 9
    {0x1.bb00000000000p-1, 0x1.28753bc11aba5p-3, -0x1.6394d9fa33311p-57},  // 10
    {0x1.b500000000000p-1, 0x1.4462b9dc9b3dcp-3, -0x1.629c46c186385p-58},  // 11
    {0x1.af00000000000p-1, 0x1.60b3100b09476p-3, -0x1.5b2623e05016bp-58},  // 12
    {0x1.a980000000000p-1, 0x1.7b0091651528cp-3, 0x1.4069f303518c8p-57},  // 13
    {0x1.a400000000000p-1, 0x1.95a5adcf7017fp-3, 0x1.142c507fb7a3dp-58},  // 14
    {0x1.9f00000000000p-1, 0x1.ae2ca6f672bd4p-3, 0x1.ab5ca9eaa088ap-57},  // 15
    {0x1.9980000000000p-1, 0x1.c97f8079d44ecp-3, 0x1.61a8c6e6c4ee7p-57},  // 16
    {0x1.9480000000000p-1, 0x1.e2a877a6b2c12p-3, -0x1.fa21e3df99430p-58},  // 17
    {0x1.8f80000000000p-1, 0x1.fc218be620a5ep-3, -0x1.6e438c258187fp-58},  // 18
    {0x1.8b00000000000p-1, 0x1.09aa572e6c6d4p-2, 0x1.43c2e68684d53p-57},  // 19
    {0x1.8600000000000p-1, 0x1.16b5ccbacfb73p-2, 0x1.66fbd28b40935p-56},  // 20
    {0x1.8180000000000p-1, 0x1.22981fbef797bp-2, -0x1.0b04ac06cebe0p-59},  // 21
    {0x1.7d00000000000p-1, 0x1.2e9e2bce12286p-2, 0x1.8251a3b83d97ap-62},  // 22
    {0x1.7880000000000p-1, 0x1.3ac8ca38e5c5fp-2, -0x1.f7de015f253eep-56},  // 23
    {0x1.7480000000000p-1, 0x1.45b8c0a17df13p-2, 0x1.dbe305eaf5a20p-56},  // 24
    {0x1.7000000000000p-1, 0x1.522ae0738a3d8p-2, -0x1.8f7e9b38a6979p-57},  // 25
    {0x1.6c00000000000p-1, 0x1.5d5bddf595f30p-2, -0x1.6541148cbb8a2p-56},  // 26
    {0x1.6800000000000p-1, 0x1.68ac83e9c6a14p-2, 0x1.a64eadd740178p-58},  // 27
};
// ln2 in a head of 42 bits (e * head exact for |e| < 2^11) and a tail.
constexpr double kLn2Hi = 0x1.62e42fefa3800p-1;
constexpr double kLn2Lo = 0x1.ef35793c76730p-45;

// log x for a finite x > 0, as a double-double.
template <bool forPower>
Pair logarithmOfPositive(double x) {
  std::uint64_t bits = bitsOf(x);
  int e = static_cast<int>(bits >> 52) - 1023;
  if (e == -1023) {  // subnormal: scale into the normal range
    bits = bitsOf(x * 0x1p64);
    e = static_cast<int>(bits >> 52) - 1023 - 64;
  }
  bits = (bits & 0xFFFFFFFFFFFFFull) | 0x3FF0000000000000ull;
  if (bits > 0x3FF6A09E667F3BCDull) {  // m > sqrt(2): halve it
    bits -= 1ull << 52;
    ++e;
  }
  const double m = fromBits(bits);
  const double mHi = fromBits(bits & ~((1ull << 27) - 1));
  const double mLo = m - mHi;
  const int i = static_cast<int>(roundToInteger((m - 1.0) * 64.0));
  const LogCell& cell = kLogCells[i + 19];
  const Pair gs = twoSum(mHi * cell.inverse - 1.0, mLo * cell.inverse);  // all exact
  const double g = gs.hi, gl = gs.lo;
  const double* k = kInverse;
  // 1/3 - g/4 + g^2/5 - ... - g^9/12 in pairs (Estrin's scheme: a shorter
  // chain of dependent operations than Horner's).
  const double g2 = g * g, g4 = g2 * g2;
  const double series = ((k[3] - g * k[4]) + g2 * (k[5] - g * k[6])) +
                        g4 * (((k[7] - g * k[8]) + g2 * (k[9] - g * k[10])) + g4 * (k[11] - g * k[12]));
  const double de = e;
  const Pair s1 = twoSum(de * kLn2Hi, cell.minusLogHi);
  const Pair s2 = twoSum(s1.hi, g);
  const double small = de * kLn2Lo + cell.minusLogLo;
  if constexpr (forPower) {
    const Pair square = twoProduct(g, g);
    const Pair s3 = twoSum(s2.hi, -0.5 * square.hi);
    const double lo =
        (s1.lo + s2.lo + s3.lo) + (small + ((gl - (0.5 * square.lo + g * gl)) + (g * square.hi) * series));
    return fastTwoSum(s3.hi, lo);
  } else {
    const double z = g * g;
    const double lo = (s1.lo + s2.lo) + (small + (gl + z * (-0.5 + g * series)));
    return fastTwoSum(s2.hi, lo);
  }
}

}  // namespace

double sine(double x) {
  if (std::isinf(x)) return kNaN;
  if (x != x) return x;
  if (std::fabs(x) < 0x1p-27) return x;  // x^3/6 is below half an ulp; keeps -0
  const Reduced r = reduce(x);
  switch (r.quadrant) {
    case 0: return sineKernel(r.hi, r.lo);
    case 1: return cosineKernel(r.hi, r.lo);
    case 2: return -sineKernel(r.hi, r.lo);
    default: return -cosineKernel(r.hi, r.lo);
  }
}

double cosine(double x) {
  if (std::isinf(x)) return kNaN;
  if (x != x) return x;
  if (std::fabs(x) < 0x1p-27) return 1.0;  // x^2/2 is below half an ulp of 1
  const Reduced r = reduce(x);
  switch (r.quadrant) {
    case 0: return cosineKernel(r.hi, r.lo);
    case 1: return -sineKernel(r.hi, r.lo);
    case 2: return -cosineKernel(r.hi, r.lo);
    default: return sineKernel(r.hi, r.lo);
  }
}

double arcTangent2(double y, double x) {
  if (x != x || y != y) return x + y;
  const double sign = std::signbit(y) ? -1.0 : 1.0;
  const double ay = std::fabs(y), ax = std::fabs(x);
  const bool left = std::signbit(x);
  if (ay == 0.0) return sign * (left ? kPiHi : 0.0);
  if (std::isinf(ax) || std::isinf(ay) || ax == 0.0) {
    if (std::isinf(ax) && std::isinf(ay)) return sign * (left ? 0x1.2d97c7f3321d2p+1 : 0x1.921fb54442d18p-1);
    if (std::isinf(ay) || ax == 0.0) return sign * kPiOver2Hi;
    return sign * (left ? kPiHi : 0.0);
  }
  const bool swapped = ay > ax;
  const double a = swapped ? ax : ay;
  const double b = swapped ? ay : ax;
  // Biased exponents, of values brought by an exact 2^600 or 2^-600 to
  // where the scaling below stays within the normal powers of two.
  const double scaleUp = b < 0x1p-900 ? 0x1p600 : b > 0x1p900 ? 0x1p-600 : 1.0;
  const int eb = static_cast<int>(bitsOf(b * scaleUp) >> 52);
  const int ea = static_cast<int>(bitsOf(a * scaleUp) >> 52);
  Pair angle;
  if (eb - ea > 62) {
    angle = {a / b, 0.0};  // atan t = t to within 2^-124 of t
  } else {
    // b to [1, 2) and a with it, exactly (a stays above 2^-63).
    const double scale = powerOfTwo(1023 - eb);
    angle = arcTangentOfRatio((a * scaleUp) * scale, 0.0, (b * scaleUp) * scale, 0.0);
  }
  return sign * placeAngle(angle, swapped, left);
}

double arcSine(double x) {
  const double ax = std::fabs(x);
  if (!(ax <= 1.0)) return kNaN;  // NaN too
  if (ax < 0x1p-27) return x;     // x^3/6 is below half an ulp
  const double sign = x < 0 ? -1.0 : 1.0;
  const Pair root = complementRoot(ax);
  if (ax <= root.hi) return sign * arcTangentOfRatio(ax, 0.0, root.hi, root.lo).hi;
  return sign * placeAngle(arcTangentOfRatio(root.hi, root.lo, ax, 0.0), true, false);
}

double arcCosine(double x) {
  const double ax = std::fabs(x);
  if (!(ax <= 1.0)) return kNaN;
  if (ax < 0x1p-60) return kPiOver2Hi;
  const bool left = x < 0;
  const Pair root = complementRoot(ax);
  if (root.hi <= ax) return placeAngle(arcTangentOfRatio(root.hi, root.lo, ax, 0.0), false, left);
  return placeAngle(arcTangentOfRatio(ax, 0.0, root.hi, root.lo), true, left);
}

double exponential(double x) { return exponentialOfPair(x, 0.0); }

double naturalLogarithm(double x) {
  if (x != x) return x;
  if (x < 0) return kNaN;
  if (x == 0) return -kInfinity;
  if (std::isinf(x)) return x;
  return logarithmOfPositive<false>(x).hi;
}

double power(double x, double y) {
  if (x != x || y != y) return x + y;
  if (x < 0) return kNaN;
  if (x == 0) return y > 0 ? 0.0 : kNaN;
  if (y == 0 || x == 1) return 1.0;
  if (std::isinf(x)) return y > 0 ? kInfinity : 0.0;
  if (std::isinf(y)) return (x > 1) == (y > 0) ? kInfinity : 0.0;
  const Pair l = logarithmOfPositive<true>(x);
  // y * log x can reach 2^1024 * 745: far beyond the range of exp.
  const double z = y * l.hi;
  if (z > 710.0) return kInfinity;
  if (z < -746.0) return 0.0;
  const Pair product = twoProduct(y, l.hi);
  const Pair w = fastTwoSum(product.hi, product.lo + y * l.lo);
  return exponentialOfPair(w.hi, w.lo);
}

}  // namespace quelmaris::night
