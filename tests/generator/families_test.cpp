/*
 * Checks the point families and parcel boxes of laws/families.h, and the checking, parsing and
 * writing of their settings. Each test seeds a RandomSource, gives it to a PointFamily or
 * ParcelBoxes constructor, then passes the same source to every Draw or Next call until enough
 * points or boxes have been gathered. Exact expectations therefore depend on the order of draws:
 * construction first, then one call after another. Point tests pin exact first corners and check
 * statistical laws and geometric exclusions. Parcel tests check tiling, fit limits and how many
 * parts stay pending; setting tests check range errors and decimal round trips.
 */
#include "laws/families.h"
#include "settings/setting_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace pelmora {
namespace {

using Corner = std::array<int32_t, 3>;

// World of 1000 units on every axis, shared by the point tests; the expected corners lie in
// 1..1000.
constexpr int32_t kWorld1000[3] = {1000, 1000, 1000};

// The first count accepted low corners of a point family after Seed(seed); refusals skipped.
std::vector<Corner> FirstCorners(int32_t kind, const FamilySettings& settings, int32_t dimension,
                                 const int32_t world[3], int count, uint32_t seed = 1) {
  // The family takes the same source it later draws from, so any draws made while it is built come
  // first in the sequence that Draw continues.
  RandomSource random(seed);
  PointFamily family(kind, settings, dimension, random);
  std::vector<Corner> corners;
  // Refused draws do not count and there is no limit on attempts: the loop ends only once count
  // draws have been accepted.
  while (static_cast<int>(corners.size()) < count) {
    // Reset before each attempt, so an axis the dimension does not use stays 0 in the result, as
    // in the {x, y, 0} rows below.
    Corner low = {0, 0, 0};
    if (family.Draw(random, world, low.data())) corners.push_back(low);
  }
  return corners;
}

// One case: a family kind, a dimension and the exact corners its first draws must give.
struct FirstCornersRow {
  const char* what;
  int32_t kind;
  int32_t dimension;
  std::vector<Corner> expected;
};

// Lets gtest print a failing row by its name rather than as raw bytes.
void PrintTo(const FirstCornersRow& row, std::ostream* os) { *os << row.what; }

// Families that use one draw per coordinate show the shared sequence: Bit2D's 47, 259 | 501, 32 |
// 16, 1 are Bit3D's 47, 259, 501 | 32, 16, 1 regrouped. Diagonal3D and Sierpinski3D repeat the 2D
// values while the draws line up.
std::vector<FirstCornersRow> FirstCornersRows() {
  return {
      // t = 1410184549 / 2^31 -> 657, then c = 0.31 < 0.5: on the diagonal.
      {"Diagonal2D",
       kDiagonal,
       2,
       {{657, 657, 0}, {893, 893, 0}, {78, 78, 0}, {975, 975, 0}, {788, 785, 0}}},
      {"Diagonal3D",
       kDiagonal,
       3,
       {{657, 657, 657}, {893, 893, 893}, {78, 78, 78}, {975, 975, 975}, {788, 785, 788}}},
      {"Bit2D", kBit, 2, {{47, 259, 0}, {501, 32, 0}, {16, 1, 0}, {40, 63, 0}, {1, 251, 0}}},
      {"Bit3D", kBit, 3, {{47, 259, 501}, {32, 16, 1}, {40, 63, 1}}},
      // The corners in order, then midpoints: (1/2 + 1, sqrt(3)/2 + 0) / 2 ...
      {"Sierpinski2D",
       kSierpinski,
       2,
       {{1, 1, 0}, {1000, 1, 0}, {501, 867, 0}, {751, 434, 0}, {376, 217, 0}}},
      {"Sierpinski3D",
       kSierpinski,
       3,
       {{1, 1, 1}, {1000, 1, 1}, {501, 867, 1}, {501, 289, 817}, {751, 145, 409}}},
      {"Clustered2D",
       kClustered,
       2,
       {{892, 275, 0}, {408, 961, 0}, {368, 83, 0}, {866, 271, 0}, {793, 698, 0}}},
      {"Clustered3D", kClustered, 3, {{976, 460, 789}, {674, 300, 906}, {651, 492, 72}}},
  };
}

class FamiliesFirstCornersTest : public ::testing::TestWithParam<FirstCornersRow> {};

// Exact low corners after Seed(1), default settings, world 1000 on every axis. The values were
// checked against an independent reading of the laws (double arithmetic in Python).
TEST_P(FamiliesFirstCornersTest, FirstCornersAfterSeedOne) {
  // Compares the whole vector, so order matters as well as values.
  const FirstCornersRow& row = GetParam();
  // Asks for exactly as many accepted corners as the row expects.
  EXPECT_EQ(FirstCorners(row.kind, FamilySettings(), row.dimension, kWorld1000,
                         static_cast<int>(row.expected.size())),
            row.expected);
}

// Names each instance after row.what so a failure shows which family and dimension broke.
INSTANTIATE_TEST_SUITE_P(Families, FamiliesFirstCornersTest,
                         ::testing::ValuesIn(FirstCornersRows()),
                         [](const ::testing::TestParamInfo<FirstCornersRow>& info) {
                           return std::string(info.param.what);
                         });

TEST(FamiliesTest, UnitToWorldMapsTheHalfOpenUnitIntervalOntoOneToSize) {
  // The expected values fit floor(u × size) + 1 held to at most size: u = 0.5 gives 350 + 1 = 351,
  // and u = 0 gives 1.
  EXPECT_EQ(UnitToWorld(0.0, 700), 1);
  EXPECT_EQ(UnitToWorld(0.5, 700), 351);
  // The largest double below 1 still lands on the last unit (699.99... floors to 699, plus 1), not
  // past it.
  EXPECT_EQ(UnitToWorld(std::nextafter(1.0, 0.0), 700), 700);
  EXPECT_EQ(UnitToWorld(std::nextafter(1.0, 0.0), 99999), 99999);
  // 1 - 2^-31 times 100000 is 99999.99995, which floors to 99999 and becomes 100000.
  EXPECT_EQ(UnitToWorld(1.0 - 0x1p-31, 100000), 100000);
  EXPECT_EQ(UnitToWorld(1.0, 700), 700);  // only the Sierpinski simplex reaches u = 1
  // In a world of one unit every u maps to 1.
  EXPECT_EQ(UnitToWorld(0.3, 1), 1);
}

// One diagonal fraction F, named for the instance.
struct DiagonalFraction {
  const char* what;
  double fraction;
};

void PrintTo(const DiagonalFraction& c, std::ostream* os) { *os << "F = " << c.fraction; }

class FamiliesDiagonalTest : public ::testing::TestWithParam<DiagonalFraction> {};

// On-diagonal points per attempt follow Binomial(n, F) (c < F for one unit draw c), and the
// others spread across the diagonal with deviation B / 5: d = (x - y) / sqrt(2) in 2D.
TEST_P(FamiliesDiagonalTest, DiagonalShareIsBinomialAndTheRestSpreadByWidth) {
  // F is the probability that an attempt lands exactly on the diagonal.
  const double fraction = GetParam().fraction;
  FamilySettings settings;
  settings.diagonalFraction = fraction;
  // Width 0.2 gives the expected deviation 0.04 off the diagonal (B / 5).
  settings.diagonalWidth = 0.2;
  RandomSource random(7);
  PointFamily family(kDiagonal, settings, 2, random);
  // The binomial mean below is counted over attempts rather than accepted points, so refused draws
  // must all be off-diagonal draws for it to hold.
  const int attempts = 100000;
  int onDiagonal = 0;
  double sumSquares = 0.0;
  int off = 0;
  for (int i = 0; i < attempts; ++i) {
    int32_t low[3];
    if (!family.Draw(random, kWorld1000, low)) continue;
    // unitPoint is the point in the unit cube before it is mapped to world units; exact equality
    // of its two coordinates marks a diagonal point.
    const auto& p = family.unitPoint();
    if (p[0] == p[1]) {
      ++onDiagonal;
    } else {
      // Projects onto (1, -1) / sqrt(2): the signed distance from the line x = y, e.g. (0.6, 0.5)
      // gives 0.0707.
      const double d = (p[0] - p[1]) / std::sqrt(2.0);
      sumSquares += d * d;
      ++off;
    }
  }
  // For F = 0.1: mean 10000, sd sqrt(9000) ≈ 94.9, so the count may stray about 474.
  const double mean = attempts * fraction;
  // Binomial standard deviation sqrt(n F (1 - F)); it is 0 at F = 0 or 1, where the check must
  // match exactly.
  const double sd = std::sqrt(attempts * fraction * (1.0 - fraction));
  EXPECT_NEAR(onDiagonal, mean, 5.0 * sd);
  // Deviation B / 5 = 0.04; points refused near the corners trim the tails a little.
  EXPECT_NEAR(std::sqrt(sumSquares / off), 0.04, 0.04 * 0.03);
}

INSTANTIATE_TEST_SUITE_P(Fractions, FamiliesDiagonalTest,
                         ::testing::Values(DiagonalFraction{"Half", 0.5},
                                           DiagonalFraction{"OneTenth", 0.1},
                                           DiagonalFraction{"NineTenths", 0.9}),
                         [](const ::testing::TestParamInfo<DiagonalFraction>& info) {
                           return std::string(info.param.what);
                         });

// One bit setting: the probability P that a bit is 1 and the number of binary digits D.
struct BitSettings {
  const char* what;
  double probability;
  int digits;
};

void PrintTo(const BitSettings& c, std::ostream* os) {
  *os << "P = " << c.probability << ", D = " << c.digits;
}

class FamiliesBitTest : public ::testing::TestWithParam<BitSettings> {};

// Every coordinate lies on the lattice of 2^D values, and each bit is 1 with probability P.
TEST_P(FamiliesBitTest, BitCoordinatesLieOnTheLatticeWithBitFrequencyP) {
  const double probability = GetParam().probability;
  const int digits = GetParam().digits;
  FamilySettings settings;
  settings.bitProbability = probability;
  settings.bitDigits = digits;
  RandomSource random(3);
  PointFamily family(kBit, settings, 3, random);
  const int points = 20000;
  // ones[k] counts how often bit k + 1, counting from the most significant of the D digits, was 1.
  std::vector<int> ones(static_cast<size_t>(digits), 0);
  for (int i = 0; i < points; ++i) {
    int32_t low[3];
    // The bit family never refuses a point here, so every draw must be accepted.
    ASSERT_TRUE(family.Draw(random, kWorld1000, low));
    for (int axis = 0; axis < 3; ++axis) {
      // Scaling by 2^D turns lattice point k / 2^D into the integer k; if it is not whole, the
      // point is off the lattice.
      const double scaled = std::ldexp(family.unitPoint()[axis], digits);
      ASSERT_EQ(scaled, std::floor(scaled));
      // With D at most 30 in these rows, the index fits in uint32_t.
      const auto value = static_cast<uint32_t>(scaled);
      // Bit i from the top is value >> (D - i): for D = 4 and value 11 (1011) the counts get 1, 0,
      // 1, 1.
      for (int i = 1; i <= digits; ++i) ones[i - 1] += (value >> (digits - i)) & 1u;
    }
  }
  // Three axes per point, each an independent sample of every bit.
  const double n = 3.0 * points;
  for (int i = 0; i < digits; ++i) {
    // Binomial check per bit: P = 0.05 over 60000 gives mean 3000, sd ≈ 53.4, allowance ≈ 267.
    EXPECT_NEAR(ones[i], n * probability, 5.0 * std::sqrt(n * probability * (1 - probability)))
        << "bit " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, FamiliesBitTest,
                         ::testing::Values(BitSettings{"P20PercentD10", 0.2, 10},
                                           BitSettings{"P50PercentD4", 0.5, 4},
                                           BitSettings{"P5PercentD30", 0.05, 30}),
                         [](const ::testing::TestParamInfo<BitSettings>& info) {
                           return std::string(info.param.what);
                         });

// In a world of 2^D units the world coordinate minus 1 is the lattice index itself.
TEST(FamiliesTest, BitCornersLieInAWorldOfTwoToTheDigitsUnits) {
  // 1024 world units take the 1024 lattice values 1..1024; only the first axis is checked against
  // that range.
  const int32_t world[3] = {1024, 1024, 1024};
  for (const Corner& low : FirstCorners(kBit, FamilySettings(), 2, world, 50)) {
    EXPECT_GE(low[0], 1);
    EXPECT_LE(low[0], 1024);
  }
}

// Barycentric coordinates of p in the simplex of the given corners (2D triangle, 3D tetrahedron).
std::array<double, 4> Barycentric(const std::array<double, 3>& p, int32_t dimension) {
  // Height of the equilateral triangle with corners (0, 0), (1, 0) and apex (1/2, h).
  const double h = std::sqrt(3.0) / 2.0;
  if (dimension == 2) {
    // Only the apex has a nonzero y, so its weight is y / h.
    const double l2 = p[1] / h;
    // x = l1 × 1 + l2 × 1/2, solved for l1.
    const double l1 = p[0] - l2 / 2.0;
    // The weights add to 1; the fourth is unused in 2D.
    return {1.0 - l1 - l2, l1, l2, 0.0};
  }
  // Height of a regular tetrahedron with unit edges; its apex is the only corner off the base
  // plane.
  const double apexHeight = std::sqrt(2.0 / 3.0);
  const double l3 = p[2] / apexHeight;
  // Take the apex's share out, then read the rest in the base triangle.
  const double x = p[0] - l3 * 0.5;
  // The apex stands over the base centroid (1/2, sqrt(3)/6), so its share is taken from x and y
  // before the base weights are read.
  const double y = p[1] - l3 * std::sqrt(3.0) / 6.0;
  const double l2 = y / h;
  const double l1 = x - l2 / 2.0;
  return {1.0 - l1 - l2 - l3, l1, l2, l3};
}

// The chaos game never enters the middle triangle (2D) or octahedron (3D), where every
// barycentric coordinate is below 1/2; allow one world unit for the rounding to the world.
// A uniform point of the simplex lies there with probability 1/4 (2D) or 1/2 (3D).
class FamiliesSierpinskiTest : public ::testing::TestWithParam<int32_t> {};

// Distance from a facet equals that facet's barycentric weight times the simplex height, which
// turns weights into lengths compared with one world unit.
TEST_P(FamiliesSierpinskiTest, SierpinskiPointsStayOutOfTheRemovedMiddle) {
  const int32_t dimension = GetParam();
  const int32_t size = 1000;
  const int32_t world[3] = {size, size, size};
  // The same height the Barycentric helper uses for the triangle and the tetrahedron.
  const double height = dimension == 2 ? std::sqrt(3.0) / 2.0 : std::sqrt(2.0 / 3.0);
  // One world unit in unit-cube lengths.
  const double unit = 1.0 / size;
  int inside = 0;
  int outsideSimplex = 0;
  // Seed 5, a sample large enough that a point in the middle region would very likely show up.
  const auto corners = FirstCorners(kSierpinski, FamilySettings(), dimension, world, 100000, 5);
  for (const Corner& c : corners) {
    std::array<double, 3> p = {0.0, 0.0, 0.0};
    // World coordinate k covers u in [(k-1)/size, k/size), so (k - 0.5)/size is the middle of its
    // cell; k = 1 gives 0.0005.
    for (int axis = 0; axis < dimension; ++axis) p[axis] = (c[axis] - 0.5) / size;
    const auto l = Barycentric(p, dimension);
    // Positive depth means every weight is below 1/2, i.e. the point is in the removed middle.
    double depth = 1e9;  // how far inside the middle, in unit-cube lengths
    // Negative least means some weight is below 0, i.e. the point is outside the simplex.
    double least = 1e9;
    for (int i = 0; i <= dimension; ++i) {
      // (0.5 - l_i) × height is the distance inside the face where weight i reaches 1/2; the
      // smallest over all faces is how deep the point is.
      depth = std::min(depth, (0.5 - l[i]) * height);
      least = std::min(least, l[i] * height);
    }
    // Only counts points more than one unit deep, leaving room for rounding to world units.
    if (depth > unit) ++inside;
    if (least < -unit) ++outsideSimplex;
  }
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(outsideSimplex, 0);
}

INSTANTIATE_TEST_SUITE_P(Dimensions, FamiliesSierpinskiTest, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return "In" + std::to_string(info.param) + "D";
                         });

// Each point lies near its centre: in 2D the distance to it has the Rayleigh law, mean
// S sqrt(pi / 2). With the centres far apart and away from the borders (checked), the nearest
// centre is the point's own. Uniform points lie far further from the nearest centre.
TEST(FamiliesTest, ClusteredPointsLieCloserToTheirCentresThanUniformPoints) {
  FamilySettings settings;
  // Five narrow clusters (sigma 0.005) keep clusters apart and points near their own centre.
  settings.clusters = 5;
  settings.clusterSigma = 0.005;
  const uint32_t seed = 4;
  RandomSource random(seed);
  // The centres are the first draws after the seed: one Next31 / 2^31 per coordinate.
  RandomSource copy(seed);
  // Two coordinates per centre, x drawn before y.
  std::vector<std::array<double, 2>> centres(5);
  for (auto& centre : centres) {
    for (double& v : centre) v = copy.Next31() * 0x1p-31;
  }
  for (size_t i = 0; i < centres.size(); ++i) {
    // Centres away from the border lose few points to refusal, so the distance law is barely
    // trimmed.
    for (const double v : centres[i]) ASSERT_TRUE(v > 0.05 && v < 0.95) << "precondition";
    for (size_t j = 0; j < i; ++j) {
      // Centres more than 0.1 (20 sigma) apart make the nearest centre the point's own one.
      ASSERT_GT(std::hypot(centres[i][0] - centres[j][0], centres[i][1] - centres[j][1]), 0.1)
          << "precondition";
    }
  }
  // Starts at 2, above the unit square's diagonal sqrt(2), so any centre replaces it.
  const auto nearest = [&](double x, double y) {
    double best = 2.0;
    for (const auto& c : centres) best = std::min(best, std::hypot(x - c[0], y - c[1]));
    return best;
  };
  PointFamily family(kClustered, settings, 2, random);
  const int points = 20000;
  double sum = 0.0;
  double uniformSum = 0.0;
  // A separate source, so the uniform points do not shift the family's draws.
  RandomSource uniform(99);
  // i advances only on accepted points, so both sums have exactly 20000 terms.
  for (int i = 0; i < points;) {
    int32_t low[3];
    if (!family.Draw(random, kWorld1000, low)) continue;
    sum += nearest(family.unitPoint()[0], family.unitPoint()[1]);
    uniformSum += nearest(uniform.Next31() * 0x1p-31, uniform.Next31() * 0x1p-31);
    ++i;
  }
  // Rayleigh mean σ sqrt(π/2) ≈ 0.005 × 1.2533 ≈ 0.00627.
  const double rayleighMean = 0.005 * std::sqrt(std::acos(-1.0) / 2.0);
  // Rayleigh sd σ sqrt((4 - π)/2) ≈ 0.00328; divided by sqrt(20000) and times 5, the allowance is
  // ≈ 0.000116.
  const double rayleighSd = 0.005 * std::sqrt((4.0 - std::acos(-1.0)) / 2.0);
  EXPECT_NEAR(sum / points, rayleighMean, 5.0 * rayleighSd / std::sqrt(points));
  // Uniform points must average more than 20 × 0.00627 ≈ 0.125 from the nearest centre.
  EXPECT_GT(uniformSum / points, 20.0 * rayleighMean);
}

class FamiliesRefusalTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(FamiliesRefusalTest, ClusteredAndDiagonalRefuseOnlyPointsOutsideTheUnitCube) {
  const int32_t kind = GetParam();
  FamilySettings settings;
  // Applies to the clustered family only; the two diagonal settings below apply to the diagonal
  // family only.
  settings.clusterSigma = 0.5;  // most points fall outside
  // With no on-diagonal share and width 5 (deviation 1 by the B / 5 rule), most diagonal points
  // fall outside the cube.
  settings.diagonalFraction = 0.0;
  settings.diagonalWidth = 5.0;
  RandomSource random(2);
  PointFamily family(kind, settings, 3, random);
  int refused = 0;
  for (int i = 0; i < 2000; ++i) {
    // The sentinel −7 shows whether a refused draw wrote to the corner.
    int32_t low[3] = {-7, -7, -7};
    if (family.Draw(random, kWorld1000, low)) {
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_GE(family.unitPoint()[axis], 0.0);
        EXPECT_LT(family.unitPoint()[axis], 1.0);
        // An accepted corner is exactly UnitToWorld of the unit point on each axis.
        EXPECT_EQ(low[axis], UnitToWorld(family.unitPoint()[axis], 1000));
      }
    } else {
      ++refused;
      EXPECT_EQ(low[0], -7);  // untouched
    }
  }
  // More than a quarter refused, so the refusal branch is surely exercised.
  EXPECT_GT(refused, 500);
}

