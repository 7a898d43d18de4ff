/*
 * Checks the random source and its helpers. Each draw kind gets fixed values after seed one.
 * Seeding must set both state halves, and a carry must pass from the low half into the high half.
 * Below must handle a zero or negative bound, and every draw must stay within its width. The test
 * helper must force the next Next31, and TruncToInt must truncate toward zero and wrap to 32 bits.
 */
#include "numbers/random_source.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "numbers/numeric.h"
#include "tests/generator/random_testing.h"

namespace pelmora {
namespace {

// Each draw kind starts from its own source seeded with 1, so the three sequences do not depend on
// one another; the values pin the exact generator output.
TEST(RandomSourceTest, SequencesAfterSeedOne) {
  RandomSource a(1);
  EXPECT_EQ(a.Next15(), 130);
  EXPECT_EQ(a.Next15(), 10982);
  EXPECT_EQ(a.Next15(), 1090);

  RandomSource b(1);
  EXPECT_EQ(b.Next31(), 1410184549);
  EXPECT_EQ(b.Next31(), 672584604);
  EXPECT_EQ(b.Next31(), 1915668986);

  RandomSource c(1);
  EXPECT_EQ(c.Below(100), 49);
  EXPECT_EQ(c.Below(100), 4);
  EXPECT_EQ(c.Below(100), 86);
}

TEST(RandomSourceTest, SeedSetsBothHalves) {
  RandomSource start;  // as the process starts
  EXPECT_EQ(start.StateLow, 22695478u);
  EXPECT_EQ(start.StateHigh, 0u);

  RandomSource zero(0);
  // Seed zero leaves the low half at 1, not at 0.
  EXPECT_EQ(zero.StateLow, 1u);
  EXPECT_EQ(zero.StateHigh, 0u);

  // Whatever came between, the same seed gives the same sequence.
  RandomSource random(77);
  const std::vector<int32_t> first = {random.Next31(), random.Next15(), random.Next31()};
  for (int i = 0; i < 5; ++i) random.Next31();
  random.Next15();
  // Reseeding after other draws must give back the recorded sequence, so Seed replaces both halves
  // instead of mixing into the current state.
  random.Seed(77);
  EXPECT_EQ(first, (std::vector<int32_t>{random.Next31(), random.Next15(), random.Next31()}));
}

TEST(RandomSourceTest, CarryFromLowIntoHighHalf) {
  RandomSource random;
  // This low half makes the step carry out of the low word: afterwards the low half is zero and
  // the high half holds the result.
  random.StateLow = 0x9630EBE3u;
  random.StateHigh = 0;
  EXPECT_EQ(random.Next31(), 2115960496);
  EXPECT_EQ(random.StateLow, 0u);
  EXPECT_EQ(random.StateHigh, 4263444144u);
}

TEST(RandomSourceTest, BelowZeroDrawsNothingAndNegativeBoundsUseMagnitude) {
  RandomSource random(5);
  RandomSource reference(5);
  // Below(0) returns 0 without drawing, which the next Next31 matching an untouched source of the
  // same seed proves.
  EXPECT_EQ(random.Below(0), 0);
  EXPECT_EQ(random.Next31(), reference.Next31());

  // A bound of -7 is taken as 7, giving 0 to 6; INT32_MIN, whose magnitude has no int32 value,
  // must still give a non-negative result.
  for (int i = 0; i < 1000; ++i) {
    const int32_t r = random.Below(-7);
    EXPECT_GE(r, 0);
    EXPECT_LE(r, 6);
  }
  EXPECT_GE(random.Below(INT32_MIN), 0);
}

TEST(RandomSourceTest, DrawsStayWithinTheirWidths) {
  RandomSource random(12345);
  for (int i = 0; i < 200000; ++i) {
    const int32_t a = random.Next15();
    ASSERT_GE(a, 0);
    ASSERT_LE(a, 32767);
    ASSERT_GE(random.Next31(), 0);  // bit 31 never set
  }
  // A random seed, Next15 mod 65535 plus 1, never exceeds 32768.
  RandomSource high;
  high.StateLow = 0xFFFFFFFFu;
  // Next15 is at most 32767, so Next15 % 65535 + 1 is at most 32768 even with the low half all
  // ones.
  for (int i = 0; i < 100000; ++i) ASSERT_LE(high.Next15() % 65535 + 1, 32768);
}

TEST(RandomTestingTest, ForcedNext31IsReturnedNext) {
  RandomSource random(3);
  // Both ends of the range are tried: a value near 2^31 and zero.
  ForceNextNext31(random, 2147483583);
  EXPECT_EQ(random.Next31(), 2147483583);
  ForceNextNext31(random, 0);
  EXPECT_EQ(random.Next31(), 0);
}

struct TruncCase {
  const char* what;
  double x;
  int32_t expected;
};

void PrintTo(const TruncCase& c, std::ostream* os) { *os << c.x; }

// Truncation toward zero, then the low 32 bits read as signed: 3e9 - 2^32 = -1294967296 and 1e10 -
// 2 * 2^32 = 1410065408; ±2^63, NaN and infinities give 0.
const TruncCase kTruncCases[] = {
    {"PositiveFraction", 350.99, 350},
    {"NegativeHalf", -0.5, 0},
    {"NegativeFraction", -350.99, -350},
    {"ThreeBillionWraps", 3000000000.0, -1294967296},
    {"TenBillionWraps", 1e10, 1410065408},
    {"TwoTo63", 0x1p63, 0},
    {"MinusTwoTo63", -0x1p63, 0},
    {"JustBelowTwoTo63", 0x1p63 - 1024.0, -1024},  // low 32 bits 0xFFFFFC00
    {"NaN", std::numeric_limits<double>::quiet_NaN(), 0},
    {"Infinity", std::numeric_limits<double>::infinity(), 0},
    {"MinusInfinity", -std::numeric_limits<double>::infinity(), 0},
};

class TruncToIntTest : public ::testing::TestWithParam<TruncCase> {};

TEST_P(TruncToIntTest, TruncatesTowardZeroAndWraps) {
  EXPECT_EQ(TruncToInt(GetParam().x), GetParam().expected) << GetParam().x;
}

INSTANTIATE_TEST_SUITE_P(Values, TruncToIntTest, ::testing::ValuesIn(kTruncCases),
                         [](const ::testing::TestParamInfo<TruncCase>& info) {
                           // The case's label names each instance.
                           return std::string(info.param.what);
                         });

}  // namespace
}  // namespace pelmora
