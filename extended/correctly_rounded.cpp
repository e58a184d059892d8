// Sine, cosine, arctangent and powers of ten, correctly rounded to the
// extended format, in integer arithmetic alone.
//
// Method. Each function is evaluated in fixed point: a value is an unsigned
// integer of n words of 64 bits, read with 2 integer bits and 64n - 2
// fraction bits (values below 4), times a power of two kept beside it where
// the result may be tiny. The result F * 2^E is then rounded once to the
// 64-bit significand, or to fewer bits where it is subnormal.
//
// - sin x, cos x: x = q * pi/2 + r with |r| <= pi/4 and q mod 4 chosen as
//   the nearest quarter turn; arguments below 1 are taken as r unreduced.
//   The reduction multiplies the 64-bit significand by a window of the bits
//   of 2/pi (Payne and Hanek): bits of weight 4 and above drop out, since
//   the significand is an integer, so only the window from just above the
//   binary point of the product onwards is read, and the reduction is exact
//   up to the bits cut off below the window. When the fraction x * 2/pi - q
//   is so small that the window leaves too few of its bits (arguments close
//   to a multiple of pi/2), the window is widened and the product taken
//   again. Over the best approximations to multiples of pi/2 of every
//   exponent (the continued fractions of 2^k / pi) the fraction has at most
//   76 leading zero bits; the widest window leaves room for about 300.
//   Then sin r = r * S(r^2) and cos r = C(r^2), Taylor series in r^2.
// - atan x: for |x| > 1, atan x = pi/2 - atan(1/x). With c = k/64 the
//   nearest sixty-fourth to x (or to 1/x), atan x = atan c + atan t with
//   t = (x - c) / (1 + x c), |t| <= 1/128, computed from the exact
//   numerator and denominator (both integers below 2^78) by long division;
//   atan t = t * A(t^2), its Taylor series. Below 1/128 the table is not
//   used and t = x keeps its own exponent, so tiny arguments lose nothing.
// - 10^y = 2^N * exp(f ln 2) with z = y log2 10 = N + f, N the nearest
//   integer and |f| <= 1/2; exp u is its Taylor series for |u| <= 0.35.
//
// Each series stops where the tail falls below a quarter of the last
// fraction bit, and is summed as its even and its odd terms, each by
// Horner's rule in the square of its variable.
//
// The constants (pi/2, ln 2, log2 10, atan(k/64), the coefficients, and
// 17408 bits of 2/pi for the whole exponent range) are in function_tables.h,
// written by generate_function_tables.py from exact integer arithmetic.
//
// Error bound. Every product is truncated to n words (error below one unit
// of the last fraction bit, an ulp), every constant is truncated (below one
// ulp), every Horner step adds at most two ulps and multiplies the error
// carried in by the square, which is at most 1; a series of M terms
// therefore errs by at most 2M + 3 ulps, M <= 80. The reduced argument of
// sine and cosine errs by at most 4 ulps relative to its leading bit, the
// quotient t of the arctangent by one, the fraction f of the power by one.
// Multiplying an erring value by another (both below 2) at most doubles and
// adds the errors, so the result F errs by less than 2^9 ulps in every case;
// the rounding test below allows 2^11.
//
// Ziv's strategy. The first evaluation takes n = 2 words: 126 fraction
// bits against the 64 kept (at most 8 leading zero bits of F), so some 45
// bits lie between the last kept bit and the error. The rounding can only
// go either way if the discarded bits, apart from the first, are all zeros
// or all ones down to the error, about one value in 2^44 for a value that
// behaves randomly (none in 1.6 x 10^7 program-like and random arguments);
// only then is the value evaluated again with 4, and then with 8 words (the
// cap: 510 fraction bits, held in fixed-size arrays on the stack). The
// hardest cases known for a 64-bit significand need some 130 to 150 bits; a
// value still undecided at 8 words is rounded as it stands. No value is
// ever exactly on a rounding boundary except the exact ones, which are
// answered before: sin 0, atan 0, cos 0, 10^0 and 10^n for n = 1..27 (a
// nonzero sine, cosine or arctangent of a rational is irrational, and 10^y
// is a binary fraction only for integer y), and arguments so small that the
// result is the argument or 1 within a quarter of the last bit.
#include "extended/correctly_rounded.h"