INSTANTIATE_TEST_SUITE_P(Families, FamiliesRefusalTest, ::testing::Values(kClustered, kDiagonal),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return std::string(info.param == kClustered ? "Clustered" : "Diagonal");
                         });

// Box with half-open extent: a box from 1 to 2 on an axis is one unit.
struct Box {
  Corner low;
  Corner high;
};

// Drains a ParcelBoxes until Next returns false, so its length is how many boxes the parcel gave.
std::vector<Box> ParcelRun(const FamilySettings& settings, int32_t dimension,
                           const int32_t world[3], int64_t count, bool zeroSize,
                           uint32_t seed = 1) {
  RandomSource random(seed);
  ParcelBoxes parcel(settings, dimension, world, count, zeroSize);
  std::vector<Box> boxes;
  // Reused for each box; axes the dimension does not use stay 0, as in the 1D row {913, 0, 0}.
  Box box{{0, 0, 0}, {0, 0, 0}};
  while (parcel.Next(random, box.low.data(), box.high.data())) boxes.push_back(box);
  return boxes;
}

// Product of high − low over the used axes; int64_t holds products of sides up to 10^5.
int64_t Volume(const Box& b, int32_t dimension) {
  int64_t v = 1;
  for (int axis = 0; axis < dimension; ++axis) v *= b.high[axis] - b.low[axis];
  return v;
}

