#include "laws/distributions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "numbers/extended_math.h"
#include "numbers/numeric.h"
#include "tests/generator/random_testing.h"

namespace pelmora {
namespace {

// SkewedInt read literally: the total formed anew on every call, then the linear search.
int32_t LiteralSkewedInt(RandomSource& random, int32_t p, float n) {
  float total = 0.0f;
  for (int64_t i = 1; Extended(i) <= n; ++i) {
    total = static_cast<float>(total + Extended(1) / PowInt(i, p));
  }
  const float u = UniformReal(random, 0.0f, 1.0f);
  const double target = static_cast<double>(u) * total;
  int32_t r = 1;
  double acc = 1.0;
  while (acc < target) {
    ++r;
    acc = static_cast<double>(acc + Extended(1) / PowInt(r, p));
  }
  return r;
}

// UniformReal and GaussianInt read literally: every step in extended precision.
float LiteralUniformReal(RandomSource& random, float a, float b) {
  float u;
  do {
    const int32_t r = random.Next31() % 0x7FFFFFFF;
    u = static_cast<float>(Extended(r) / 0x1p31);
  } while (u == 0.0f || u == 1.0f);
  return static_cast<float>((Extended(b) - a) * u + a);
}

int32_t LiteralGaussianInt(RandomSource& random, float mean, float sigma) {
  float w1;
  float s;
  do {
    w1 = LiteralUniformReal(random, -1.0f, 1.0f);
    const float w2 = LiteralUniformReal(random, -1.0f, 1.0f);
    s = static_cast<float>(Extended(w1) * w1 + Extended(w2) * w2);
  } while (s >= 1.0f || s == 0.0f);
  const double f = static_cast<double>(Log(s) * -2 / s);
  const float z = static_cast<float>(Sqrt(f) * w1);
  return TruncToInt(static_cast<float>(Extended(z) * sigma + mean));
}

// The largest r that UniformReal accepts: u = 1 - 2^-24.
constexpr int32_t kLargestAcceptedDraw = 2147483583;

TEST(UniformRealTest, SequenceAfterSeedOne) {
  RandomSource random(1);
  EXPECT_EQ(UniformReal(random, 0.0f, 1.0f), 11017067 * 0x1p-24f);
  EXPECT_EQ(UniformReal(random, 0.0f, 1.0f), 5254567 * 0x1p-24f);
  EXPECT_EQ(UniformReal(random, 0.0f, 1.0f), 3741541 * 0x1p-22f);
}

struct RejectedDraw {
  const char* what;
  int32_t r;
};
void PrintTo(const RejectedDraw& c, std::ostream* os) { *os << "r " << c.r; }

class UniformRealRejectedTest : public ::testing::TestWithParam<RejectedDraw> {};

// Draws whose quotient rounds to 0 or 1 are drawn again: 2^31 - 1 (r = 0) and r >= 2147483584.
TEST_P(UniformRealRejectedTest, DrawsRoundingToABoundAreDrawnAgain) {
  RandomSource random;
  ForceNextNext31(random, GetParam().r);
  RandomSource copy = random;
  copy.Next31();
  const int32_t following = copy.Next31();
  const float expected = static_cast<float>(following % 0x7FFFFFFF / 0x1p31L);
  EXPECT_EQ(UniformReal(random, 0.0f, 1.0f), expected);
}

INSTANTIATE_TEST_SUITE_P(Draws, UniformRealRejectedTest,
                         ::testing::Values(RejectedDraw{"RoundsToZero", 2147483647},
                                           RejectedDraw{"FirstRoundingToOne", 2147483584},
                                           RejectedDraw{"AboveTheFirstRoundingToOne", 2147483600}),
                         [](const ::testing::TestParamInfo<RejectedDraw>& info) {
                           return std::string(info.param.what);
                         });

TEST(UniformRealTest, BoundsAfterRounding) {
  RandomSource random;
  ForceNextNext31(random, kLargestAcceptedDraw);
  EXPECT_EQ(UniformReal(random, 0.0f, 1.0f), 1.0f - 0x1p-24f);

  // (-1, 1): r from 1 to 32 gives exactly -1; r = 33 does not.
  for (const int32_t r : {1, 32}) {
    ForceNextNext31(random, r);
    EXPECT_EQ(UniformReal(random, -1.0f, 1.0f), -1.0f) << r;
  }
  ForceNextNext31(random, 33);
  EXPECT_GT(UniformReal(random, -1.0f, 1.0f), -1.0f);
  ForceNextNext31(random, kLargestAcceptedDraw);
  EXPECT_LT(UniformReal(random, -1.0f, 1.0f), 1.0f);
}

struct UniformBounds {
  const char* what;
  float a, b;
};
void PrintTo(const UniformBounds& c, std::ostream* os) { *os << "(" << c.a << ", " << c.b << ")"; }

class UniformRealBoundsTest : public ::testing::TestWithParam<UniformBounds> {};

TEST_P(UniformRealBoundsTest, FastStepsGiveTheLiteralResults) {
  // Every draw from the bottom and the top of the range, and a million from the sequence.
  const float a = GetParam().a;
  const float b = GetParam().b;
  RandomSource fast;
  RandomSource literal;
  for (int64_t r = 0; r < 5000; ++r) {
    for (const int64_t draw : {r, 0x7FFFFFFF - r}) {
      ForceNextNext31(fast, static_cast<int32_t>(draw));
      literal = fast;
      ASSERT_EQ(UniformReal(fast, a, b), LiteralUniformReal(literal, a, b)) << draw;
    }
  }
  fast.Seed(99);
  literal.Seed(99);
  for (int i = 0; i < 1000000; ++i) {
    ASSERT_EQ(UniformReal(fast, a, b), LiteralUniformReal(literal, a, b)) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Bounds, UniformRealBoundsTest,
                         ::testing::Values(UniformBounds{"MinusOneToOne", -1.0f, 1.0f},
                                           UniformBounds{"ZeroToOne", 0.0f, 1.0f},
                                           UniformBounds{"MinusThreeAndAHalfToAMillion", -3.5f,
                                                         1e6f},
                                           UniformBounds{"SevenHundredDownToOne", 700.0f, 1.0f}),
                         [](const ::testing::TestParamInfo<UniformBounds>& info) {
                           return std::string(info.param.what);
                         });

struct GaussParameters {
  const char* what;
  float mean, sigma;
};
void PrintTo(const GaussParameters& c, std::ostream* os) {
  *os << "mean " << c.mean << " sigma " << c.sigma;
}

class GaussianIntParametersTest : public ::testing::TestWithParam<GaussParameters> {};

TEST_P(GaussianIntParametersTest, FastStepsGiveTheLiteralResults) {
  const float mean = GetParam().mean;
  const float sigma = GetParam().sigma;
  RandomSource fast(7);
  RandomSource literal(7);
  for (int i = 0; i < 300000; ++i) {
    ASSERT_EQ(GaussianInt(fast, mean, sigma), LiteralGaussianInt(literal, mean, sigma)) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Parameters, GaussianIntParametersTest,
                         ::testing::Values(GaussParameters{"Mean350Sigma100", 350.0f, 100.0f},
                                           GaussParameters{"Mean0SigmaAMillion", 0.0f, 1e6f},
                                           GaussParameters{"SmallSigma", 12.34f, 0.01f},
                                           GaussParameters{"NegativeMean", -5.0f, 3.0f}),
                         [](const ::testing::TestParamInfo<GaussParameters>& info) {
                           return std::string(info.param.what);
                         });

// The polar method's s and GaussianInt's g are sums of exact products rounded to extended and
// then to single; near a midpoint between two singles those two roundings can differ from one
// rounding to double and then to single. Cases at a midpoint, within a unit of extended or of
// double of it on either side, and a sweep of sums aimed at midpoints, against the literal
// steps.
//
// mean 2^30 + 128 (an odd single, units of 128) and z x sigma = 64 (1 - 2^-36): the sum lies
// 2^-30 below the midpoint, nearer than half a unit of double: extended keeps it below.
constexpr float kOddSingle = 0x1p30f + 128.0f;

struct DeviateCase {
  const char* what;
  float z, mean, sigma;
};
void PrintTo(const DeviateCase& c, std::ostream* os) {
  *os << "z " << c.z << " mean " << c.mean << " sigma " << c.sigma;
}

const DeviateCase kDeviateCases[] = {
    {"JustBelowRoundsDown", 64.0f * (1.0f + 0x1p-18f), kOddSingle, 1.0f - 0x1p-18f},
    {"JustBelowNegative", -64.0f * (1.0f + 0x1p-18f), -kOddSingle, 1.0f - 0x1p-18f},
    {"AtTheMidpointToEvenUp", 64.0f, kOddSingle, 1.0f},
    {"AtTheMidpointToEvenDown", 64.0f, 0x1p30f, 1.0f},
    {"TwoToTheMinus40Below", 64.0f * (1.0f + 0x1p-23f), kOddSingle, 1.0f - 0x1p-23f},
    {"Above", 64.0f * (1.0f + 0x1p-12f), kOddSingle, 1.0f + 0x1p-12f},
    {"SmallSumsAQuarterUnit", 1.0f, 0.5f, 0x1p-25f},
    {"Ordinary", 3.0f, 350.0f, 100.0f},
};

class GaussianIntMidpointTest : public ::testing::TestWithParam<DeviateCase> {};

TEST_P(GaussianIntMidpointTest, SumsNearMidpointsBetweenSinglesRoundAsExtendedDoes) {
  const DeviateCase& c = GetParam();
  const int32_t literalG = TruncToInt(static_cast<float>(Extended(c.z) * c.sigma + c.mean));
  EXPECT_EQ(GaussianFromDeviate(c.z, c.mean, c.sigma), literalG)
      << c.z << " " << c.mean << " " << c.sigma;
}

INSTANTIATE_TEST_SUITE_P(Sums, GaussianIntMidpointTest, ::testing::ValuesIn(kDeviateCases),
                         [](const ::testing::TestParamInfo<DeviateCase>& info) {
                           return std::string(info.param.what);
                         });

TEST(GaussianIntTest, SumsNearMidpointsBetweenSinglesRoundAsExtendedDoes) {
  EXPECT_EQ(GaussianFromDeviate(kDeviateCases[0].z, kOddSingle, kDeviateCases[0].sigma),
            1073741952);  // not ...2080

  // s: for a in [0.5, 1), b aimed at the midpoint above a^2 and its neighbours.
  RandomSource random(99);
  int32_t nearMidpoint = 0;
  for (int i = 0; i < 200000; ++i) {
    const float a = 0.5f + static_cast<float>(random.Next31() % 8388608) * 0x1p-24f;
    const double a2 = static_cast<double>(a) * a;
    const float below = static_cast<float>(a2);
    const double midpoint =
        (static_cast<double>(below) + std::nextafter(below, 2.0f)) / 2.0;  // exact
    const double gap = midpoint - a2;
    if (!(gap > 0.0)) continue;
    float b = static_cast<float>(std::sqrt(gap));
    for (int step = 0; step < 3; ++step, b = std::nextafter(b, 1.0f)) {
      const float literal = static_cast<float>(Extended(a) * a + Extended(b) * b);
      ASSERT_EQ(SumOfSquares(a, b), literal) << a << " " << b;
      ASSERT_EQ(SumOfSquares(b, -a), literal) << a << " " << b;
      const double sum = a2 + static_cast<double>(b) * b;
      if (std::fabs(sum - midpoint) <= std::fabs(midpoint) * 0x1p-52) ++nearMidpoint;
    }
  }
  EXPECT_GT(nearMidpoint, 0);  // the sweep reached sums within a unit of double of a midpoint
}

TEST(GaussianIntTest, SequenceAfterSeedOne) {
  RandomSource random(1);
  EXPECT_EQ(GaussianInt(random, 350.0f, 100.0f), 458);
  EXPECT_EQ(GaussianInt(random, 350.0f, 100.0f), 402);
  EXPECT_EQ(GaussianInt(random, 350.0f, 100.0f), 391);
}

TEST(GaussianIntTest, ZeroSigmaGivesTheTruncatedMeanAfterDrawing) {
  RandomSource random(9);
  const RandomSource before = random;
  EXPECT_EQ(GaussianInt(random, 350.99f, 0.0f), 350);
  EXPECT_NE(random.StateLow, before.StateLow);
  // At least two uniforms were drawn: one draw alone does not reach this state.
  RandomSource once = before;
  once.Next31();
  EXPECT_NE(random.StateLow, once.StateLow);
}

TEST(SkewedIntTest, SequencesAfterSeedOne) {
  RandomSource a(1);
  EXPECT_EQ(SkewedInt(a, 1, 700.0f), 61);
  EXPECT_EQ(SkewedInt(a, 1, 700.0f), 5);
  EXPECT_EQ(SkewedInt(a, 1, 700.0f), 324);
  RandomSource b(1);
  EXPECT_EQ(SkewedInt(b, 2, 700.0f), 2);
  EXPECT_EQ(SkewedInt(b, 2, 700.0f), 1);
  EXPECT_EQ(SkewedInt(b, 2, 700.0f), 6);
}

TEST(SkewedIntTest, TotalForPTwoStopsGrowingAt4096) {
  EXPECT_EQ(SkewedLaw(2, 4096.0f).total(), 3449239.0f / 2097152.0f);
  EXPECT_EQ(SkewedLaw(2, 4095.0f).total() < SkewedLaw(2, 4096.0f).total(), true);
  EXPECT_EQ(SkewedLaw(2, 100000.0f).total(), 3449239.0f / 2097152.0f);
  EXPECT_EQ(SkewedLaw(1, 0.5f).total(), 0.0f);
}

// The skewed law of exponent p over a world of n.
struct SkewedCase {
  int32_t p;
  float n;
  int32_t largest = 0;  // the result of the largest draw, where a row gives it
};
void PrintTo(const SkewedCase& c, std::ostream* os) { *os << "p " << c.p << " n " << c.n; }

std::string SkewedName(const ::testing::TestParamInfo<SkewedCase>& info) {
  std::string name = "P";
  name += std::to_string(info.param.p);
  name += "N";
  name += std::to_string(static_cast<int32_t>(info.param.n));
  return name;
}

// Every (p, n) of the given exponents and worlds.
std::vector<SkewedCase> SkewedLaws(std::vector<int32_t> exponents, std::vector<float> worlds) {
  std::vector<SkewedCase> laws;
  for (const int32_t p : exponents) {
    for (const float n : worlds) laws.push_back({p, n});
  }
  return laws;
}

class SkewedIntLargestTest : public ::testing::TestWithParam<SkewedCase> {};

TEST_P(SkewedIntLargestTest, LargestResults) {
  const SkewedCase& c = GetParam();
  RandomSource random;
  ForceNextNext31(random, kLargestAcceptedDraw);
  EXPECT_EQ(SkewedInt(random, c.p, c.n), c.largest);
}

INSTANTIATE_TEST_SUITE_P(Laws, SkewedIntLargestTest,
                         ::testing::Values(SkewedCase{1, 100.0f, 101}, SkewedCase{1, 700.0f, 701},
                                           SkewedCase{1, 50000.0f, 49996},
                                           SkewedCase{1, 100000.0f, 100071},
                                           SkewedCase{2, 700.0f, 700}, SkewedCase{2, 4096.0f, 4788},
                                           SkewedCase{2, 100000.0f, 4788}),
                         SkewedName);

struct SmallWorld {
  const char* what;
  float n;
};
void PrintTo(const SmallWorld& c, std::ostream* os) { *os << "n " << c.n; }

class SkewedIntSmallWorldTest : public ::testing::TestWithParam<SmallWorld> {};

TEST_P(SkewedIntSmallWorldTest, SmallWorlds) {
  const float n = GetParam().n;
  RandomSource random(4);
  RandomSource reference(4);
  EXPECT_EQ(SkewedInt(random, 1, n), 1) << n;
  UniformReal(reference, 0.0f, 1.0f);  // one uniform is still drawn
  EXPECT_EQ(random.StateLow, reference.StateLow);
  EXPECT_EQ(random.StateHigh, reference.StateHigh);
}

INSTANTIATE_TEST_SUITE_P(Worlds, SkewedIntSmallWorldTest,
                         ::testing::Values(SmallWorld{"Zero", 0.0f}, SmallWorld{"Negative", -5.0f},
                                           SmallWorld{"BelowOne", 0.99f}, SmallWorld{"One", 1.0f}),
                         [](const ::testing::TestParamInfo<SmallWorld>& info) {
                           return std::string(info.param.what);
                         });

class SkewedIntLiteralTest : public ::testing::TestWithParam<SkewedCase> {};

TEST_P(SkewedIntLiteralTest, LawMatchesTheLiteralSearch) {
  const int32_t p = GetParam().p;
  const float n = GetParam().n;
  const SkewedLaw law(p, n);
  RandomSource fast(static_cast<uint32_t>(p * 1000 + static_cast<int>(n)));
  RandomSource literal = fast;
  for (int draw = 0; draw < 400; ++draw) {
    ASSERT_EQ(law.Draw(fast), LiteralSkewedInt(literal, p, n)) << "draw " << draw;
  }
  // Near the top of the law, where the single total and the double sums part.
  for (int64_t r = kLargestAcceptedDraw - 20000; r <= kLargestAcceptedDraw; r += 997) {
    ForceNextNext31(fast, static_cast<int32_t>(r));
    ForceNextNext31(literal, static_cast<int32_t>(r));
    ASSERT_EQ(law.Draw(fast), LiteralSkewedInt(literal, p, n));
  }
}

INSTANTIATE_TEST_SUITE_P(Laws, SkewedIntLiteralTest,
                         ::testing::ValuesIn(SkewedLaws({1, 2}, {1.0f, 2.0f, 3.0f, 100.0f, 700.0f,
                                                                 4096.0f, 5000.0f, 100000.0f})),
                         SkewedName);

class SkewedIntRankTest : public ::testing::TestWithParam<SkewedCase> {};

// The search finds, for every target, the smallest r whose literal running sum reaches it: at
// each sum, just below it and just above it, across the whole law (where the guide's buckets
// meet sums in every way), and beyond the last sum.
TEST_P(SkewedIntRankTest, RankAtEverySum) {
  const int32_t p = GetParam().p;
  const SkewedLaw law(p, GetParam().n);
  double below = 0.0;
  double acc = 1.0;
  for (int32_t r = 1; below < law.total(); ++r) {
    if (r > 1) acc = static_cast<double>(acc + Extended(1) / PowInt(r, p));
    ASSERT_EQ(law.Rank(acc), r);
    ASSERT_EQ(law.Rank(std::nextafter(acc, 0.0)), std::nextafter(acc, 0.0) > below ? r : r - 1);
    if (acc < law.total()) {
      ASSERT_EQ(law.Rank(std::nextafter(acc, 2.0 * acc)), r + 1);
    }
    below = acc;
  }
  // Past the last sum the search stops at the last r.
  const int32_t last = law.Rank(below);
  EXPECT_EQ(law.Rank(2.0 * below), last);
  EXPECT_EQ(law.Rank(std::numeric_limits<double>::infinity()), last);
}

INSTANTIATE_TEST_SUITE_P(Laws, SkewedIntRankTest,
                         ::testing::ValuesIn(SkewedLaws({1, 2},
                                                        {100.0f, 700.0f, 4096.0f, 100000.0f})),
                         SkewedName);

TEST(DrawCoordinateTest, UniformSequenceAndKindsWithoutDraws) {
  RandomSource random(1);
  EXPECT_EQ(DrawCoordinate(random, kUniform, 700, 0.0f, 0.0f), 250);
  EXPECT_EQ(DrawCoordinate(random, kUniform, 700, 0.0f, 0.0f), 105);
  EXPECT_EQ(DrawCoordinate(random, kUniform, 700, 0.0f, 0.0f), 687);

  const RandomSource before = random;
  EXPECT_EQ(DrawCoordinate(random, kUniform, 0, 0.0f, 0.0f), 1);
  EXPECT_EQ(DrawCoordinate(random, 3, 700, 0.0f, 0.0f), 0);
  EXPECT_EQ(DrawCoordinate(random, -1, 700, 0.0f, 0.0f), 0);
  EXPECT_EQ(random.StateLow, before.StateLow);
  EXPECT_EQ(random.StateHigh, before.StateHigh);
}

constexpr int32_t kUniformDivisors[] = {
    1,          2,          3,     7,     10,     20,          50,
    700,        4096,       65535, 99999, 100000, 1 << 30,     (1 << 30) + 1,
    2147483646, 2147483647, -1,    -3,    -700,   -2147483647, INT32_MIN};

// The parameter is the divisor's place in kUniformDivisors: each divisor takes its random draws
// from one sequence, 2000 after those of the divisor before it.
class UniformLawDivisorTest : public ::testing::TestWithParam<size_t> {};

// The uniform law computes Below's remainder without a division: the same value for every
// divisor, including the extremes and the negative ones, at the draws where a remainder turns
// (0, the divisor's multiples and their neighbours, the largest draw) and at random draws.
TEST_P(UniformLawDivisorTest, GivesBelowPlusOneForEveryDivisorAndDraw) {
  const int32_t n = kUniformDivisors[GetParam()];
  RandomSource draws(12345);
  for (size_t skipped = 0; skipped < 2000 * GetParam(); ++skipped) draws.Next31();
  const UniformLaw law(n);
  const int64_t d = n < 0 ? -static_cast<int64_t>(n) : n;
  std::vector<int64_t> chosen = {0, 1, 2147483647, 2147483646};
  for (const int64_t k : {int64_t{1}, int64_t{2}, int64_t{1000}, 2147483647 / d}) {
    for (const int64_t delta : {-1, 0, 1}) chosen.push_back(k * d + delta);
  }
  for (int i = 0; i < 2000; ++i) chosen.push_back(draws.Next31());
  for (const int64_t r : chosen) {
    if (r < 0 || r > 2147483647) continue;
    RandomSource a;
    ForceNextNext31(a, static_cast<int32_t>(r));
    RandomSource b = a;
    ASSERT_EQ(law.Draw(a), WrapAdd(b.Below(n), 1)) << "draw " << r;
    ASSERT_EQ(a.StateLow, b.StateLow);
    ASSERT_EQ(a.StateHigh, b.StateHigh);
  }
}

INSTANTIATE_TEST_SUITE_P(Divisors, UniformLawDivisorTest,
                         ::testing::Range(size_t{0}, std::size(kUniformDivisors)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           const int64_t n = kUniformDivisors[info.param];
                           std::string name = n < 0 ? "DivisorMinus" : "Divisor";
                           return name + std::to_string(n < 0 ? -n : n);
                         });

TEST(UniformLawTest, ZeroGivesOneWithoutADraw) {
  RandomSource random(3);
  const RandomSource before = random;
  EXPECT_EQ(UniformLaw(0).Draw(random), 1);
  EXPECT_EQ(random.StateLow, before.StateLow);
}

struct GaussTail {
  const char* what;
  float mean;
  float sigma;
  int32_t expected;
};
void PrintTo(const GaussTail& c, std::ostream* os) {
  *os << "mean " << c.mean << " sigma " << c.sigma;
}

// Far below the world: every value is 1. Far above: every value is n. Between 2^31 and 2^63,
// the truncation wraps first: 3e9 wraps to a negative number and so gives 1.
const GaussTail kGaussTails[] = {
    {"FarBelow", -1000.0f, 10.0f, 1},
    {"BelowTwo", 1.99f, 0.0f, 1},
    {"Two", 2.0f, 0.0f, 2},
    {"FarAbove", 5000.0f, 10.0f, 700},
    {"LargestBelow2To31", 2147483520.0f, 0.0f, 700},
    {"WrapsPast2To31", 3.0e9f, 0.0f, 1},
};

class DrawCoordinateGaussTailTest : public ::testing::TestWithParam<GaussTail> {};

TEST_P(DrawCoordinateGaussTailTest, GaussTailsCollectAtBothEnds) {
  const GaussTail& c = GetParam();
  RandomSource random(2);
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(DrawCoordinate(random, kGauss, 700, c.mean, c.sigma), c.expected) << c.mean;
  }
}

INSTANTIATE_TEST_SUITE_P(Means, DrawCoordinateGaussTailTest, ::testing::ValuesIn(kGaussTails),
                         [](const ::testing::TestParamInfo<GaussTail>& info) {
                           return std::string(info.param.what);
                         });

TEST(DrawCoordinateTest, SkewedIsNotClamped) {
  RandomSource random;
  ForceNextNext31(random, kLargestAcceptedDraw);
  EXPECT_EQ(DrawCoordinate(random, kSkewed, 700, 1.0f, 0.0f), 701);
}

}  // namespace
}  // namespace pelmora