#include <cstdint>

#include "extended/extended_format.h"
#include "extended/function_tables.h"

namespace quelmaris {
namespace {

namespace tables = function_tables;

using Word = std::uint64_t;
__extension__ typedef unsigned __int128 Wide;  // GCC and Clang

constexpr int kMaxWords = tables::kWords;
// Words of the widest 2/pi window: the value at 8 words, its leading zeros
// (near multiples of pi/2) and the bits spoiled below the window.
constexpr int kMaxWindowWords = kMaxWords + 6;
// The width of the first evaluation: 2 words. The tests build these
// functions again starting at 4 and at 8 words, so that the wider
// evaluations, which ordinary arguments almost never reach, are checked
// against the reference as thoroughly as the first.
#ifndef QUELMARIS_FUNCTIONS_FIRST_WORDS
#define QUELMARIS_FUNCTIONS_FIRST_WORDS 2
#endif
constexpr int kFirstWords = QUELMARIS_FUNCTIONS_FIRST_WORDS;
static_assert(kFirstWords == 2 || kFirstWords == 4 || kFirstWords == kMaxWords);
// The error of F in ulps is below 2^kErrorBits.
constexpr int kErrorBits = 11;

namespace format = extended_format;
using format::Kind;

constexpr int kBias = format::exponentBias;
constexpr int kMaxBiased = format::exponentMask;
constexpr Word kIntegerBit = format::integerBit;

ExtendedBits one() { return format::pack(false, kBias, kIntegerBit); }

// A finite nonzero argument: the value significand * 2^exponent, the
// significand normalized.
struct Argument {
  bool negative;
  Word significand;
  int exponent;
};

Argument finiteArgument(const format::Decoded& x) {
  return {x.negative, x.significand, x.exponent - kBias - 63};
}

// The canonical encoding of an argument returned as it is (a pseudo-denormal
// becomes the normal number it stands for).
ExtendedBits canonical(ExtendedBits x) {
  if ((x.signExponent & format::exponentMask) == 0 && (x.significand & kIntegerBit) != 0) {
    x.signExponent |= 1;
  }
  return x;
}

ExtendedBits quieted(ExtendedBits x) { return {x.significand | format::quietBit, x.signExponent}; }

// The binary exponent of a finite argument's leading bit.
int leadingExponent(const Argument& a) { return a.exponent + 63 - __builtin_clzll(a.significand); }

// ---------------------------------------------------------------------------
// Fixed-point arithmetic on n words, least significant word first, with 2
// integer bits: the word array N stands for N / 2^(64n - 2).

struct Fixed {
  Word w[kMaxWords];
};

template <int n>
[[gnu::always_inline]] inline const Word* leading(const Word* table) { return table + (tables::kWords - n); }

template <int n>
[[gnu::always_inline]] inline void setZero(Fixed& a) {
  for (int i = 0; i < n; ++i) a.w[i] = 0;
}

template <int n>
[[gnu::always_inline]] inline void copy(Fixed& out, const Word* a) {
  for (int i = 0; i < n; ++i) out.w[i] = a[i];
}

// out = a + b (the sum stays below 4).
template <int n>
[[gnu::always_inline]] inline void add(Fixed& out, const Word* a, const Word* b) {
  Word carry = 0;
  for (int i = 0; i < n; ++i) {
    const Wide s = static_cast<Wide>(a[i]) + b[i] + carry;
    out.w[i] = static_cast<Word>(s);
    carry = static_cast<Word>(s >> 64);
  }
}

// out = a - b, for a >= b.
template <int n>
[[gnu::always_inline]] inline void subtract(Fixed& out, const Word* a, const Word* b) {
  Word borrow = 0;
  for (int i = 0; i < n; ++i) {
    const Word d = a[i] - b[i];
    const Word next = (a[i] < b[i]) || (d < borrow);
    out.w[i] = d - borrow;
    borrow = next;
  }
}

// out = a * b, truncated (out may be a or b).
template <int n>
[[gnu::always_inline]] inline void multiply(Fixed& out, const Word* a, const Word* b) {
  if constexpr (n == 2) {
    // The first evaluation's width, written out: the four partial products.
    const Wide low = static_cast<Wide>(a[0]) * b[0];
    const Wide cross1 = static_cast<Wide>(a[0]) * b[1];
    const Wide cross2 = static_cast<Wide>(a[1]) * b[0];
    const Wide high = static_cast<Wide>(a[1]) * b[1];
    const Wide middle = (low >> 64) + static_cast<Word>(cross1) + static_cast<Word>(cross2);
    const Wide upper = high + (cross1 >> 64) + (cross2 >> 64) + (middle >> 64);
    const Word p1 = static_cast<Word>(middle);
    out.w[0] = (p1 >> 62) | (static_cast<Word>(upper) << 2);
    out.w[1] = static_cast<Word>(upper >> 62);
    return;
  } else {
  Word product[2 * kMaxWords] = {};
  for (int i = 0; i < n; ++i) {
    Word carry = 0;
    for (int j = 0; j < n; ++j) {
      const Wide t = static_cast<Wide>(a[i]) * b[j] + product[i + j] + carry;
      product[i + j] = static_cast<Word>(t);
      carry = static_cast<Word>(t >> 64);
    }
    product[i + n] = carry;
  }
  // product / 2^(64n - 2): words n-1 .. 2n-1 shifted right by 62.
  for (int i = 0; i < n; ++i) {
    out.w[i] = (product[n - 1 + i] >> 62) | (product[n + i] << 2);
  }
  }
}

// a >>= shift (bits), in place.
template <int n>
void shiftRight(Fixed& a, int shift) {
  if (shift <= 0) return;
  const int words = shift / 64;
  const int bits = shift % 64;
  for (int i = 0; i < n; ++i) {
    const int from = i + words;
    Word v = 0;
    if (from < n) {
      v = a.w[from] >> bits;
      if (bits != 0 && from + 1 < n) v |= a.w[from + 1] << (64 - bits);
    }
    a.w[i] = v;
  }
}

// The value of a 64-bit significand m as a fixed-point number m / 2^64 in
// [1/2, 1) for a normal significand.
template <int n>
void fromSignificand(Fixed& out, Word m) {
  setZero<n>(out);
  out.w[n - 1] = m >> 2;
  out.w[n - 2] = m << 62;
}

// The polynomial c0 + c1 s + c2 s^2 + ... over `terms` coefficients
// c[first], c[first + step], ..., or c0 - c1 s + c2 s^2 - ... when
// alternating: the even and the odd terms each by Horner's rule in s^2,
// side by side (two independent chains of products, about half as long as
// one), then even - s * odd (or +). Every partial sum is positive and below
// 2: the coefficients fall in size faster than s^2 <= 1 can lift them.
template <int n>
void polynomial(Fixed& out, const Word (*coefficients)[tables::kWords], int first, int step, int terms,
                const Fixed& s, bool alternating) {
  Fixed s2;
  multiply<n>(s2, s.w, s.w);
  const int evenTerms = (terms + 1) / 2;
  const int oddTerms = terms / 2;
  Fixed even, odd;
  copy<n>(even, leading<n>(coefficients[first + step * 2 * (evenTerms - 1)]));
  if (oddTerms > 0) {
    copy<n>(odd, leading<n>(coefficients[first + step * (2 * (oddTerms - 1) + 1)]));
  } else {
    setZero<n>(odd);
  }
  for (int i = evenTerms - 2; i >= 0; --i) {
    multiply<n>(even, even.w, s2.w);
    add<n>(even, leading<n>(coefficients[first + step * 2 * i]), even.w);
    if (i <= oddTerms - 2) {
      multiply<n>(odd, odd.w, s2.w);
      add<n>(odd, leading<n>(coefficients[first + step * (2 * i + 1)]), odd.w);
    }
  }
  multiply<n>(odd, odd.w, s.w);
  if (alternating) {
    subtract<n>(out, even.w, odd.w);
  } else {
    add<n>(out, even.w, odd.w);
  }
}

// out = numerator / denominator, truncated, for numerator < 4 * denominator
// and denominator below 2^78: long division, 48 quotient bits at a time.
template <int n>
void divide(Fixed& out, Wide numerator, Wide denominator) {
  setZero<n>(out);
  Wide quotient = numerator / denominator;
  Wide remainder = numerator % denominator;
  int position = 64 * n - 2;  // bit index of the next quotient bit above
  // Integer part into bits 64n-1 and 64n-2.
  out.w[n - 1] = static_cast<Word>(quotient) << 62;
  while (position > 0) {
    const int bits = position < 48 ? position : 48;
    const Wide shifted = remainder << bits;
    const Word digits = static_cast<Word>(shifted / denominator);
    remainder = shifted % denominator;
    position -= bits;
    // Put `bits` bits of digits at positions position .. position+bits-1.
    const int word = position / 64;
    const int offset = position % 64;
    out.w[word] |= digits << offset;
    if (offset != 0 && offset + bits > 64) out.w[word + 1] |= digits >> (64 - offset);
  }
}

// ---------------------------------------------------------------------------
// Rounding F * 2^E (F in n words with 64n - 2 fraction bits, nonzero, error
// below 2^kErrorBits ulps) to the extended format. Returns false when the
// error leaves the rounding undecided.

template <int n>
bool bitAt(const Fixed& f, int position) {
  if (position < 0 || position >= 64 * n) return false;
  return (f.w[position / 64] >> (position % 64)) & 1;
}

// Whether bits low..high (inclusive) of f are all equal to `value`.
template <int n>
bool bitsAllEqual(const Fixed& f, int low, int high, bool value) {
  for (int position = low; position <= high;) {
    if (position >= 64 * n) return !value;
    const int offset = position % 64;
    const int count = (high - position + 1) < (64 - offset) ? (high - position + 1) : (64 - offset);
    const Word mask = (count == 64 ? ~Word{0} : ((Word{1} << count) - 1)) << offset;
    const Word bits = f.w[position / 64] & mask;
    if (bits != (value ? mask : 0)) return false;
    position += count;
  }
  return true;
}

// 64 bits of f starting at bit `low` (bits beyond f read as 0).
template <int n>
Word bitsFrom(const Fixed& f, int low) {
  if (low >= 64 * n) return 0;
  const int word = low / 64;
  const int offset = low % 64;
  Word v = f.w[word] >> offset;
  if (offset != 0 && word + 1 < n) v |= f.w[word + 1] << (64 - offset);
  return v;
}

template <int n>
bool roundToExtended(const Fixed& f, int E, bool negative, bool last, ExtendedBits& out) {
  int word = n - 1;
  while (word >= 0 && f.w[word] == 0) --word;
  if (word < 0) return false;
  const int top = 64 * word + 63 - __builtin_clzll(f.w[word]);  // leading bit
  const int exponent = top - (64 * n - 2) + E;
  const int biased = exponent + kBias;
  const int kept = biased >= 1 ? 64 : 63 + biased;
  const int discarded = top - kept + 1;  // bits below the last kept bit
  // Undecided when the discarded bits after the first are all zeros or all
  // ones down to the error: then the value may lie on either side of a
  // midpoint or of a representable number.
  const int windowLow = kErrorBits;
  const int windowHigh = discarded - 2;
  if (!last && (windowHigh < windowLow || bitsAllEqual<n>(f, windowLow, windowHigh, false) ||
                bitsAllEqual<n>(f, windowLow, windowHigh, true))) {
    return false;
  }
  Word significand = discarded >= 64 * n ? 0 : bitsFrom<n>(f, discarded);
  if (kept < 64 && kept > 0) significand &= (Word{1} << kept) - 1;
  if (kept <= 0) significand = 0;
  int resultBiased = biased >= 1 ? biased : 0;
  if (bitAt<n>(f, discarded - 1)) {
    ++significand;
    if (significand == 0) {  // carried out of 64 bits
      significand = kIntegerBit;
      ++resultBiased;
    } else if (resultBiased == 0 && (significand & kIntegerBit) != 0) {
      resultBiased = 1;  // rounded up to the smallest normal number
    }
  }
  if (resultBiased >= kMaxBiased) {
    out = format::infinity(negative);
    return true;
  }
  out = format::pack(negative, resultBiased, significand);
  return true;
}

// Ziv's strategy: evaluate with 2, then 4, then 8 words until the rounding
// is decided; at 8 words the value is rounded as it stands.
template <typename Evaluate>
ExtendedBits withZiv(const Evaluate& evaluate) {
  static_assert(kMaxWords == 8);
  ExtendedBits result{};
  if constexpr (kFirstWords <= 2) {
    if (evaluate.template operator()<2>(result)) return result;
  }
  if constexpr (kFirstWords <= 4) {
    if (evaluate.template operator()<4>(result)) return result;
  }
  evaluate.template operator()<8>(result);
  return result;
}

// ---------------------------------------------------------------------------
// Sine and cosine.

// x = q * pi/2 + r: the reduced argument r = R * 2^exponent (R in n words),
// its sign, and q mod 4.
struct Reduced {
  Fixed R;
  int exponent;
  bool negative;
  int quadrant;
};

// Payne-Hanek reduction of m * 2^e >= 1. Returns false when even the widest
// window leaves too few bits of the fraction (never for an extended value:
// the closest to a multiple of pi/2 leaves more than 300 of its 832 bits).
template <int n>
bool reduceLarge(Word m, int e, Reduced& out) {
  for (int window = n + 2; window <= kMaxWindowWords; window += 2) {
    // Bits j0 .. j0 + 64 window - 1 of 2/pi (bit j has weight 2^-j); the
    // bits before j0 give multiples of 4 times the integer m * 2^(e - j).
    const int j0 = e - 1 > 1 ? e - 1 : 1;
    Word chunk[kMaxWindowWords];  // least significant first
    for (int i = 0; i < window; ++i) {
      const int j = j0 + 64 * i;  // first bit of this word
      const int word = (j - 1) / 64;
      const int offset = (j - 1) % 64;
      Word v = tables::kTwoOverPi[word] << offset;
      if (offset != 0) v |= tables::kTwoOverPi[word + 1] >> (64 - offset);
      chunk[window - 1 - i] = v;
    }
    Word product[kMaxWindowWords + 1];
    Word carry = 0;
    for (int i = 0; i < window; ++i) {
      const Wide t = static_cast<Wide>(chunk[i]) * m + carry;
      product[i] = static_cast<Word>(t);
      carry = static_cast<Word>(t >> 64);
    }
    product[window] = carry;
    const int words = window + 1;
    // The product's bit 0 has weight 2^(e - j0 - 64 window + 1); the
    // fraction is its bits below fractionBits (fractionBits >= 64 window - 2).
    const int fractionBits = j0 + 64 * window - 1 - e;
    const int fw = fractionBits / 64;
    const int fb = fractionBits % 64;
    // The bits from fractionBits up: the integer part, modulo 4 here.
    Word integer = product[fw] >> fb;
    if (fb != 0 && fw + 1 < words) integer |= product[fw + 1] << (64 - fb);
    int quadrant = static_cast<int>(integer & 3);
    // Keep the fraction alone.
    for (int i = fw + 1; i < words; ++i) product[i] = 0;
    product[fw] &= fb == 0 ? 0 : (~Word{0} >> (64 - fb));
    const int halfWord = (fractionBits - 1) / 64;
    const Word halfBit = Word{1} << ((fractionBits - 1) % 64);
    bool negative = false;
    if ((product[halfWord] & halfBit) != 0) {
      // Fraction at least 1/2: take the next quarter turn and 1 - fraction,
      // the two's complement of the fraction within its bits.
      quadrant = (quadrant + 1) & 3;
      negative = true;
      Word borrow = 1;
      for (int i = 0; i <= halfWord; ++i) {
        const Word v = ~product[i] + borrow;
        borrow = (borrow != 0 && v == 0) ? 1 : 0;
        product[i] = v;
      }
      if (fb != 0) product[halfWord] &= ~Word{0} >> (64 - ((fractionBits - 1) % 64 + 1));
    }
    int topWord = halfWord;
    while (topWord >= 0 && product[topWord] == 0) --topWord;
    // Bits below 2^64 units are spoiled by the bits of 2/pi cut off.
    const int top = topWord < 0 ? -1 : 64 * topWord + 63 - __builtin_clzll(product[topWord]);
    if (top - 64 < 64 * n + 8) continue;
    // Normalize: the fraction's leading bit to weight 1/2 of a fixed value.
    const int zeros = fractionBits - 1 - top;  // fraction = Phi * 2^-zeros
    Fixed phi;
    const int low = top - (64 * n - 3);  // product bit landing on bit 0
    for (int i = 0; i < n; ++i) {
      const int start = low + 64 * i;
      const int word = start / 64;
      const int offset = start % 64;
      Word v = product[word] >> offset;
      if (offset != 0 && word + 1 < words) v |= product[word + 1] << (64 - offset);
      phi.w[i] = v;
    }
    multiply<n>(out.R, phi.w, leading<n>(tables::kHalfPi));
    out.exponent = -zeros;
    out.negative = negative;
    out.quadrant = quadrant;
    return true;
  }
  return false;
}

template <int n>
void reduce(const Argument& a, Reduced& out) {
  if (leadingExponent(a) < 0) {
    fromSignificand<n>(out.R, a.significand);
    out.exponent = a.exponent + 64;
    out.negative = false;
    out.quadrant = 0;
    return;
  }
  if (!reduceLarge<n>(a.significand, a.exponent, out)) {
    setZero<n>(out.R);
    out.exponent = 0;
    out.negative = false;
    out.quadrant = 0;
  }
}

// r^2 as a fixed-point value.
template <int n>
void squareOf(Fixed& s, const Fixed& R, int exponent) {
  multiply<n>(s, R.w, R.w);
  shiftRight<n>(s, -2 * exponent);
}

// sin |r| = R * S(r^2) * 2^exponent, or cos r = C(r^2).
template <int n>
void sinOfReduced(Fixed& out, const Reduced& r, const Fixed& s) {
  polynomial<n>(out, tables::kInverseFactorial, 1, 2, tables::kSinTerms[n - 1], s, true);
  multiply<n>(out, out.w, r.R.w);
}

template <int n>
void cosOfReduced(Fixed& out, const Fixed& s) {
  polynomial<n>(out, tables::kInverseFactorial, 0, 2, tables::kCosTerms[n - 1], s, true);
}

// sine (wantCosine false) or cosine of a finite nonzero argument.
ExtendedBits sinOrCos(const Argument& a, bool wantCosine) {
  return withZiv([&]<int n>(ExtendedBits& result) {
    Reduced r;
    reduce<n>(a, r);
    Fixed s;
    squareOf<n>(s, r.R, r.exponent);
    // sin(q pi/2 + r) and cos(q pi/2 + r) from sin r and cos r.
    const int quadrant = wantCosine ? (r.quadrant + 1) & 3 : r.quadrant;
    const bool useCosine = (quadrant & 1) != 0;
    bool negative = (quadrant & 2) != 0;
    Fixed value;
    int E = 0;
    if (useCosine) {
      cosOfReduced<n>(value, s);
    } else {
      sinOfReduced<n>(value, r, s);
      E = r.exponent;
      negative = negative != r.negative;
    }
    if (!wantCosine) negative = negative != a.negative;
    return roundToExtended<n>(value, E, negative, n == kMaxWords, result);
  });
}

// ---------------------------------------------------------------------------
// Arctangent.

// atan t / t, the series in t^2 = s.
template <int n>
void atanSeries(Fixed& out, const Fixed& s) {
  polynomial<n>(out, tables::kInverseOdd, 0, 1, tables::kAtanTerms[n - 1], s, true);
}

ExtendedBits atanFinite(const Argument& a) {
  const Word m = a.significand;
  const int e = a.exponent;
  const int lead = leadingExponent(a);
  const bool aboveOne = lead >= 1 || (lead == 0 && m != kIntegerBit);
  // k = nearest integer to 64 x (x <= 1) or to 64 / x (x > 1).
  int k = 0;
  if (!aboveOne) {
    const int shift = -(e + 6);  // 64 x = m / 2^shift, shift >= 57
    if (shift - 1 < 64) k = static_cast<int>(((m >> (shift - 1)) + 1) >> 1);
  } else if (e + 7 <= 0) {
    // 64 / x = 2^(6 - e) / m; for x > 128 it is below 1/2 and k = 0.
    const Wide q = (Wide{1} << (-e + 7)) / m;
    k = static_cast<int>((q + 1) >> 1);
  }
  return withZiv([&]<int n>(ExtendedBits& result) {
    Fixed t;  // |t| * 2^tExponent
    int tExponent = 0;
    bool tNegative = false;
    if (k == 0 && !aboveOne) {
      fromSignificand<n>(t, m);
      tExponent = e + 64;
    } else if (k == 0) {
      // t = 1/x = 2^-e / m = (2^63 / m) * 2^(-e - 63).
      divide<n>(t, Wide{1} << 63, m);
      tExponent = -e - 63;
    } else {
      // x = m / 2^sh. x <= 1: t = (64 m - k 2^sh) / (64 2^sh + k m);
      // x > 1: t = (64 2^sh - k m) / (64 m + k 2^sh).
      const int sh = -e;
      const Wide big = Wide{64} << sh;
      const Wide small = static_cast<Wide>(m) * static_cast<unsigned>(k);
      const Wide mm = static_cast<Wide>(m) << 6;
      const Wide kk = static_cast<Wide>(k) << sh;
      Wide numerator, denominator;
      if (!aboveOne) {
        tNegative = mm < kk;
        numerator = tNegative ? kk - mm : mm - kk;
        denominator = big + small;
      } else {
        tNegative = big < small;
        numerator = tNegative ? small - big : big - small;
        denominator = mm + kk;
      }
      divide<n>(t, numerator, denominator);
    }
    Fixed s;
    squareOf<n>(s, t, tExponent);
    Fixed part;
    atanSeries<n>(part, s);
    multiply<n>(part, part.w, t.w);  // atan |t| = part * 2^tExponent
    Fixed value;
    int E = 0;
    if (k == 0 && !aboveOne) {
      value = part;
      E = tExponent;
    } else {
      shiftRight<n>(part, -tExponent);
      // atan c + atan t, then pi/2 minus that above 1.
      Fixed base;
      copy<n>(base, leading<n>(tables::kAtanOfSixtyFourths[k]));
      if (aboveOne) {
        subtract<n>(base, leading<n>(tables::kHalfPi), base.w);
        tNegative = !tNegative;
      }
      if (tNegative) {
        subtract<n>(value, base.w, part.w);
      } else {
        add<n>(value, base.w, part.w);
      }
    }
    return roundToExtended<n>(value, E, a.negative, n == kMaxWords, result);
  });
}

// ---------------------------------------------------------------------------
// Powers of ten.

ExtendedBits exactPowerOfTen(int power) {
  Word five = 1;
  for (int i = 0; i < power; ++i) five *= 5;
  const int zeros = __builtin_clzll(five);
  return format::pack(false, kBias + power + 63 - zeros, five << zeros);
}

ExtendedBits powerOfTenFinite(const Argument& a) {
  const int lead = leadingExponent(a);
  if (lead < -68) return one();  // |y ln 10| < 2^-66: 10^y rounds to 1
  if (lead >= 13) {              // |y| >= 8192: far out of range
    return a.negative ? format::zero(false) : format::infinity(false);
  }
  const Word m = a.significand;
  const int e = a.exponent;  // -131 <= e <= -51
  if (!a.negative && e >= -63 && (m << (64 + e)) == 0) {  // an integer y >= 1
    const Word power = m >> -e;
    if (power <= 27) return exactPowerOfTen(static_cast<int>(power));
  }
  // z = y log2 10 = m * L * 2^(e - (64 L words - 2)), L the table's integer.
  constexpr int lw = tables::kLog2TenWords;
  Word product[lw + 1];
  Word carry = 0;
  for (int i = 0; i < lw; ++i) {
    const Wide t = static_cast<Wide>(tables::kLog2Ten[i]) * m + carry;
    product[i] = static_cast<Word>(t);
    carry = static_cast<Word>(t >> 64);
  }
  product[lw] = carry;
  const int fractionBits = 64 * lw - 2 - e;  // 816 to 896
  // Bits from position `low` on, 64 of them (none beyond the product).
  auto productBits = [&](int low) -> Word {
    const int word = low / 64;
    const int offset = low % 64;
    if (word > lw) return 0;
    Word v = product[word] >> offset;
    if (offset != 0 && word + 1 <= lw) v |= product[word + 1] << (64 - offset);
    return v;
  };
  // z < 2^15.
  int N = static_cast<int>(productBits(fractionBits) & 0xFFFF);
  bool fNegative = false;
  if ((productBits(fractionBits - 1) & 1) != 0) {
    // f = fraction - 1: take the magnitude 1 - fraction (two's complement;
    // the bits from fractionBits up are not read again).
    ++N;
    fNegative = true;
    Word borrow = 1;
    for (int i = 0; i <= lw; ++i) {
      const Word v = ~product[i] + borrow;
      borrow = (borrow != 0 && v == 0) ? 1 : 0;
      product[i] = v;
    }
  }
  if (a.negative) {
    N = -N;
    fNegative = !fNegative;
  }
  return withZiv([&]<int n>(ExtendedBits& result) {
    // |f| as a fixed-point value: fraction bits fractionBits-1 down.
    Fixed f;
    const int low = fractionBits - (64 * n - 2);
    for (int i = 0; i < n; ++i) f.w[i] = productBits(low + 64 * i);
    // Clear the integer bits.
    f.w[n - 1] &= (Word{1} << 62) - 1;
    Fixed u;
    multiply<n>(u, f.w, leading<n>(tables::kLn2));
    Fixed value;
    polynomial<n>(value, tables::kInverseFactorial, 0, 1, tables::kExpTerms[n - 1], u, fNegative);
    return roundToExtended<n>(value, N, false, n == kMaxWords, result);
  });
}

}  // namespace

ExtendedBits sinCorrectlyRounded(ExtendedBits x) {
  const format::Decoded d = format::decode(x);
  switch (d.kind) {
    case Kind::nan: return quieted(x);
    case Kind::infinity:
    case Kind::unsupported: return format::defaultNaN;
    case Kind::zero: return x;
    case Kind::finite: break;
  }
  const Argument a = finiteArgument(d);
  // |x| < 2^-33: x^3/6 is below a quarter of the last bit of x.
  if (leadingExponent(a) < -33) return canonical(x);
  return sinOrCos(a, false);
}

ExtendedBits cosCorrectlyRounded(ExtendedBits x) {
  const format::Decoded d = format::decode(x);
  switch (d.kind) {
    case Kind::nan: return quieted(x);
    case Kind::infinity:
    case Kind::unsupported: return format::defaultNaN;
    case Kind::zero: return one();
    case Kind::finite: break;
  }
  const Argument a = finiteArgument(d);
  // |x| < 2^-33: x^2/2 < 2^-67, below half the last bit under 1.
  if (leadingExponent(a) < -33) return one();
  return sinOrCos(a, true);
}

ExtendedBits atanCorrectlyRounded(ExtendedBits x) {
  const format::Decoded d = format::decode(x);
  switch (d.kind) {
    case Kind::nan: return quieted(x);
    case Kind::unsupported: return format::defaultNaN;
    case Kind::zero: return x;
    case Kind::infinity: {
      // pi/2 rounded: the fixed point value of the table, read at 2 words.
      Fixed half;
      copy<kFirstWords>(half, leading<kFirstWords>(tables::kHalfPi));
      ExtendedBits result{};
      roundToExtended<kFirstWords>(half, 0, d.negative, true, result);
      return result;
    }
    case Kind::finite: break;
  }
  const Argument a = finiteArgument(d);
  // |x| < 2^-33: x^3/3 is below a quarter of the last bit of x.
  if (leadingExponent(a) < -33) return canonical(x);
  return atanFinite(a);
}

ExtendedBits powerOfTenCorrectlyRounded(ExtendedBits y) {
  const format::Decoded d = format::decode(y);
  switch (d.kind) {
    case Kind::nan: return quieted(y);
    case Kind::unsupported: return format::defaultNaN;
    case Kind::zero: return one();
    case Kind::infinity:
      return d.negative ? format::zero(false) : format::infinity(false);
    case Kind::finite: break;
  }
  const Argument a = finiteArgument(d);
  return powerOfTenFinite(a);
}

}  // namespace quelmaris