// Half-open extents: boxes that only touch (a.high == b.low) do not overlap.
bool Overlap(const Box& a, const Box& b, int32_t dimension) {
  for (int axis = 0; axis < dimension; ++axis) {
    if (a.high[axis] <= b.low[axis] || b.high[axis] <= a.low[axis]) return false;
  }
  return true;
}

TEST(FamiliesTest, ParcelFirstBoxesAfterSeedOne) {
  // Unequal sides, so each axis checks its own limits.
  const int32_t world[3] = {1000, 800, 50};
  // The first box starts at (1, 1). Gaps between neighbours, such as 491 to 493 on y in the last
  // two, are consistent with the default dither shrinking each box inside its tile.
  const std::vector<std::pair<Corner, Corner>> expected2D = {{{1, 1, 0}, {414, 307, 0}},
                                                             {{437, 1, 0}, {592, 251, 0}},
                                                             {{1, 311, 0}, {542, 724, 0}},
                                                             {{594, 1, 0}, {951, 491, 0}},
                                                             {{594, 493, 0}, {953, 781, 0}}};
  const auto boxes = ParcelRun(FamilySettings(), 2, world, 5, false);
  ASSERT_EQ(boxes.size(), 5u);
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].low, expected2D[i].first) << i;
    EXPECT_EQ(boxes[i].high, expected2D[i].second) << i;
  }
  const auto boxes3D = ParcelRun(FamilySettings(), 3, world, 5, false);
  // The 3D run shares the 2D run's low x of 437 for box 1, but its other values differ.
  EXPECT_EQ(boxes3D[1].low, (Corner{437, 1, 1}));
  EXPECT_EQ(boxes3D[1].high, (Corner{564, 284, 43}));
  const auto boxes1D = ParcelRun(FamilySettings(), 1, world, 5, false);
  // In 1D only the first axis is written.
  EXPECT_EQ(boxes1D[4].low, (Corner{913, 0, 0}));
  EXPECT_EQ(boxes1D[4].high, (Corner{987, 0, 0}));
}

// One world for the tiling test: its dimension, sides, box count and split setting.
struct ParcelWorld {
  const char* what;
  int32_t dimension;
  int32_t world[3];
  int64_t count;
  double split;
};

void PrintTo(const ParcelWorld& row, std::ostream* os) {
  *os << row.dimension << "D " << row.world[0] << "," << row.world[1] << "," << row.world[2]
      << ", " << row.count << " boxes, split " << row.split;
}

// A side of n covers n − 1 units: 1001 gives 1000 units, so 1000 boxes must each be one unit.
const ParcelWorld kParcelWorlds[] = {
    {"UnitBoxes1D", 1, {1001, 1, 1}, 1000, 0.2},  // every box exactly one unit
    {"Ordinary1D", 1, {5000, 1, 1}, 777, 0.45},
    {"Ordinary2D", 2, {300, 200, 1}, 1500, 0.2},
    {"UnitSquares2D", 2, {17, 17, 1}, 256, 0.1},  // 16 x 16 units, 256 boxes: each one unit
    {"ThinStrip2D", 2, {1000, 3, 1}, 1000, 0.3},
    {"Ordinary3D", 3, {60, 50, 40}, 2000, 0.25},
    {"UnitCubes3D", 3, {9, 9, 9}, 512, 0.2},  // 8^3 units, 512 unit cubes
};

