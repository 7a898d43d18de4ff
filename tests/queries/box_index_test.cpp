/*
 * Checks the box index against brute-force answers on every dataset of the box stream. Each
 * dataset is grown with copies and zero-size points, and then the index's range lists, counts and
 * k-nearest lists must equal the brute ones for random queries, ties included. Further tests check
 * that given numbers replace positions in the answers, the edge cases of k and of an empty index,
 * exact squared distances at the coordinate limit, and that each bad build input is refused with
 * kInvalidSetting and a fixed message.
 */
#include "queries/box_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "laws/distributions.h"
#include "query_testing.h"

namespace pelmora {
namespace {

// Every dimension, several laws and families; each dataset also gets copies of some of its boxes
// (ties in every answer) and zero-size boxes on the corners of others (queries that only touch).
const DatasetRow kDatasets[] = {
    {"Uniform1D", 1, kUniform},
    {"Gauss1D", 1, kGauss, 100.0f, 30.0f},
    {"Uniform2D", 2, kUniform},
    {"Gauss2D", 2, kGauss, 100.0f, 25.0f},
    {"Skewed2D", 2, kSkewed, 1.0f},
    {"Diagonal2D", 2, kDiagonal},
    {"Parcel2D", 2, kParcel, 0.0f, 0.0f, false, 400},
    {"ZeroSize2D", 2, kUniform, 0.0f, 0.0f, true},
    {"Uniform3D", 3, kUniform},
    {"Clustered3D", 3, kClustered},
    {"Sierpinski3D", 3, kSierpinski},
    {"Bit3D", 3, kBit, 0.0f, 0.0f, true},
};

// Appends n/5 copies of boxes 0, 3, 6, … and then n/5 zero-size boxes, each on the high corner of
// box 1, 3, 5, …. With n = 3000 that adds 600 + 600, so 4200 boxes in all. Every index used stays
// below the original n, so only original boxes are copied or cornered, even though the vector
// grows.
std::vector<Box> WithCopiesAndPoints(std::vector<Box> boxes) {
  const size_t n = boxes.size();
  for (size_t i = 0; i < n / 5; ++i) boxes.push_back(boxes[i * 3]);
  for (size_t i = 0; i < n / 5; ++i) {
    Box point;
    const Box& b = boxes[i * 2 + 1];
    for (int axis = 0; axis < 3; ++axis) point.low[axis] = point.high[axis] = b.high[axis];
    boxes.push_back(point);
  }
  return boxes;
}

// A query box: random corners around the world, or one that only touches a box (its low corner
// on the box's high corner), or a point on a box's corner.
Box DrawQuery(RandomSource& random, const std::vector<Box>& boxes, const DatasetRow& row) {
  Box q;
  // The kind is drawn once, so every axis of a query follows the same rule. The box b is drawn
  // whatever the kind, although kind 0 does not use it.
  const int32_t kind = random.Below(3);
  const Box& b = boxes[static_cast<size_t>(random.Below(static_cast<int32_t>(boxes.size())))];
  for (int axis = 0; axis < row.dimension; ++axis) {
    if (kind == 0) {
      // Two corners come from Below(world + 20) shifted down by 10, so queries reach past both
      // sides of the world. min and max order them, so low never exceeds high.
      const int32_t a = random.Below(row.world + 20) - 10, c = random.Below(row.world + 20) - 10;
      q.low[axis] = std::min(a, c);
      q.high[axis] = std::max(a, c);
    } else if (kind == 1) {
      // The query grows upward from b's high corner, so it shares only that corner with b, and
      // closed-box intersection must still count b.
      q.low[axis] = b.high[axis];
      q.high[axis] = b.high[axis] + random.Below(30);
    } else {
      q.low[axis] = q.high[axis] = b.low[axis];
    }
  }
  return q;
}

class BoxIndexTest : public ::testing::TestWithParam<DatasetRow> {
 protected:
  void SetUp() override {
    boxes_ = WithCopiesAndPoints(MakeDataset(GetParam()));
    index_.emplace(BuildIndex(GetParam().dimension, boxes_));
  }
  std::vector<Box> boxes_;
  std::optional<BoxIndex> index_;
};

TEST_P(BoxIndexTest, CountsAndListsAreThoseOfBruteForce) {
  const DatasetRow& row = GetParam();
  // size() counts the copies and points too, so duplicate boxes are kept as separate entries.
  ASSERT_EQ(index_->size(), static_cast<int64_t>(boxes_.size()));
  RandomSource random(11);
  int64_t touching = 0;
  for (int i = 0; i < 400; ++i) {
    const Box q = DrawQuery(random, boxes_, row);
    // The brute list is sorted by number, so the index must list its matches in ascending order.
    const std::vector<int32_t> expected = BruteIntersecting(row.dimension, boxes_, q);
    ASSERT_EQ(index_->Intersecting(q), expected) << "query " << i;
    ASSERT_EQ(index_->Count(q), static_cast<int64_t>(expected.size())) << "query " << i;
    touching += !expected.empty();
  }
  // Kinds 1 and 2 always meet their box b, so roughly two of every three queries should find
  // something.
  EXPECT_GT(touching, 200);  // the queries do meet boxes, not only empty space
}

TEST_P(BoxIndexTest, NearestAreThoseOfBruteForceWithTiesBySmallerNumber) {
  const DatasetRow& row = GetParam();
  RandomSource random(12);
  const int32_t n = static_cast<int32_t>(boxes_.size());
  for (int i = 0; i < 120; ++i) {
    QueryPoint p;
    const Box& b = boxes_[static_cast<size_t>(random.Below(n))];
    for (int axis = 0; axis < row.dimension; ++axis) {
      // Half on a box's corner (ties at distance 0 and among copies), half anywhere near the world.
      p.at[axis] = i % 2 == 0 ? b.low[axis] : random.Below(row.world + 40) - 20;
    }
    // all ranks every box by squared distance, then by number; each k below must be a prefix of
    // it, k = n included.
    const std::vector<Neighbour> all = BruteNearest(row.dimension, boxes_, p, n);
    // k = 97 can cut through a run of tied distances, so the index must break ties by the smaller
    // number exactly as BruteNearest does.
    for (const int32_t k : {1, 10, 97, n}) {
      ASSERT_EQ(index_->Nearest(p, k), std::vector<Neighbour>(all.begin(), all.begin() + k))
          << "point " << i << ", k " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Datasets, BoxIndexTest, ::testing::ValuesIn(kDatasets),
                         [](const ::testing::TestParamInfo<DatasetRow>& info) {
                           return std::string(info.param.name);
                         });

// Numbers given with the boxes name them in every answer, in place of their positions.
TEST(BoxIndexNumbersTest, AnswersUseTheGivenNumbers) {
  const DatasetRow row{"Gauss2D", 2, kGauss, 100.0f, 25.0f, false, 1000};
  const std::vector<Box> boxes = WithCopiesAndPoints(MakeDataset(row));
  std::vector<int32_t> numbers;
  // Large numbers, every digit of the sort of long lists in use.
  for (size_t i = 0; i < boxes.size(); ++i) {
    // The numbers fall by 977 from 2,000,000,000, so they run opposite to positions. The last of
    // the 1400 boxes gets 1,998,633,177, still inside int32.
    numbers.push_back(static_cast<int32_t>(2'000'000'000 - 977 * static_cast<int64_t>(i)));
  }
  const BoxIndex index = BuildIndex(2, boxes, numbers);
  const Box world{{0, 0, 0}, {200, 200, 0}};
  ASSERT_EQ(index.Intersecting(world), BruteIntersecting(2, boxes, world, numbers));
  RandomSource random(13);
  for (int i = 0; i < 100; ++i) {
    const Box q = DrawQuery(random, boxes, row);
    ASSERT_EQ(index.Intersecting(q), BruteIntersecting(2, boxes, q, numbers));
    const QueryPoint p{{q.low[0], q.low[1], 0}};
    ASSERT_EQ(index.Nearest(p, 25), BruteNearest(2, boxes, p, 25, numbers));
  }
}

TEST(BoxIndexEdgeTest, KBeyondTheBoxesGivesThemAllAndNoBoxesGiveNothing) {
  const std::vector<Box> boxes = {Box{{5, 5, 0}, {5, 5, 0}}, Box{{1, 1, 0}, {2, 2, 0}},
                                  Box{{5, 5, 0}, {5, 5, 0}}};
  const BoxIndex index = BuildIndex(2, boxes);
  // From (5,6), both points at (5,5) are at squared distance 1 and are listed by number, 1 then 3.
  // Box 2 is 3 away on x and 4 on y, so 9 + 16 = 25. A k of 10, beyond the three boxes, returns
  // them all.
  EXPECT_EQ(index.Nearest(QueryPoint{{5, 6, 0}}, 10),
            (std::vector<Neighbour>{{1, 1}, {3, 1}, {2, 25}}));
  EXPECT_TRUE(index.Nearest(QueryPoint{{5, 6, 0}}, 0).empty());
  // Boxes are closed: box 2 is met at its corner (2,2), and both points at (5,5).
  EXPECT_EQ(index.Intersecting(Box{{2, 2, 0}, {5, 5, 0}}), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(index.Count(Box{{3, 3, 0}, {4, 4, 0}}), 0);

  const BoxIndex empty = BuildIndex(3, {});
  EXPECT_EQ(empty.size(), 0);
  EXPECT_EQ(empty.Count(Box{{0, 0, 0}, {9, 9, 9}}), 0);
  EXPECT_TRUE(empty.Nearest(QueryPoint{}, 3).empty());
}

// Squared distances at the far corners of the coordinates the index takes stay exact.
TEST(BoxIndexEdgeTest, DistancesAtTheCoordinateLimitAreExact) {
  const int32_t l = kCoordinateLimit;
  const std::vector<Box> boxes = {Box{{-l, -l, -l}, {-l, -l, -l}}, Box{{l, l, l}, {l, l, l}}};
  const BoxIndex index = BuildIndex(3, boxes);
  // side is widened to int64 before doubling. With the limit 536870912 quoted in the refusal
  // message below, 2 * side * side is about 2.3e18, still inside int64.
  const int64_t side = 2 * int64_t{l};
  // The point shares x and y with box 2 and is off only on z, so box 2 comes first at side
  // squared. Box 1 is off on both x and y, so it comes at twice that.
  EXPECT_EQ(index.Nearest(QueryPoint{{l, l, -l}}, 2),
            (std::vector<Neighbour>{{2, side * side}, {1, 2 * side * side}}));
}

// One refused build: its inputs and the exact message expected. An empty numbers list means that
// no numbers are given.
struct BuildFault {
  const char* name;
  int32_t dimension;
  std::vector<Box> boxes;
  std::vector<int32_t> numbers;
  const char* message;
};

void PrintTo(const BuildFault& row, std::ostream* os) {
  *os << row.name;
}

class BoxIndexBuildFaultTest : public ::testing::TestWithParam<BuildFault> {};

TEST_P(BoxIndexBuildFaultTest, IsRefusedWithItsReason) {
  const BuildFault& row = GetParam();
  // Calls Build directly rather than BuildIndex, because BuildIndex would record a failure on the
  // refusal the test expects.
  const StatusOr<BoxIndex> index = BoxIndex::Build(row.dimension, row.boxes, row.numbers);
  ASSERT_FALSE(index.ok());
  EXPECT_EQ(index.status().code(), StatusCode::kInvalidSetting);
  EXPECT_EQ(index.status().message(), row.message);
}

// A valid box fills each case, so that only the fault under test is wrong. Box numbers in the
// messages count from 1, so the second box is box 2.
const Box kUnit{{1, 1, 1}, {2, 2, 2}};

INSTANTIATE_TEST_SUITE_P(
    Faults, BoxIndexBuildFaultTest,
    ::testing::Values(
        BuildFault{"DimensionZero", 0, {kUnit}, {}, "the index takes dimension 1, 2 or 3 (got 0)"},
        BuildFault{"DimensionFour", 4, {kUnit}, {}, "the index takes dimension 1, 2 or 3 (got 4)"},
        BuildFault{"LowAboveHigh",
                   2,
                   {kUnit, Box{{1, 5, 0}, {3, 4, 0}}},
                   {},
                   "box 2 has its low corner above its high corner on axis y"},
        BuildFault{"BeyondTheLimit",
                   1,
                   {Box{{-kCoordinateLimit - 1, 0, 0}, {0, 0, 0}}},
                   {},
                   "box 1 lies beyond the coordinates the index takes (536870912 in magnitude)"},
        BuildFault{"NumbersOfAnotherLength",
                   3,
                   {kUnit, kUnit},
                   {1},
                   "the index was given 1 box numbers for 2 boxes"},
        BuildFault{"NumberZero",
                   3,
                   {kUnit, kUnit},
                   {4, 0},
                   "box numbers start at 1 (box 2 has the number 0)"}),
    [](const ::testing::TestParamInfo<BuildFault>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelmora
