// The software arithmetic against the x87 unit, bit for bit, on the same
// operands: every basic operation, comparison and conversion. Every
// difference is counted and the counts are printed, each operation's and the
// total, which must be 0; the first few differences of each operation are
// shown in full. QUELMARIS_X87_COMPARISON_CASES sets the number of operand
// sets of each operation (default 100000, a tenth in a quick run)
// for longer runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <span>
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

// One operation's cases and the differences among them: all of them
// counted, the first few shown.
struct Tally {
  const char* operation;
  long cases = 0;
  long differences = 0;
};

constexpr long shownPerOperation = 10;

// Counts a case and whether its results differ; true for a difference among
// the first few of its operation, to be shown.
bool differs(Tally& tally, bool different) {
  ++tally.cases;
  return different && ++tally.differences <= shownPerOperation;
}

long totalOverTests = 0;

class SoftwareAgainstX87 : public ::testing::Test {
 protected:
  void SetUp() override { x87_reference::setUnit(); }
  static void TearDownTestSuite() {
    std::printf("software against x87: %ld differences in all the tests run\n", totalOverTests);
  }
};

// Prints each operation's count of differences and their total, and fails
// unless the total is 0.
void expectNoDifferences(std::span<const Tally> tallies) {
  long total = 0;
  for (const Tally& tally : tallies) {
    std::printf("  %-16s %ld differences in %ld cases\n", tally.operation, tally.differences, tally.cases);
    total += tally.differences;
  }
  std::printf("  %-16s %ld differences\n", "total", total);
  totalOverTests += total;
  EXPECT_EQ(total, 0) << "differences between the software arithmetic and the x87 (the first "
                      << shownPerOperation << " of each operation are shown above)";
}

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
  Tally tallies[std::size(operations)];
  for (std::size_t k = 0; k < std::size(operations); ++k) {
    const BinaryCase& operation = operations[k];
    Tally& tally = tallies[k];
    tally.operation = operation.name;
    testing_support::OperandSource source(1234);
    for (long i = 0; i < cases(); ++i) {
      const ExtendedBits a = source.next();
      const ExtendedBits b = source.next();
      const ExtendedBits expected = operation.hardware(a, b);
      const ExtendedBits actual = operation.software(a, b);
      if (differs(tally, !same(expected, actual))) {
        ADD_FAILURE() << show(a) << ' ' << operation.name << ' ' << show(b) << ": x87 " << show(expected)
                      << ", software " << show(actual);
      }
    }
  }
  expectNoDifferences(tallies);
}

TEST_F(SoftwareAgainstX87, UnaryOperationsGiveTheSameBits) {
  testing_support::OperandSource source(5678);
  Tally squareRoot{"sqrt"};
  Tally nearestInteger{"nearest integer"};
  for (long i = 0; i < cases(); ++i) {
    const ExtendedBits a = source.next();
    const ExtendedBits root = x87_reference::squareRoot(a);
    if (differs(squareRoot, !same(root, softfloat::squareRoot(a)))) {
      ADD_FAILURE() << "sqrt " << show(a) << ": x87 " << show(root) << ", software "
                    << show(softfloat::squareRoot(a));
    }
    // Values near integers of every size, and halves (ties).
    ExtendedBits near = a;
    if ((i & 1) != 0) {
      near.signExponent = static_cast<std::uint16_t>((a.signExponent & 0x8000) | (16383 - 2 + source.bits() % 68));
    }
    const ExtendedBits rounded = x87_reference::nearestInteger(near);
    if (differs(nearestInteger, !same(rounded, softfloat::nearestInteger(near)))) {
      ADD_FAILURE() << "nearest integer " << show(near) << ": x87 " << show(rounded) << ", software "
                    << show(softfloat::nearestInteger(near));
    }
  }
  expectNoDifferences({{squareRoot, nearestInteger}});
}

TEST_F(SoftwareAgainstX87, ComparisonsAgree) {
  testing_support::OperandSource source(91011);
  Tally tallies[] = {{"=="}, {"<"}, {"<="}};
  for (long i = 0; i < cases(); ++i) {
    const ExtendedBits a = source.next();
    // Equal values, and the same value in another encoding, now and then.
    ExtendedBits b = source.next();
    if (i % 8 == 0) b = a;
    if (i % 8 == 1) b = {a.significand, static_cast<std::uint16_t>(a.signExponent ^ 0x8000)};
    const bool results[3] = {softfloat::equal(a, b), softfloat::less(a, b), softfloat::lessOrEqual(a, b)};
    const bool expected[3] = {x87_reference::equal(a, b), x87_reference::less(a, b),
                              x87_reference::lessOrEqual(a, b)};
    for (int k = 0; k < 3; ++k) {
      if (differs(tallies[k], results[k] != expected[k])) {
        ADD_FAILURE() << show(a) << ' ' << tallies[k].operation << ' ' << show(b) << ": x87 " << expected[k];
      }
    }
  }
  expectNoDifferences(tallies);
}