class FamiliesParcelTileTest : public ::testing::TestWithParam<ParcelWorld> {};

// Without dither the boxes tile the world: pairwise disjoint, and their volumes add up to the
// world's. With dither each box shrinks inside its tile, low corner kept.
TEST_P(FamiliesParcelTileTest, ParcelBoxesTileTheWorldAndDitherShrinksThemInside) {
  const ParcelWorld& row = GetParam();
  // Precondition: a count that does not fit would not tile the world.
  ASSERT_TRUE(ParcelBoxes::Fits(row.dimension, row.world, row.count, false));
  FamilySettings settings;
  settings.parcelSplit = row.split;
  // No dither, so the boxes must fill their tiles exactly.
  settings.parcelDither = 0.0;
  const auto tiles = ParcelRun(settings, row.dimension, row.world, row.count, false);
  ASSERT_EQ(static_cast<int64_t>(tiles.size()), row.count);
  int64_t volume = 0;
  for (size_t i = 0; i < tiles.size(); ++i) {
    volume += Volume(tiles[i], row.dimension);
    for (int axis = 0; axis < row.dimension; ++axis) {
      ASSERT_GE(tiles[i].low[axis], 1);
      ASSERT_GT(tiles[i].high[axis], tiles[i].low[axis]);
      ASSERT_LE(tiles[i].high[axis], row.world[axis]);
    }
    // Every pair is checked: up to about two million checks for 2000 boxes.
    for (size_t j = 0; j < i; ++j) ASSERT_FALSE(Overlap(tiles[i], tiles[j], row.dimension));
  }
  int64_t worldVolume = 1;
  // Units per axis are side − 1: Ordinary3D gives 59 × 49 × 39 = 112749.
  for (int axis = 0; axis < row.dimension; ++axis) worldVolume *= row.world[axis] - 1;
  EXPECT_EQ(volume, worldVolume);

  // With dither the boxes shrink inside their tiles (which differ from the ones above: the
  // dither draws come between the cuts), still disjoint and at least one unit.
  settings.parcelDither = 1.0;
  // Same seed, but the dither draws fall between the cuts, so these tiles differ from the ones
  // above.
  const auto dithered = ParcelRun(settings, row.dimension, row.world, row.count, false);
  ASSERT_EQ(dithered.size(), tiles.size());
  int64_t ditheredVolume = 0;
  for (size_t i = 0; i < dithered.size(); ++i) {
    ditheredVolume += Volume(dithered[i], row.dimension);
    for (int axis = 0; axis < row.dimension; ++axis) {
      ASSERT_GT(dithered[i].high[axis], dithered[i].low[axis]);
    }
    for (size_t j = 0; j < i; ++j) ASSERT_FALSE(Overlap(dithered[i], dithered[j], row.dimension));
  }
  // Volume equal to count means every tile is one unit, which no dither can shrink.
  if (volume > row.count) {
    EXPECT_LT(ditheredVolume, worldVolume);
  } else {
    EXPECT_EQ(ditheredVolume, worldVolume);  // unit boxes cannot shrink
  }
}

