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
// The constants were computed with mpmath, at 300 bits and more, and are
// written as hexadecimal literals, which every compiler reads exactly. The series are
// Taylor series taken far enough that their truncation is below 2^-60 of
// the result on the reduced interval.
#include "night/numbers/double_math.h"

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

// ---------------------------------------------------------------------------
// arcsine: for 0 <= s <= 1/2, with c = j/64 the nearest table point and
// h = s - c (exact, |h| <= 1/128), asin s is the Taylor polynomial of asin
// about c to h^10 (the next term is below 2^-70 of the result), with
// asin c and the slope 1/sqrt(1 - c^2) as double-doubles and slope * h
// formed exactly. Beyond 1/2, asin x = pi/2 - 2 asin sqrt((1 - x)/2) and
// acos x = 2 asin sqrt((1 - x)/2), 1 - x being exact there.

struct ArcSineCell {
  double valueHi, valueLo;  // asin c
  double slopeHi, slopeLo;  // 1/sqrt(1 - c^2)
  double higher[9];         // the coefficients of h^2 .. h^10
};
constexpr ArcSineCell kArcSineCells[] = {  // c = j/64 for j = 0..32
    {0x0.0p+0, 0x0.0p+0, 0x1.0000000000000p+0, 0x0.0p+0,  // j = 0
     {0x0.0p+0, 0x1.5555555555555p-3, 0x0.0p+0, 0x1.3333333333333p-4, 0x0.0p+0,
      0x1.6db6db6db6db7p-5, 0x0.0p+0, 0x1.f1c71c71c71c7p-6, 0x0.0p+0}},
    {0x1.0002aabdde94cp-6, 0x1.130cd26cdfa37p-62, 0x1.0008006005004p+0, 0x1.80fc0e70d68c9p-54,  // j = 1
     {0x1.001801e023027p-7, 0x1.55b561d69c1d9p-3, 0x1.80640f51d8b1ap-8, 0x1.3423707d8a98bp-4, 0x1.40a37eb4c82d1p-8,
      0x1.6fe7c7e95018dp-5, 0x1.18ec996b7bac0p-8, 0x1.f6b63799a0df5p-6, 0x1.fa7c8fee3d68ap-9}},
    {0x1.000aabde0b9c8p-5, 0x1.d6d94551be3e9p-61, 0x1.0020060140461p+0, -0x1.e3194a6d70f37p-59,  // j = 2
     {0x1.00601e08c276bp-6, 0x1.56d61da71d91fp-3, 0x1.8190f57651b41p-7, 0x1.36f709ca192f4p-4, 0x1.428fecb2dd781p-7,
      0x1.7685ae5c79889p-5, 0x1.1bb69af2382f9p-7, 0x1.02d481ce8a302p-5, 0x1.01010a0716062p-7}},
    {0x1.8024091fdb0a9p-5, 0x1.80650020adbcap-60, 0x1.00481e6e44059p+0, 0x1.03acae7576bffp-54,  // j = 3
     {0x1.8144e465df560p-6, 0x1.58b94d7a886dep-3, 0x1.22a6a630e08e8p-6, 0x1.3bb6b206050e7p-4, 0x1.e8b0bf3a8df99p-7,
      0x1.81b246668f2e5p-5, 0x1.b0a02677abecbp-7, 0x1.0f88bf5c7121ep-5, 0x1.8b107f24374fep-7}},
    {0x1.002abde953619p-4, 0x1.182e2dc6ddeedp-58, 0x1.00806050463f4p+0, -0x1.828b6295ee621p-54,  // j = 4
     {0x1.0181e23278b7fp-5, 0x1.5b61e9ddafe71p-3, 0x1.864f6db9edae1p-6, 0x1.427119fb2aadbp-4, 0x1.4a5f258b28dc2p-6,
      0x1.91a6dfa5adec1p-5, 0x1.271ec0e36e2b1p-6, 0x1.21d9766133866p-5, 0x1.10854fcf70322p-6}},
    {0x1.405390240e6fdp-4, 0x1.1ed0159037972p-58, 0x1.00c8eb92d0899p+0, -0x1.21bd3807a2df1p-56,  // j = 5
     {0x1.42f3c358bf56fp-5, 0x1.5ed42868f5c98p-3, 0x1.ec64492a26c6ap-6, 0x1.4b3b3bb8bb4fdp-4, 0x1.a47096ab28fccp-6,
      0x1.a6b61a98ef9c9p-5, 0x1.7bee41e38745cp-6, 0x1.3a55082448586p-5, 0x1.63d6db7cb1faep-6}},
    {0x1.809092913e52ep-4, 0x1.cf6b1f9befb16p-60, 0x1.0121e99650547p+0, -0x1.ef574385b7b2ap-54,  // j = 6
     {0x1.851e62bfa7b80p-5, 0x1.631588e23b648p-3, 0x1.2ac723cfd763cp-5, 0x1.5630c74c11239p-4, 0x1.01db090c55949p-5,
      0x1.c14e6b9bd36ddp-5, 0x1.d89487c1a54c1p-6, 0x1.59bca8c47580ap-5, 0x1.c237b966a1ebfp-6}},
    {0x1.c0e5e80f7172dp-4, 0x1.d8eeba8bc0030p-58, 0x1.018b8d7225808p+0, 0x1.5f957888f35b7p-56,  // j = 7
     {0x1.c82935bc525d2p-5, 0x1.682ce69278d34p-3, 0x1.61401f0b4814ap-5, 0x1.6374b418a219cp-4, 0x1.34ba3c6600d13p-5,
      0x1.e1fd8373b6ebfp-5, 0x1.1f92fa17fafa0p-5, 0x1.810cc2928e2d2p-5, 0x1.176f6a57ef746p-5}},
    {0x1.00abe0c129e1ep-3, 0x1.7ceb0ee49d42ap-60, 0x1.02061446ffa9ap+0, -0x1.3e4dd7a0f0c8dp-54,  // j = 8
     {0x1.061e8e8103b88p-4, 0x1.6e228e2a0d52fp-3, 0x1.99fc94d904350p-5, 0x1.7331fb4c6e147p-4, 0x1.6b89bd1c4ff93p-5,
      0x1.04ba61ae9f4bbp-4, 0x1.5903c0422cd36p-5, 0x1.b188268022b34p-5, 0x1.56d36fb5ede68p-5}},
    {0x1.20f530308cc20p-3, -0x1.ed63934b583b4p-57, 0x1.0291c5a2914b9p+0, -0x1.99132ef934ec5p-54,  // j = 9
     {0x1.28c2562b1dbb8p-4, 0x1.750058a89f789p-3, 0x1.d56369ba8f121p-5, 0x1.859c814ebea71p-4, 0x1.a712fe05a369dp-5,
      0x1.1c477799bc02ap-4, 0x1.9a02418651aecp-5, 0x1.ecc6b4895d1e3p-5, 0x1.a19ff4815cccbp-5}},
    {0x1.41510cb011423p-3, -0x1.15d675180eda8p-58, 0x1.032ef3f5dc32cp+0, 0x1.b9f313919470ap-57,  // j = 10
     {0x1.4c163be9c863ep-4, 0x1.7cd1cbdad651ap-3, 0x1.09f2314e3cd56p-4, 0x1.9af235aa4669dp-4, 0x1.e839f4c62cc13p-5,
      0x1.382baffe36223p-4, 0x1.e434955f7ffe2p-5, 0x1.1a6430f94de15p-4, 0x1.fab719c5e1232p-5}},
    {0x1.61c1ab9d55d30p-3, -0x1.95a37debb0f64p-57, 0x1.03ddfd1f9dd13p+0, -0x1.c95a31ca69f7dp-59,  // j = 11
     {0x1.7031b3ec22c6ap-4, 0x1.85a441225beb2p-3, 0x1.2afce8950b937p-4, 0x1.b37c72ee5a759p-4, 0x1.180171efa661ap-4,
      0x1.59098674f52e2p-4, 0x1.1cc8c531de934p-4, 0x1.4606e83a8e560p-4, 0x1.32d6ad5b0a675p-4}},
    {0x1.82494ed0e78fcp-3, -0x1.443c2697a7d2fp-57, 0x1.049f4b0cadb3bp+0, 0x1.bb890653e497cp-54,  // j = 12
     {0x1.952d8a70fd76cp-4, 0x1.8f871364b45f7p-3, 0x1.4e153e6ec33c2p-4, 0x1.cf91aa6f3828bp-4, 0x1.3fcca03287c26p-4,
      0x1.7fa5ed07e4435p-4, 0x1.4e3a70e328fa4p-4, 0x1.7adc07fb4de3bp-4, 0x1.737ecb87d061cp-4}},
    {0x1.a2ea462b4998ep-3, -0x1.51d494caa9d70p-57, 0x1.057354707655fp+0, 0x1.58d85a325840bp-54,  // j = 13
     {0x1.bb241663384e7p-4, 0x1.9a8bd52d07cd0p-3, 0x1.7385eae2eda93p-4, 0x1.ef976acc50af3p-4, 0x1.6c2bfd3fd3a39p-4,
      0x1.acef5e41c4bcap-4, 0x1.87dc51150705ep-4, 0x1.bad8d6d9adb87p-4, 0x1.c2266f838a552p-4}},
    {0x1.c3a6f13aae84bp-3, -0x1.7739d10fe8bc1p-57, 0x1.065a9d98132e6p+0, -0x1.549771762b513p-54,  // j = 14
     {0x1.e231717821274p-4, 0x1.a6c69045eb07ep-3, 0x1.9ba2404c9cc04p-4, 0x1.0a0269f0229f8p-3, 0x1.9de9c0e525a3dp-4,
      0x1.e206b6dd81823p-4, 0x1.cb6a80d04ce9fp-4, 0x1.0438fb4962617p-3, 0x1.1130d85b2e99fp-3}},
    {0x1.e481c0fce7134p-3, 0x1.c9bcb7ab7132bp-62, 0x1.0755b95b10b0ep+0, -0x1.f223ae7a5bbafp-54,  // j = 15
     {0x1.0539db627862bp-3, 0x1.b44e1054d3541p-3, 0x1.c6c7a77648ca0p-4, 0x1.1eb2c7b821295p-3, 0x1.d5f2faea626fbp-4,
      0x1.102527c6624eep-3, 0x1.0d82379f994c2p-3, 0x1.335f00c6f32fap-3, 0x1.4c6074ac526dap-3}},
    {0x1.02be9ce0b87cdp-2, 0x1.e5d09da2e0f04p-58, 0x1.08654a2d4f6dbp+0, -0x1.fcd7aa9a877b8p-54,  // j = 16
     {0x1.1a05a47498fd8p-3, 0x1.c33c3a5427fc0p-3, 0x1.f55f5d410ffb9p-4, 0x1.362eb5f045f67p-3, 0x1.0aaf844bee781p-3,
      0x1.34b1f9c970a7cp-3, 0x1.3ca358067b593p-3, 0x1.6cd161309b906p-3, 0x1.958f5873b2e02p-3}},
    {0x1.134dfa9805147p-2, -0x1.bbe27a4ac52e2p-56, 0x1.098a035626467p+0, 0x1.079a4ca43d3c9p-57,  // j = 17
     {0x1.2f8d908e98498p-3, 0x1.d3ae732e8c418p-3, 0x1.13f03ff0ec572p-3, 0x1.50d65ee118d16p-3, 0x1.2ebc612dbc4d4p-3,
      0x1.5fad407f66227p-3, 0x1.74b60ccdf5a33p-3, 0x1.b308461f1e921p-3, 0x1.f0840b3c0f4f7p-3}},
    {0x1.23f0523c5dc2bp-2, 0x1.4fc2674a3d6b2p-59, 0x1.0ac4aa5195bf3p+0, -0x1.138c42820d226p-54,  // j = 18
     {0x1.45e49457b8d60p-3, 0x1.e5c6183ac4587p-3, 0x1.2f693e7e09901p-3, 0x1.6f1adb5c8ae8ap-3, 0x1.57e4eb1106519p-3,
      0x1.92541faf106e5p-3, 0x1.b7bc3ff02093bp-3, 0x1.04942168d6689p-2, 0x1.311234218efdcp-2}},
    {0x1.34a709597aab1p-2, -0x1.70f1371722985p-56, 0x1.0c16186135911p+0, 0x1.d0c42851f934fp-54,  // j = 19
     {0x1.5d1f4f628f5f2p-3, 0x1.f9a90cf194a64p-3, 0x1.4d67fafd77761p-3, 0x1.9181765593578p-3, 0x1.8714726ce0ad8p-3,
      0x1.ce2ba7d8c6267p-3, 0x1.041c09b10f33bp-2, 0x1.399b2120d398dp-2, 0x1.786a3ff02536bp-2}},
    {0x1.457393b90e2aap-2, 0x1.b1f64d329fe98p-56, 0x1.0d7f3c53851c3p+0, -0x1.95634658de958p-59,  // j = 20
     {0x1.755446452737bp-3, 0x1.07c130faff1d6p-2, 0x1.6e451a9f5f5c3p-3, 0x1.b8a7ae2299f55p-3, 0x1.bd659333127ffp-3,
      0x1.0a89831af219ep-2, 0x1.34a8081c9b80bp-2, 0x1.7b2e694968063p-2, 0x1.d27beff51f52ep-2}},
    {0x1.565774cb66f02p-2, -0x1.c537759c5cce1p-56, 0x1.0f011c89781dap+0, -0x1.de4795ed6a448p-56,  // j = 21
     {0x1.8e9c25360fb82p-3, 0x1.13c18d3b33bfap-2, 0x1.9266aaacd0ef5p-3, 0x1.e548236d1a856p-3, 0x1.fc2d497cd6888p-3,
      0x1.34ad7378fd33bp-2, 0x1.6f7f54ac89338p-2, 0x1.cca497b24563ep-2, 0x1.2268bc730c5a8p-1}},
    {0x1.675441329986ep-2, 0x1.d027ed2bb2edap-56, 0x1.109cd94386664p+0, -0x1.825e2e62128bcp-54,  // j = 22
     {0x1.a9120cbe5685ep-3, 0x1.20f18b0be2ac0p-2, 0x1.ba42a20e8ba32p-3, 0x1.0c2059c61b8f2p-2, 0x1.2284782be1355p-2,
      0x1.66f1d7d122428p-2, 0x1.b728803f36897p-2, 0x1.192a3fc3f438dp-1, 0x1.6b64035f0ec1fp-1}},
    {0x1.786ba074fef93p-2, -0x1.73b1910f90a93p-56, 0x1.1253af413d3b5p+0, 0x1.5d2143ddf7dcdp-59,  // j = 23
     {0x1.c4d3ea6338818p-3, 0x1.2f711389ff8a4p-2, 0x1.e661eb1c69d77p-3, 0x1.294d070ff18d9p-2, 0x1.4cf803fc0b3cfp-2,
      0x1.a322664329898p-2, 0x1.076e975910b62p-1, 0x1.58f55ad316536p-1, 0x1.c91d27ed44089p-1}},
    {0x1.899f4edc962d3p-2, 0x1.3e919701b7c6dp-60, 0x1.1426fac0654dbp+0, -0x1.094cdd1bdfbc0p-54,  // j = 24
     {0x1.e202df90fb4b1p-3, 0x1.3f64af08aaa6ap-2, 0x1.0bb20b9b6a221p-2, 0x1.4ac896e03961dp-2, 0x1.7ea574d1b4122p-2,
      0x1.eb800c9c5d2ecp-2, 0x1.3d60fa4e04a35p-1, 0x1.a96f67c4bf48ap-1, 0x1.211bf811bfb6cp+0}},
    {0x1.9af11f89ba61cp-2, 0x1.a884c2416dce8p-56, 0x1.16183aeb573c3p+0, 0x1.8baf670d1405bp-56,  // j = 25
     {0x1.0061dcc826883p-2, 0x1.50f64bcbdfb22p-2, 0x1.2701f37c70ae5p-2, 0x1.71519dce85895p-2, 0x1.b907f9bc1bf4dp-2,
      0x1.2171636b39548p-1, 0x1.8018d3ade3b92p-1, 0x1.07c552a96596fp+0, 0x1.6fdbe2776b8b5p+0}},
    {0x1.ac62fec0b2a92p-2, 0x1.cb9f9a052f11fp-56, 0x1.182915c92f066p+0, -0x1.96040f1fedc7dp-56,  // j = 26
     {0x1.109fbef7deb6ep-2, 0x1.64562d09aa292p-2, 0x1.458e6f03ee033p-2, 0x1.9dce487781efcp-2, 0x1.fdf49fcf1ed2fp-2,
      0x1.56733ba605254p-1, 0x1.d311d218ee5b6p-1, 0x1.48f0395474708p+0, 0x1.d6f88978ccc8fp+0}},
    {0x1.bdf6f47ae6904p-2, 0x1.e7bfe76547424p-56, 0x1.1a5b5cc659574p+0, -0x1.dab16f444e53ap-54,  // j = 27
     {0x1.21d207ca4ca5ep-2, 0x1.79bc0b9f13dedp-2, 0x1.67d914d3f69b1p-2, 0x1.d155e1b760053p-2, 0x1.27d96e421efb7p-1,
      0x1.97136076362edp-1, 0x1.1d6df25777019p+0, 0x1.9ca7b91a18f55p+0, 0x1.2f792c79e7359p+1}},
    {0x1.cfaf27460fe9fp-2, -0x1.8bf75f355f723p-57, 0x1.1cb111f0a37bcp+0, -0x1.86634f69e42e2p-55,  // j = 28
     {0x1.341278d2eebedp-2, 0x1.91687471015e6p-2, 0x1.8e7b9b5b3dd4fp-2, 0x1.069e7e5d35ba5p-1, 0x1.588e5aa2f5378p-1,
      0x1.e647c0e02135ap-1, 0x1.5ebde54c356bdp+0, 0x1.0476db8c324ffp+1, 0x1.89ce27faee3c7p+1}},
    {0x1.e18ddf7da106bp-2, -0x1.58029cecb4d7bp-58, 0x1.1f2c6e07c5944p+0, -0x1.78cb398dbb5d3p-59,  // j = 29
     {0x1.477e1764a53b6p-2, 0x1.aba673c3a4c6dp-2, 0x1.ba2d38394ad5fp-2, 0x1.29928bf012631p-1, 0x1.92e497493946bp-1,
      0x1.23f278d2e44a7p+0, 0x1.b178b88f23e24p+0, 0x1.4afb51a4c2419p+1, 0x1.016393e2b1795p+2}},
    {0x1.f3958aecddef4p-2, -0x1.fc135930a7786p-58, 0x1.21cfe78a9e62ap+0, 0x1.be6debdf33777p-55,  // j = 30
     {0x1.5c35b665d4687p-2, 0x1.c8cda1320fcb1p-2, 0x1.ebc9642da3280p-2, 0x1.52886c9a5ab93p-1, 0x1.d9225c6a3ecbep-1,
      0x1.607458864a77dp+0, 0x1.0d7d27ade5071p+1, 0x1.a788247809bdcp+1, 0x1.53128bfc834bbp+2}},
    {0x1.02e46075785a1p-1, 0x1.d1c9139aa7a36p-56, 0x1.249e3af272a2fp+0, -0x1.90699e6080472p-56,  // j = 31
     {0x1.725e9b73b49e3p-2, 0x1.e944a5ba62b0ep-2, 0x1.122c37169efdap-1, 0x1.82bf37a2f1a3ap-1, 0x1.17173471984fcp+0,
      0x1.abf04eb435d2cp+0, 0x1.51401929e64efp+1, 0x1.10fc929389022p+2, 0x1.c25cbdac05cabp+2}},
    {0x1.0c152382d7366p-1, -0x1.ee6913347c2a6p-55, 0x1.279a74590331cp+0, 0x1.34863e0792bedp-54,  // j = 32
     {0x1.8a2345cc04426p-2, 0x1.06c22e8802d6ep-1, 0x1.328d364958a56p-1, 0x1.bbc51b62dcf93p-1, 0x1.4ae18feda4c2cp+0,
      0x1.055e46aa8225bp+1, 0x1.a8f48424a8f02p+1, 0x1.62ab812d94297p+2, 0x1.2db5b187f835ep+3}},
};