TEST_F(SoftwareAgainstX87, ConversionsGiveTheSameBits) {
  testing_support::OperandSource source(121314);
  Tally toFloat{"to float"}, toDouble{"to double"}, fromFloat{"from float"}, fromDouble{"from double"},
      fromInteger{"from integer"}, toInt64{"to int64"}, toUint64{"to uint64"}, binaryExponent{"binary exponent"};
  for (long i = 0; i < cases(); ++i) {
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
    if (differs(toFloat, x87_reference::toFloatBits(narrow) != softfloat::toFloatBits(narrow))) {
      ADD_FAILURE() << "to float " << show(narrow) << ": x87 " << std::hex << x87_reference::toFloatBits(narrow)
                    << ", software " << softfloat::toFloatBits(narrow);
    }
    if (differs(toDouble, x87_reference::toDoubleBits(narrow) != softfloat::toDoubleBits(narrow))) {
      ADD_FAILURE() << "to double " << show(narrow) << ": x87 " << std::hex << x87_reference::toDoubleBits(narrow)
                    << ", software " << softfloat::toDoubleBits(narrow);
    }

    const auto floatBits = static_cast<std::uint32_t>(source.bits());
    if (differs(fromFloat, !same(x87_reference::fromFloatBits(floatBits), softfloat::fromFloatBits(floatBits)))) {
      ADD_FAILURE() << "from float " << std::hex << floatBits;
    }
    const std::uint64_t doubleBits = source.bits();
    if (differs(fromDouble, !same(x87_reference::fromDoubleBits(doubleBits), softfloat::fromDoubleBits(doubleBits)))) {
      ADD_FAILURE() << "from double " << std::hex << doubleBits;
    }

    const std::uint64_t integer = source.bits() >> (source.bits() % 64);
    const auto signedInteger = static_cast<std::int64_t>((i & 1) != 0 ? integer : 0 - integer);
    if (differs(fromInteger, !same(x87_reference::fromInt64(signedInteger), softfloat::fromInt64(signedInteger)) ||
                                 !same(x87_reference::fromUint64(integer), softfloat::fromUint64(integer)))) {
      ADD_FAILURE() << "from integer " << integer;
    }

    // To integers, truncated, in range: below 2^63 in magnitude (signed) and
    // below 2^64 (unsigned).
    const bool finite = (a.signExponent & 0x7FFF) != 0x7FFF && ((a.signExponent & 0x7FFF) == 0 || (a.significand >> 63) != 0);
    const int exponent = (a.signExponent & 0x7FFF) - 16383;
    if (finite && exponent < 63 && differs(toInt64, x87_reference::toInt64(a) != softfloat::toInt64(a))) {
      ADD_FAILURE() << "to int64 " << show(a) << ": x87 " << x87_reference::toInt64(a) << ", software "
                    << softfloat::toInt64(a);
    }
    const ExtendedBits positive{a.significand, static_cast<std::uint16_t>(a.signExponent & 0x7FFF)};
    if (finite && exponent < 64 &&
        differs(toUint64, x87_reference::toUint64(positive) != softfloat::toUint64(positive))) {
      ADD_FAILURE() << "to uint64 " << show(positive);
    }
    const bool nonZero = (a.signExponent & 0x7FFF) != 0 || a.significand != 0;
    if (finite && nonZero &&
        differs(binaryExponent, x87_reference::binaryExponent(a) != softfloat::binaryExponent(a))) {
      ADD_FAILURE() << "binary exponent " << show(a) << ": x87 " << x87_reference::binaryExponent(a)
                    << ", software " << softfloat::binaryExponent(a);
    }
  }
  expectNoDifferences({{toFloat, toDouble, fromFloat, fromDouble, fromInteger, toInt64, toUint64, binaryExponent}});
}

#endif  // without the x87 unit there is nothing to compare with

}  // namespace
}  // namespace quelmaris