INSTANTIATE_TEST_SUITE_P(Worlds, FamiliesParcelTileTest, ::testing::ValuesIn(kParcelWorlds),
                         [](const ::testing::TestParamInfo<ParcelWorld>& info) {
                           return std::string(info.param.what);
                         });

// Zero-size boxes allowed: any world holds any count; parts may be 0 units thick, and the
// boxes still never overlap and cover the world.
TEST(FamiliesTest, ParcelWithZeroSizeBoxesFitsAnyWorld) {
  // Sides 3 and 2 span 2 × 1 units in 2D.
  const int32_t world[3] = {3, 2, 1};
  ASSERT_TRUE(ParcelBoxes::Fits(2, world, 1000, true));
  FamilySettings settings;
  settings.parcelDither = 0.0;
  const auto boxes = ParcelRun(settings, 2, world, 1000, true);
  ASSERT_EQ(boxes.size(), 1000u);
  int64_t area = 0;
  for (const Box& b : boxes) {
    // With zero-size boxes allowed, high may equal low.
    EXPECT_GE(b.high[0], b.low[0]);
    EXPECT_GE(b.high[1], b.low[1]);
    area += Volume(b, 2);
  }
  // Empty boxes add nothing, yet the 1000 boxes still cover all 2 units.
  EXPECT_EQ(area, 2 * 1);
}

struct ParcelFit {
  const char* what;
  int32_t dimension;
  int32_t world[3];
  int64_t count;
  bool fits;
};

void PrintTo(const ParcelFit& row, std::ostream* os) {
  *os << row.dimension << "D " << row.world[0] << "," << row.world[1] << "," << row.world[2]
      << " count " << row.count;
}

// Count is rounded up to a power of two and sides down: Square65In9x9 gives 9 units → 8, 8 × 8 =
// 64 < 128; LargestWorld gives 65536^3 = 2^48 ≥ 2^31.
const ParcelFit kParcelFits[] = {
    {"Line100BoxesIn100Units", 1, {101, 1, 1}, 100, true},
    {"Line101BoxesIn100Units", 1, {101, 1, 1}, 101, false},
    {"LineOfNoUnits", 1, {1, 1, 1}, 1, false},
    {"Square64In8x8", 2, {9, 9, 1}, 64, true},
    {"Square65In8x8", 2, {9, 9, 1}, 65, false},
    {"Square65In9x9RoundedTo8x8", 2, {10, 10, 1}, 65, false},
    {"OneBoxInOneUnit", 2, {2, 2, 1}, 1, true},
    {"Rectangle4In1x4", 2, {2, 5, 1}, 4, true},
    {"Rectangle5In1x4", 2, {2, 5, 1}, 5, false},
    {"LargestWorldMostBoxes", 3, {100000, 100000, 100000}, 2147483647, true},
    {"Cuboid4In2x2x1", 3, {3, 3, 2}, 4, true},
    {"Cuboid5In2x2x1", 3, {3, 3, 2}, 5, false},
    {"Cube8In2x2x2", 3, {3, 3, 3}, 8, true},
};

class FamiliesParcelFitTest : public ::testing::TestWithParam<ParcelFit> {};

// The world is big enough exactly as documented: 1D one unit per box; 2D and 3D the product
// of the sides rounded down to powers of two against the count rounded up to one.
TEST_P(FamiliesParcelFitTest, ParcelRefusesAWorldTooSmall) {
  const ParcelFit& row = GetParam();
  // Only the fit rule is checked; no boxes are drawn.
  EXPECT_EQ(ParcelBoxes::Fits(row.dimension, row.world, row.count, false), row.fits);
}

INSTANTIATE_TEST_SUITE_P(Worlds, FamiliesParcelFitTest, ::testing::ValuesIn(kParcelFits),
                         [](const ::testing::TestParamInfo<ParcelFit>& info) {
                           return std::string(info.param.what);
                         });