// asin(s + sl) for 0 <= s <= 1/2 and |sl| <= ulp(s), as a double-double.
Pair arcSineOfSmall(double s, double sl) {
  const int j = static_cast<int>(s * 64.0 + 0.5);
  const ArcSineCell& cell = kArcSineCells[j];
  const double h = s - j * 0x1p-6;  // exact
  const double* a = cell.higher;
  const double h2 = h * h, h4 = h2 * h2;
  const double p = ((a[0] + h * a[1]) + h2 * (a[2] + h * a[3])) +
                   h4 * (((a[4] + h * a[5]) + h2 * (a[6] + h * a[7])) + h4 * a[8]);
  const Pair linear = twoProduct(cell.slopeHi, h);
  const Pair sum = twoSum(cell.valueHi, linear.hi);
  const double lo = sum.lo + (cell.valueLo + (linear.lo + (cell.slopeLo * h + (cell.slopeHi * sl + h2 * p))));
  return fastTwoSum(sum.hi, lo);
}

// asin sqrt(z) for 0 <= z <= 1/4, the root as a double-double.
Pair arcSineOfRoot(double z) {
  const double root = std::sqrt(z);
  if (root == 0.0) return {0.0, 0.0};
  const Pair square = twoProduct(root, root);
  return arcSineOfSmall(root, ((z - square.hi) - square.lo) / (2.0 * root));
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

void sineAndCosine(double x, double& s, double& c) {
  if (std::isinf(x) || x != x || std::fabs(x) < 0x1p-27) {
    s = sine(x);
    c = cosine(x);
    return;
  }
  const Reduced r = reduce(x);
  const double sr = sineKernel(r.hi, r.lo), cr = cosineKernel(r.hi, r.lo);
  switch (r.quadrant) {
    case 0: s = sr; c = cr; break;
    case 1: s = cr; c = -sr; break;
    case 2: s = -sr; c = -cr; break;
    default: s = -cr; c = sr; break;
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
  if (ax < 0x1p-27) return x;     // x^3/6 is below half an ulp; keeps -0
  const double sign = x < 0 ? -1.0 : 1.0;
  if (ax <= 0.5) return sign * arcSineOfSmall(ax, 0.0).hi;
  const Pair half = arcSineOfRoot(0.5 * (1.0 - ax));
  return sign * combine(kPiOver2Hi, kPiOver2Lo, -2.0, half);
}

double arcCosine(double x) {
  const double ax = std::fabs(x);
  if (!(ax <= 1.0)) return kNaN;
  if (ax < 0x1p-60) return kPiOver2Hi;
  if (ax <= 0.5) {
    const Pair angle = arcSineOfSmall(ax, 0.0);
    return combine(kPiOver2Hi, kPiOver2Lo, x < 0 ? 1.0 : -1.0, angle);
  }
  const Pair half = arcSineOfRoot(0.5 * (1.0 - ax));
  if (x > 0) return 2.0 * half.hi + 2.0 * half.lo;
  return combine(kPiHi, kPiLo, -2.0, half);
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
