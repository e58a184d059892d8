#!/usr/bin/env python3
"""Writes extended/function_tables.h: the constants of the correctly rounded
sine, cosine, arctangent and power of ten, computed here in exact integer
arithmetic (Python integers) and nothing else.

    python3 extended/generate_function_tables.py > extended/function_tables.h

scripts/regenerate --check runs it into a scratch folder and fails on any
difference from the committed header; --write rewrites the header.

pi comes from Machin's formula pi = 16 atan(1/5) - 4 atan(1/239), ln 2 from
2 atanh(1/3), ln 10 from 3 ln 2 + 2 atanh(1/9), arctangents of k/64 from one
argument halving and the arctangent series. Each value is computed twice,
with 64 and with 192 guard bits, and must come out the same both times: a
value truncated to its last kept bit is then exact (the truncation of the
true value), not merely close.
"""
from fractions import Fraction

LIMBS = 8            # widest fixed-point evaluation: 8 words of 64 bits
Q = 64 * LIMBS - 2   # fraction bits of a fixed-point value (2 integer bits)
LOG2TEN_LIMBS = LIMBS + 4
TWO_OVER_PI_WORDS = 272  # 17408 bits: the exponent range and the widest window


def atan_inv(q, bits):
    """atan(1/q) * 2**bits, truncated, for an integer q > 1."""
    total = term = (1 << bits) // q
    q2 = q * q
    k = 1
    while term:
        term //= q2
        total += -(term // (2 * k + 1)) if k % 2 else term // (2 * k + 1)
        k += 1
    return total


def atanh_inv(q, bits):
    """atanh(1/q) * 2**bits, truncated, for an integer q > 1."""
    total = term = (1 << bits) // q
    q2 = q * q
    k = 1
    while term:
        term //= q2
        total += term // (2 * k + 1)
        k += 1
    return total


def pi_fixed(bits):
    return 16 * atan_inv(5, bits) - 4 * atan_inv(239, bits)


def isqrt(n):
    import math
    return math.isqrt(n)


def atan_fixed(num, den, bits):
    """atan(num/den) * 2**bits for 0 <= num/den <= 1."""
    if num == 0:
        return 0
    one = 1 << bits
    x = (num << bits) // den
    # atan(x) = 2 atan(x / (1 + sqrt(1 + x^2)))
    root = isqrt((one * one) + x * x)
    h = (x << bits) // (one + root)
    total = term = h
    h2 = (h * h) >> bits
    k = 1
    while term:
        term = (term * h2) >> bits
        total += -(term // (2 * k + 1)) if k % 2 else term // (2 * k + 1)
        k += 1
    return 2 * total


def exact(compute, bits):
    """compute(b) approximates a value times 2**b; the value times 2**bits,
    truncated, checked with two guard widths."""
    a = compute(bits + 64) >> 64
    b = compute(bits + 192) >> 192
    assert a == b, "guard bits too few"
    return a


def limbs_le(value, count):
    assert 0 <= value < 1 << (64 * count)
    return [(value >> (64 * i)) & (2**64 - 1) for i in range(count)]


def emit_array(name, comment, values, per_line=3):
    print(f"// {comment}")
    print(f"inline constexpr std::uint64_t {name}[{len(values)}] = {{")
    for i in range(0, len(values), per_line):
        print("    " + ", ".join(f"0x{v:016x}" for v in values[i:i + per_line]) + ",")
    print("};")
    print()


def emit_table(name, comment, rows):
    print(f"// {comment}")
    print(f"inline constexpr std::uint64_t {name}[{len(rows)}][{len(rows[0])}] = {{")
    for row in rows:
        print("    {" + ", ".join(f"0x{v:016x}" for v in row) + "},")
    print("};")
    print()


def term_count(bound_of_term, q):
    """The number of series terms whose sum leaves a tail below 2**-q: the
    smallest M with bound_of_term(M) < 2**-(q + 2) (the tails here fall at
    least geometrically by half, so the tail is below twice that)."""
    m = 0
    while bound_of_term(m) >= Fraction(1, 1 << (q + 2)):
        m += 1
    return m


def factorial(n):
    f = 1
    for i in range(2, n + 1):
        f *= i
    return f


def main():
    half_pi = exact(lambda b: pi_fixed(b) >> 1, Q)
    ln2 = exact(lambda b: 2 * atanh_inv(3, b), Q)
    log2ten_q = 64 * LOG2TEN_LIMBS - 2
    log2ten = exact(lambda b: ((3 * (2 * atanh_inv(3, b)) + 2 * atanh_inv(9, b)) << b)
                    // (2 * atanh_inv(3, b)), log2ten_q)
    two_over_pi_bits = 64 * TWO_OVER_PI_WORDS
    two_over_pi = exact(lambda b: (2 << (2 * b)) // pi_fixed(b), two_over_pi_bits)
    assert two_over_pi >> (two_over_pi_bits - 1) == 1  # 2/pi = 0.101...
    atans = [exact(lambda b, k=k: atan_fixed(k, 64, b), Q) for k in range(65)]
    assert atans[64] == exact(lambda b: pi_fixed(b) >> 2, Q)

    inverse_factorials = [(1 << Q) // factorial(k) for k in range(104)]
    inverse_odd = [(1 << Q) // (2 * j + 1) for j in range(48)]

    # Terms of each series for a fixed point of n words (64n - 2 fraction bits).
    sin_terms, cos_terms, exp_terms, atan_terms = [], [], [], []
    for n in range(1, LIMBS + 1):
        q = 64 * n - 2
        # sin r / r and cos r for |r| <= 1: terms 1/(2k+1)! and 1/(2k)!.
        sin_terms.append(term_count(lambda m: Fraction(1, factorial(2 * m + 1)), q))
        cos_terms.append(term_count(lambda m: Fraction(1, factorial(2 * m)), q))
        # exp u for |u| <= 0.35 (|u| <= ln2 / 2 = 0.3466).
        exp_terms.append(term_count(lambda m: Fraction(35, 100) ** m / factorial(m), q))
        # atan t / t for |t| <= 1/128: terms t^(2j) / (2j+1).
        atan_terms.append(term_count(lambda m: Fraction(1, 128) ** (2 * m) / (2 * m + 1), q))
    assert max(sin_terms) * 2 - 1 < len(inverse_factorials)
    assert max(cos_terms) * 2 - 2 < len(inverse_factorials)
    assert max(exp_terms) < len(inverse_factorials)
    assert max(atan_terms) < len(inverse_odd)

    print("// Generated by extended/generate_function_tables.py from exact integer")
    print("// arithmetic; do not edit. Fixed-point values have 2 integer bits and")
    print(f"// {Q} fraction bits, in {LIMBS} words of 64 bits, least significant word")
    print("// first, truncated (rounded down) at the last bit; the leading n words of a")
    print("// value are the same value truncated to n words.")
    print("#pragma once")
    print()
    print("#include <cstdint>")
    print()
    print("namespace quelmaris::function_tables {")
    print()
    print(f"inline constexpr int kWords = {LIMBS};")
    print(f"inline constexpr int kLog2TenWords = {LOG2TEN_LIMBS};")
    print(f"inline constexpr int kTwoOverPiWords = {TWO_OVER_PI_WORDS};")
    print()
    emit_array("kHalfPi", "pi / 2.", limbs_le(half_pi, LIMBS))
    emit_array("kLn2", "ln 2.", limbs_le(ln2, LIMBS))
    emit_array("kLog2Ten", f"log2 10, {LOG2TEN_LIMBS} words.", limbs_le(log2ten, LOG2TEN_LIMBS))
    emit_table("kAtanOfSixtyFourths", "atan(k / 64) for k = 0 to 64.",
               [limbs_le(v, LIMBS) for v in atans])
    emit_table("kInverseFactorial", "1 / k! for k = 0 to 103.",
               [limbs_le(v, LIMBS) for v in inverse_factorials])
    emit_table("kInverseOdd", "1 / (2j + 1) for j = 0, 1, ...",
               [limbs_le(v, LIMBS) for v in inverse_odd])
    for name, terms, what in [
            ("kSinTerms", sin_terms, "sin r / r, |r| <= 1"),
            ("kCosTerms", cos_terms, "cos r, |r| <= 1"),
            ("kExpTerms", exp_terms, "exp u, |u| <= 0.35"),
            ("kAtanTerms", atan_terms, "atan t / t, |t| <= 1/128")]:
        print(f"// Series terms for {what}, indexed by words - 1: the tail left out is")
        print("// below a quarter of the last fraction bit.")
        print(f"inline constexpr int {name}[{LIMBS}] = {{" + ", ".join(map(str, terms)) + "};")
    print()
    words = [(two_over_pi >> (two_over_pi_bits - 64 * (i + 1))) & (2**64 - 1)
             for i in range(TWO_OVER_PI_WORDS)]
    emit_array("kTwoOverPi",
               f"The first {two_over_pi_bits} bits of 2 / pi after the binary point, most\n"
               "// significant word first (bit 63 of word 0 has weight 1/2).", words)
    print("}  // namespace quelmaris::function_tables")


if __name__ == "__main__":
    main()