// A world size below 1 on an axis the dimension uses (a window field may hold one) fits
// nothing, even with zero-size boxes; unused axes do not count.
TEST(FamiliesTest, ParcelFitsNothingInAWorldBelowOneUnit) {
  // The third axis of a 3D world is negative.
  const int32_t negative[3] = {427, 90641, -17};
  const int32_t empty[3] = {0, 5, 1};
  // A 1D world uses only the first axis, 4 → 3 units for 3 boxes, so the negative second side does
  // not count.
  const int32_t line[3] = {4, -5, 0};
  for (const bool zeroSizeAllowed : {false, true}) {
    EXPECT_FALSE(ParcelBoxes::Fits(3, negative, 7, zeroSizeAllowed));
    EXPECT_FALSE(ParcelBoxes::Fits(2, empty, 1, zeroSizeAllowed));
    EXPECT_TRUE(ParcelBoxes::Fits(1, line, 3, zeroSizeAllowed));
    // Asked for the parcel kind, the refusal returns the world-size message, whether or not
    // zero-size boxes are allowed.
    EXPECT_EQ(FamilyRefusal(kParcel, 3, negative, 7, zeroSizeAllowed),
              kParcelWorldMessage);
  }
}

TEST(FamiliesTest, ParcelTooSmallMessageGivesTheRoundedSides) {
  // Sides of 9 span 8 units, which the message states as 8 x 8.
  const int32_t small[3] = {9, 9, 1};
  EXPECT_EQ(ParcelBoxes::TooSmallMessage(2, small, 65),
            "The world is too small for 65 parcel boxes of at least one unit: it spans 8 x 8 "
            "units, and parcel needs the product of its sides, each rounded down to a power of "
            "two, to reach the box count rounded up to a power of two.");
}

// Worlds just big enough (the largest count that fits), of many shapes and seeds: the cuts
// always find room, and every box is at least one unit on every axis.
TEST(FamiliesTest, ParcelNeverRunsOutOfRoomInWorldsThatFit) {
  // A separate source for shapes and splits, so each parcel run has only its own seed.
  RandomSource shapes(11);
  for (int trial = 0; trial < 400; ++trial) {
    const int32_t dimension = 2 + trial % 2;
    int32_t world[3] = {1, 1, 1};
    for (int axis = 0; axis < dimension; ++axis) world[axis] = 2 + shapes.Below(40);
    int64_t count = 1;
    while (ParcelBoxes::Fits(dimension, world, count + 1, false)) ++count;
    FamilySettings settings;
    // The split stays well inside the range the settings accept, which refuses 0 and 0.5.
    settings.parcelSplit = 0.01 + 0.48 * shapes.Below(100) / 100.0;
    const auto boxes =
        ParcelRun(settings, dimension, world, count, false, static_cast<uint32_t>(trial + 1));
    ASSERT_EQ(static_cast<int64_t>(boxes.size()), count);
    for (const Box& b : boxes) {
      for (int axis = 0; axis < dimension; ++axis) {
        ASSERT_GT(b.high[axis], b.low[axis]) << "trial " << trial;
        ASSERT_LE(b.high[axis], world[axis]) << "trial " << trial;
      }
    }
  }
}

TEST(FamiliesTest, ParcelKeepsOnlyTheDepthOfItsTreeInMemory) {
  // 99999 units per side in 2D, room enough for a million one-unit boxes.
  const int32_t world[3] = {100000, 100000, 1};
  RandomSource random(1);
  FamilySettings settings;
  ParcelBoxes parcel(settings, 2, world, 1000000, false);
  int32_t low[3];
  int32_t high[3];
  int64_t count = 0;
  size_t deepest = 0;
  while (parcel.Next(random, low, high)) {
    ++count;
    // pendingParts is sampled after every box to find its largest value.
    deepest = std::max(deepest, parcel.pendingParts());
  }
  EXPECT_EQ(count, 1000000);
  // 2^20 = 1048576 is the first power of two at or above 10^6.
  EXPECT_LE(deepest, 21u);  // ceil(log2 10^6) = 20 levels, one pending part per level
}

// One out-of-range case: a change to apply to default settings and the setting name the error must
// give.
struct SettingOutOfRange {
  const char* what;
  void (*change)(FamilySettings&);
  const char* name;
};

void PrintTo(const SettingOutOfRange& row, std::ostream* os) { *os << row.name; }

// Each row moves one field just past one end of its range; SettingsAtTheEndsOfTheirRangesPass
// holds the accepted side.
const SettingOutOfRange kSettingsOutOfRange[] = {
    {"DiagonalFractionAboveOne", [](FamilySettings& s) { s.diagonalFraction = 1.01; },
     "diagonal-fraction"},
    {"DiagonalFractionNegative", [](FamilySettings& s) { s.diagonalFraction = -0.0001; },
     "diagonal-fraction"},
    {"DiagonalWidthZero", [](FamilySettings& s) { s.diagonalWidth = 0.0; }, "diagonal-width"},
    {"DiagonalWidthInfinite", [](FamilySettings& s) { s.diagonalWidth = INFINITY; },
     "diagonal-width"},
    {"BitProbabilityTwo", [](FamilySettings& s) { s.bitProbability = 2.0; }, "bit-probability"},
    {"BitDigitsZero", [](FamilySettings& s) { s.bitDigits = 0; }, "bit-digits"},
    {"BitDigits31", [](FamilySettings& s) { s.bitDigits = 31; }, "bit-digits"},
    {"ClustersZero", [](FamilySettings& s) { s.clusters = 0; }, "clusters"},
    {"Clusters100001", [](FamilySettings& s) { s.clusters = 100001; }, "clusters"},
    {"ClusterSigmaNaN", [](FamilySettings& s) { s.clusterSigma = NAN; }, "cluster-sigma"},
    {"ParcelSplitZero", [](FamilySettings& s) { s.parcelSplit = 0.0; }, "parcel-split"},
    {"ParcelSplitHalf", [](FamilySettings& s) { s.parcelSplit = 0.5; }, "parcel-split"},
    {"ParcelDitherAboveOne", [](FamilySettings& s) { s.parcelDither = 1.5; }, "parcel-dither"},
};

class FamiliesSettingTest : public ::testing::TestWithParam<SettingOutOfRange> {};

TEST_P(FamiliesSettingTest, SettingsOutsideTheirRangesNameTheSetting) {
  const SettingOutOfRange& row = GetParam();
  FamilySettings settings;
  row.change(settings);
  // An empty optional means the settings pass; otherwise it names the first setting found out of
  // range.
  const auto error = CheckFamilySettings(settings);
  ASSERT_TRUE(error.has_value()) << row.name;
  EXPECT_EQ(error->name, row.name);
}

INSTANTIATE_TEST_SUITE_P(Settings, FamiliesSettingTest, ::testing::ValuesIn(kSettingsOutOfRange),
                         [](const ::testing::TestParamInfo<SettingOutOfRange>& info) {
                           return std::string(info.param.what);
                         });

TEST(FamiliesTest, SettingsAtTheEndsOfTheirRangesPass) {
  EXPECT_FALSE(CheckFamilySettings(FamilySettings()).has_value());
  FamilySettings edges;
  edges.diagonalFraction = 1.0;
  edges.bitProbability = 0.0;
  edges.bitDigits = 30;
  edges.clusters = 100000;
  // 0.4999 passes where 0.5 is refused.
  edges.parcelSplit = 0.4999;
  edges.parcelDither = 1.0;
  EXPECT_FALSE(CheckFamilySettings(edges).has_value());
}

TEST(FamiliesTest, RealSettingsReadAndWriteBackExactly) {
  EXPECT_EQ(ParseFamilyReal("0.25"), 0.25);
  EXPECT_EQ(ParseFamilyReal("3"), 3.0);
  // A leading point and a trailing point are both accepted as plain decimals.
  EXPECT_EQ(ParseFamilyReal(".5"), 0.5);
  EXPECT_EQ(ParseFamilyReal("1."), 1.0);
  EXPECT_EQ(FormatFamilyReal(0.1), "0.1");
  EXPECT_EQ(FormatFamilyReal(0.02), "0.02");
  // A whole value is written without a decimal point.
  EXPECT_EQ(FormatFamilyReal(5.0), "5");
}

struct RefusedReal {
  const char* what;
  std::string text;
};

void PrintTo(const RefusedReal& row, std::ostream* os) { *os << "'" << row.text << "'"; }

std::vector<RefusedReal> RefusedReals() {
  // Only digits with at most one point pass: signs, exponents, hex, words, commas, spaces, a lone
  // point and empty text are refused, as are 400 nines, too large to be a finite double.
  return {
      {"Empty", ""},
      {"PointAlone", "."},
      {"Negative", "-0.5"},
      {"PlusSign", "+1"},
      {"Exponent", "1e3"},
      {"Hexadecimal", "0x1"},
      {"Infinity", "inf"},
      {"NaN", "nan"},
      {"DecimalComma", "1,5"},
      {"LeadingSpace", " 1"},
      {"TrailingSpace", "1 "},
      {"NotFiniteAsADouble", std::string(400, '9')},
  };
}

class FamiliesRefusedRealTest : public ::testing::TestWithParam<RefusedReal> {};

TEST_P(FamiliesRefusedRealTest, RealSettingsRefuseWhatIsNoPlainDecimal) {
  EXPECT_FALSE(ParseFamilyReal(GetParam().text).has_value()) << "'" << GetParam().text << "'";
}

INSTANTIATE_TEST_SUITE_P(Texts, FamiliesRefusedRealTest, ::testing::ValuesIn(RefusedReals()),
                         [](const ::testing::TestParamInfo<RefusedReal>& info) {
                           return std::string(info.param.what);
                         });

struct RoundTripReal {
  const char* what;
  double value;
};

// Printing the value through FormatFamilyReal shows the text that failed to read back.
void PrintTo(const RoundTripReal& row, std::ostream* os) { *os << FormatFamilyReal(row.value); }

class FamiliesRoundTripTest : public ::testing::TestWithParam<RoundTripReal> {};

TEST_P(FamiliesRoundTripTest, RealSettingsWriteBackExactly) {
  const double value = GetParam().value;
  // Writing must keep enough digits that reading gives the same double, including 1/3 and the
  // 18-digit value.
  EXPECT_EQ(ParseFamilyReal(FormatFamilyReal(value)), value) << FormatFamilyReal(value);
}

// Edge values: 4.9e-324 is the smallest positive subnormal, 1e308 is near the largest double, and
// 0.49999999999999994 is the largest double below 0.5.
INSTANTIATE_TEST_SUITE_P(
    Values, FamiliesRoundTripTest,
    ::testing::Values(RoundTripReal{"OneTenth", 0.1}, RoundTripReal{"OneFifth", 0.2},
                      RoundTripReal{"OneThird", 1.0 / 3.0},
                      RoundTripReal{"EighteenDigits", 0.123456789012345678},
                      RoundTripReal{"TenToTheMinus300", 1e-300},
                      RoundTripReal{"LeastDenormal", 4.9e-324},
                      RoundTripReal{"TenTo308", 1e308}, RoundTripReal{"TwoToTheMinus31", 0x1p-31},
                      RoundTripReal{"LargestBelowHalf", 0.49999999999999994}),
    [](const ::testing::TestParamInfo<RoundTripReal>& info) {
      return std::string(info.param.what);
    });

}  // namespace
}  // namespace pelmora
