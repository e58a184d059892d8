// The software arithmetic against the x87 unit, bit for bit, on the same
// operands: every basic operation, comparison and conversion.
// QUELMARIS_X87_COMPARISON_CASES sets the number of operand sets of each
// operation (default 100000, a tenth in a quick run) for longer runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <sstream>
#include <string>

#include "extended/software_arithmetic.h"
#include "operand_source.h"
#include "random_cases.h"
#include "x87_reference.h"

namespace quelmaris {
namespace {

#if defined(QUELMARIS_HAVE_X87_REFERENCE)

std::string show(ExtendedBits x) {
  std::ostringstream out;
  out << std::hex << std::setfill('0') << std::setw(4) << x.signExponent << ':' << std::setw(16) << x.significand;
  return out.str();
}

bool same(ExtendedBits a, ExtendedBits b) { return a.significand == b.significand && a.signExponent == b.signExponent; }

long cases() {
  const char* text = std::getenv("QUELMARIS_X87_COMPARISON_CASES");
  return text != nullptr ? std::atol(text) : testing_support::randomCases(100000);
}

class SoftwareAgainstX87 : public ::testing::Test {
 protected:
  void SetUp() override { x87_reference::setUnit(); }
};

using BinaryOperation = ExtendedBits (*)(ExtendedBits, ExtendedBits);
struct BinaryCase {
  const char* name;
  BinaryOperation software;
  BinaryOperation hardware;
};

TEST_F(SoftwareAgainstX87, BasicOperationsGiveTheSameBits) {
  const BinaryCase operations[] = {
      {"+", softfloat::add, x87_reference::add},
      {"-", softfloat::subtract, x87_reference::subtract},
      {"*", softfloat::multiply, x87_reference::multiply},
      {"/", softfloat::divide, x87_reference::divide},
  };
  for (const BinaryCase& operation : operations) {
    testing_support::OperandSource source(1234);
    int failures = 0;
    for (long i = 0; i < cases() && failures < 10; ++i) {
      const ExtendedBits a = source.next();
      const ExtendedBits b = source.next();
      const ExtendedBits expected = operation.hardware(a, b);
      const ExtendedBits actual = operation.software(a, b);
      if (!same(expected, actual)) {
        ++failures;
        ADD_FAILURE() << show(a) << ' ' << operation.name << ' ' << show(b) << ": x87 " << show(expected)
                      << ", software " << show(actual);
      }
    }
  }
}

TEST_F(SoftwareAgainstX87, UnaryOperationsGiveTheSameBits) {
  testing_support::OperandSource source(5678);
  int failures = 0;
  for (long i = 0; i < cases() && failures < 10; ++i) {
    const ExtendedBits a = source.next();
    const ExtendedBits root = x87_reference::squareRoot(a);
    if (!same(root, softfloat::squareRoot(a))) {
      ++failures;
      ADD_FAILURE() << "sqrt " << show(a) << ": x87 " << show(root) << ", software "
                    << show(softfloat::squareRoot(a));
    }
    // Values near integers of every size, and halves (ties).
    ExtendedBits near = a;
    if ((i & 1) != 0) {
      near.signExponent = static_cast<std::uint16_t>((a.signExponent & 0x8000) | (16383 - 2 + source.bits() % 68));
    }
    const ExtendedBits rounded = x87_reference::nearestInteger(near);
    if (!same(rounded, softfloat::nearestInteger(near))) {
      ++failures;
      ADD_FAILURE() << "nearest integer " << show(near) << ": x87 " << show(rounded) << ", software "
                    << show(softfloat::nearestInteger(near));
    }
  }
}

TEST_F(SoftwareAgainstX87, ComparisonsAgree) {
  testing_support::OperandSource source(91011);
  int failures = 0;
  for (long i = 0; i < cases() && failures < 10; ++i) {
    const ExtendedBits a = source.next();
    // Equal values, and the same value in another encoding, now and then.
    ExtendedBits b = source.next();
    if (i % 8 == 0) b = a;
    if (i % 8 == 1) b = {a.significand, static_cast<std::uint16_t>(a.signExponent ^ 0x8000)};
    const bool results[3] = {softfloat::equal(a, b), softfloat::less(a, b), softfloat::lessOrEqual(a, b)};
    const bool expected[3] = {x87_reference::equal(a, b), x87_reference::less(a, b),
                              x87_reference::lessOrEqual(a, b)};
    for (int k = 0; k < 3; ++k) {
      if (results[k] != expected[k]) {
        ++failures;
        ADD_FAILURE() << "comparison " << k << " of " << show(a) << " and " << show(b) << ": x87 " << expected[k];
      }
    }
  }
}

TEST_F(SoftwareAgainstX87, ConversionsGiveTheSameBits) {
  testing_support::OperandSource source(121314);
  int failures = 0;
  for (long i = 0; i < cases() && failures < 10; ++i) {
    const ExtendedBits a = source.next();
    // Narrowing, subnormal results and overflow included: exponents around the
    // float and double ranges half of the time.
    ExtendedBits narrow = a;
    if ((i & 1) != 0) {
      const int centre = (i & 2) != 0 ? 16383 - 126 : 16383 - 1022;
      const int spread = (i & 2) != 0 ? 300 : 2100;
      const int exponent = centre + static_cast<int>(source.bits() % static_cast<std::uint64_t>(spread)) - 150;
      narrow.signExponent = static_cast<std::uint16_t>((a.signExponent & 0x8000) | exponent);
    }
    if (x87_reference::toFloatBits(narrow) != softfloat::toFloatBits(narrow)) {
      ++failures;
      ADD_FAILURE() << "to float " << show(narrow) << ": x87 " << std::hex << x87_reference::toFloatBits(narrow)
                    << ", software " << softfloat::toFloatBits(narrow);
    }
    if (x87_reference::toDoubleBits(narrow) != softfloat::toDoubleBits(narrow)) {
      ++failures;
      ADD_FAILURE() << "to double " << show(narrow) << ": x87 " << std::hex << x87_reference::toDoubleBits(narrow)
                    << ", software " << softfloat::toDoubleBits(narrow);
    }

    const auto floatBits = static_cast<std::uint32_t>(source.bits());
    if (!same(x87_reference::fromFloatBits(floatBits), softfloat::fromFloatBits(floatBits))) {
      ++failures;
      ADD_FAILURE() << "from float " << std::hex << floatBits;
    }
    const std::uint64_t doubleBits = source.bits();
    if (!same(x87_reference::fromDoubleBits(doubleBits), softfloat::fromDoubleBits(doubleBits))) {
      ++failures;
      ADD_FAILURE() << "from double " << std::hex << doubleBits;
    }

    const std::uint64_t integer = source.bits() >> (source.bits() % 64);
    const auto signedInteger = static_cast<std::int64_t>((i & 1) != 0 ? integer : 0 - integer);
    if (!same(x87_reference::fromInt64(signedInteger), softfloat::fromInt64(signedInteger)) ||
        !same(x87_reference::fromUint64(integer), softfloat::fromUint64(integer))) {
      ++failures;
      ADD_FAILURE() << "from integer " << integer;
    }

    // To integers, truncated, in range: below 2^63 in magnitude (signed) and
    // below 2^64 (unsigned).
    const bool finite = (a.signExponent & 0x7FFF) != 0x7FFF && ((a.signExponent & 0x7FFF) == 0 || (a.significand >> 63) != 0);
    const int exponent = (a.signExponent & 0x7FFF) - 16383;
    if (finite && exponent < 63) {
      if (x87_reference::toInt64(a) != softfloat::toInt64(a)) {
        ++failures;
        ADD_FAILURE() << "to int64 " << show(a) << ": x87 " << x87_reference::toInt64(a) << ", software "
                      << softfloat::toInt64(a);
      }
    }
    const ExtendedBits positive{a.significand, static_cast<std::uint16_t>(a.signExponent & 0x7FFF)};
    if (finite && exponent < 64 && x87_reference::toUint64(positive) != softfloat::toUint64(positive)) {
      ++failures;
      ADD_FAILURE() << "to uint64 " << show(positive);
    }
    const bool nonZero = (a.signExponent & 0x7FFF) != 0 || a.significand != 0;
    if (finite && nonZero && x87_reference::binaryExponent(a) != softfloat::binaryExponent(a)) {
      ++failures;
      ADD_FAILURE() << "binary exponent " << show(a) << ": x87 " << x87_reference::binaryExponent(a)
                    << ", software " << softfloat::binaryExponent(a);
    }
  }
}

#endif  // without the x87 unit there is nothing to compare with

}  // namespace
}  // namespace quelmaris
