/*
 * Checks the three query workload makers against brute-force counts. Range queries must hit each
 * selectivity within the tolerance, with the x extent and the aspect fixing the other extents. For
 * one seed they must come out the same with one or two workers, down to where the random source
 * stops. Other tests cover redrawn centres where counts jump, refusals when no centre reaches the
 * target or the world holds too few boxes, and draws pinned for one seed. They also cover window
 * extents nearest a share of the world's area, kNN points inside the world, and every setting out
 * of its limits.
 */
#include "queries/query_workload.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "laws/distributions.h"
#include "query_testing.h"

namespace pelmora {
namespace {

// Gives every axis the dataset's world size, as RecipeOf does for the boxes.
QueryWorld WorldOf(const DatasetRow& row) {
  QueryWorld world;
  world.dimension = row.dimension;
  for (int axis = 0; axis < 3; ++axis) world.size[axis] = row.world;
  return world;
}

// Widened to int64 before subtracting, so the difference cannot overflow int32.
int64_t ExtentOf(const Box& b, int axis) {
  return int64_t{b.high[axis]} - b.low[axis];
}

// One workload case: a dataset, where the centres come from, and the x : y extent ratio.
struct RangeRow {
  const char* name;
  DatasetRow dataset;
  CentreLaw centres;
  double aspect;
};

void PrintTo(const RangeRow& row, std::ostream* os) {
  *os << row.name;
}

class RangeQueriesTest : public ::testing::TestWithParam<RangeRow> {
 protected:
  void SetUp() override {
    boxes_ = MakeDataset(GetParam().dataset);
    index_.emplace(BuildIndex(GetParam().dataset.dimension, boxes_));
    // Three levels of 40 queries each, 120 in all, with a tolerance of 10% of each target.
    settings_.selectivities = {0.002, 0.02, 0.2};
    settings_.queriesPerLevel = 40;
    settings_.tolerance = 0.1;
    settings_.aspect = GetParam().aspect;
    settings_.centres = GetParam().centres;
  }
  // Draws with a source of its own seed. When end is given, it receives the source as it stands
  // after drawing, so two runs can be compared on where they left it.
  StatusOr<RangeWorkload> Make(uint32_t seed, int workers = 1, RandomSource* end = nullptr) {
    RandomSource random(seed);
    StatusOr<RangeWorkload> workload =
        MakeRangeQueries(*index_, boxes_, WorldOf(GetParam().dataset), settings_, random, workers);
    if (end != nullptr) *end = random;
    return workload;
  }
  std::vector<Box> boxes_;
  std::optional<BoxIndex> index_;
  RangeSettings settings_;
};

// Every query lies in the world, has the shape of its aspect ratio, and its exact count (the
// brute-force count of its box) is within the tolerance of its level.
TEST_P(RangeQueriesTest, CountsAreExactAndWithinTheTolerance) {
  const RangeRow& row = GetParam();
  const int32_t d = row.dataset.dimension;
  const StatusOr<RangeWorkload> workload = Make(99);
  ASSERT_TRUE(workload.ok()) << workload.status().message();
  ASSERT_EQ(workload->queries.size(), 120u);
  const double n = static_cast<double>(boxes_.size());
  for (size_t i = 0; i < workload->queries.size(); ++i) {
    const RangeQuery& q = workload->queries[i];
    // Queries come level by level, so query i belongs to selectivities[i / 40].
    EXPECT_EQ(q.level, settings_.selectivities[i / 40]);
    EXPECT_EQ(q.count, static_cast<int64_t>(BruteIntersecting(d, boxes_, q.box).size()))
        << "query " << i + 1;
    // With 3000 boxes the targets are 6, 60 and 600. The allowed error is 10% but at least 1, so
    // the lowest level accepts 5..7 and the highest 540..660.
    const double target = q.level * n;
    EXPECT_LE(std::fabs(static_cast<double>(q.count) - target), std::max(0.1 * target, 1.0))
        << "query " << i + 1;
    for (int axis = 0; axis < d; ++axis) {
      EXPECT_GE(q.box.low[axis], 1);
      EXPECT_LE(q.box.high[axis], row.dataset.world);
      EXPECT_LE(q.box.low[axis], q.box.high[axis]);
    }
    const int64_t ex = ExtentOf(q.box, 0);
    // Extents are capped at world - 1, the span of 1..world.
    for (int axis = 1; axis < d && ex < row.dataset.world - 1; ++axis) {
      // Each further axis gets the x extent divided by the aspect and rounded, capped like x. With
      // aspect 4, an x extent of 40 gives 10 on y. Once x reaches the cap, the loop condition
      // skips these checks.
      EXPECT_EQ(ExtentOf(q.box, axis),
                std::min<int64_t>(std::llround(static_cast<double>(ex) / row.aspect),
                                  row.dataset.world - 1))
          << "query " << i + 1 << ", axis " << axis;
    }
  }
  // counted must be at least one count per query kept.
  EXPECT_GE(workload->counted, static_cast<int64_t>(workload->queries.size()));
}

// The same seed gives the same queries, also when a second thread tries centres ahead, and
// leaves the source at the same place.
TEST_P(RangeQueriesTest, TheSameSeedGivesTheSameQueries) {
  RandomSource endA, endB;
  // b tries centres with a second worker. It must match a in queries, redraws, counts and the
  // source's final state, while seed 6 must give different queries.
  const StatusOr<RangeWorkload> a = Make(5, 1, &endA), b = Make(5, 2, &endB), c = Make(6);
  ASSERT_TRUE(a.ok() && b.ok() && c.ok());
  EXPECT_EQ(a->queries, b->queries);
  EXPECT_EQ(a->redrawn, b->redrawn);
  EXPECT_EQ(a->counted, b->counted);
  EXPECT_EQ(endA.StateLow, endB.StateLow);
  EXPECT_EQ(endA.StateHigh, endB.StateHigh);
  EXPECT_NE(a->queries, c->queries);
}

// The cases span dimensions 1 to 3, both centre laws and aspects from 0.25 to 4. Uniform1DData
// uses a world of 20000 instead of the default 200.
INSTANTIATE_TEST_SUITE_P(
    Workloads, RangeQueriesTest,
    ::testing::Values(
        RangeRow{"Uniform1DData",
                 {"", 1, kUniform, 0.0f, 0.0f, false, 3000, 20000},
                 CentreLaw::kData,
                 1.0},
        RangeRow{"Gauss1DUniform", {"", 1, kGauss, 100.0f, 20.0f}, CentreLaw::kUniform, 1.0},
        RangeRow{"Gauss2DData", {"", 2, kGauss, 100.0f, 25.0f}, CentreLaw::kData, 1.0},
        RangeRow{"Gauss2DUniformWide", {"", 2, kGauss, 100.0f, 40.0f}, CentreLaw::kUniform, 4.0},
        RangeRow{"Skewed2DDataTall", {"", 2, kSkewed, 1.0f}, CentreLaw::kData, 0.25},
        RangeRow{"Parcel2DData", {"", 2, kParcel, 0.0f, 0.0f, false, 1000}, CentreLaw::kData, 1.5},
        RangeRow{"ZeroSize2DData", {"", 2, kUniform, 0.0f, 0.0f, true}, CentreLaw::kData, 1.0},
        RangeRow{"Clustered3DUniform", {"", 3, kClustered}, CentreLaw::kUniform, 1.0},
        RangeRow{"Diagonal3DData", {"", 3, kDiagonal}, CentreLaw::kData, 2.0}),
    [](const ::testing::TestParamInfo<RangeRow>& info) { return std::string(info.param.name); });

// Half the boxes on one spot: a centre there jumps from more than the target straight away and
// is drawn again; the redraws are counted and every query still meets its tolerance.
TEST(RangeQueriesRedrawTest, CentresWhereBoxesCoincideAreDrawnAgain) {
  // 1000 boxes on one 2 by 2 spot, plus 1000 spread over the default world of 200.
  std::vector<Box> boxes(1000, Box{{50, 50, 0}, {52, 52, 0}});
  const std::vector<Box> spread = MakeDataset({"", 2, kUniform, 0.0f, 0.0f, false, 1000});
  boxes.insert(boxes.end(), spread.begin(), spread.end());
  const BoxIndex index = BuildIndex(2, boxes);
  RangeSettings settings;
  settings.selectivities = {0.1};
  settings.queriesPerLevel = 100;
  // 0.1 of 2000 boxes targets 200, and ±5% allows 190..210. A query that takes in the spot gains
  // 1000 at once, so its centre has to be drawn again.
  settings.tolerance = 0.05;
  RandomSource random(3), shared(3);
  const StatusOr<RangeWorkload> workload =
      MakeRangeQueries(index, boxes, QueryWorld{2, {200, 200, 0}}, settings, random);
  ASSERT_TRUE(workload.ok()) << workload.status().message();
  // Redraws over the whole workload must exceed 20.
  EXPECT_GT(workload->redrawn, 20);
  for (const RangeQuery& q : workload->queries) {
    EXPECT_LE(std::fabs(static_cast<double>(q.count) - 200.0), 10.0);
    EXPECT_EQ(q.count, static_cast<int64_t>(BruteIntersecting(2, boxes, q.box).size()));
  }
  // Two threads take the same centres, the failed ones too.
  const StatusOr<RangeWorkload> twoThreads =
      MakeRangeQueries(index, boxes, QueryWorld{2, {200, 200, 0}}, settings, shared, 2);
  ASSERT_TRUE(twoThreads.ok());
  EXPECT_EQ(twoThreads->queries, workload->queries);
  EXPECT_EQ(twoThreads->redrawn, workload->redrawn);
  EXPECT_EQ(shared.StateLow, random.StateLow);
  EXPECT_EQ(shared.StateHigh, random.StateHigh);
}

// All boxes on one spot: no centre can reach a quarter of them, and the workload fails once a
// query has drawn its limit of new centres.
TEST(RangeQueriesRedrawTest, ACountThatAlwaysJumpsFailsAtTheRedrawLimit) {
  // 400 points at (10,10,10): any query counts 0 or 400, never the 95..105 that 0.25 ± 5% needs.
  const std::vector<Box> boxes(400, Box{{10, 10, 10}, {10, 10, 10}});
  const BoxIndex index = BuildIndex(3, boxes);
  RangeSettings settings;
  settings.selectivities = {0.25};
  settings.queriesPerLevel = 3;
  // A limit of 7 redraws means 8 centres tried in a row, as the message says.
  settings.redrawLimit = 7;
  settings.tolerance = 0.05;
  settings.centres = CentreLaw::kUniform;
  // The refusal must be identical with one or two workers.
  for (const int workers : {1, 2}) {
    RandomSource random(3);
    const StatusOr<RangeWorkload> workload =
        MakeRangeQueries(index, boxes, QueryWorld{3, {100, 100, 100}}, settings, random, workers);
    ASSERT_FALSE(workload.ok());
    EXPECT_EQ(workload.status().code(), StatusCode::kRefused);
    EXPECT_EQ(workload.status().message(),
              "range query 1 (selectivity 0.25, 100 +- 5 boxes): 8 centres in a row found no box "
              "whose count is within the tolerance (counts jump past it, as where many boxes "
              "coincide, or the world holds too few boxes)");
  }
}

TEST(RangeQueriesRedrawTest, AWorldHoldingTooFewBoxesFailsAtOnce) {
  std::vector<Box> boxes(10, Box{{5, 5, 0}, {6, 6, 0}});
  // resize appends 10 boxes at (500,500), outside the world of 100 given below.
  boxes.resize(20, Box{{500, 500, 0}, {501, 501, 0}});  // beyond the queries' world
  const BoxIndex index = BuildIndex(2, boxes);
  RangeSettings settings;
  settings.selectivities = {0.75};
  RandomSource random(3);
  const StatusOr<RangeWorkload> workload =
      MakeRangeQueries(index, boxes, QueryWorld{2, {100, 100, 0}}, settings, random);
  ASSERT_FALSE(workload.ok());
  EXPECT_EQ(workload.status().code(), StatusCode::kRefused);
  // 0.75 of 20 boxes is 15, more than the 10 inside the world, so the code is kRefused rather than
  // kInvalidSetting.
  EXPECT_EQ(workload.status().message(),
            "selectivity 0.75 targets 15 boxes, but the world holds only 10 of the 20");
}

// The draws are fixed: these queries are what seed 2024 makes on every platform and arithmetic.
TEST(RangeQueriesExactTest, SeedGivesTheseQueries) {
  const DatasetRow row{"", 2, kGauss, 100.0f, 25.0f};
  const std::vector<Box> boxes = MakeDataset(row);
  const BoxIndex index = BuildIndex(2, boxes);
  RangeSettings settings;
  settings.selectivities = {0.01};
  settings.queriesPerLevel = 3;
  settings.aspect = 1.5;
  // One source feeds the range, window and kNN makers in turn, so every later part of the text
  // depends on all the draws before it.
  RandomSource random(2024);
  const StatusOr<RangeWorkload> range =
      MakeRangeQueries(index, boxes, WorldOf(row), settings, random);
  ASSERT_TRUE(range.ok());
  WindowSettings windows;
  windows.fractions = {0.05};
  windows.queriesPerLevel = 2;
  const StatusOr<RangeWorkload> window =
      MakeWindowQueries(index, boxes, WorldOf(row), windows, random);
  ASSERT_TRUE(window.ok());
  const StatusOr<std::vector<KnnQuery>> knn =
      MakeKnnQueries(index, boxes, WorldOf(row), KnnSettings{2, 5, CentreLaw::kUniform}, random);
  ASSERT_TRUE(knn.ok());
  std::string text;
  for (const RangeQuery& q : range->queries) {
    text += std::to_string(q.box.low[0]) + " " + std::to_string(q.box.low[1]) + " " +
            std::to_string(q.box.high[0]) + " " + std::to_string(q.box.high[1]) + " " +
            std::to_string(q.count) + "; ";
  }
  for (const RangeQuery& q : window->queries) {
    text += std::to_string(q.box.low[0]) + " " + std::to_string(q.box.low[1]) + " " +
            std::to_string(q.box.high[0]) + " " + std::to_string(q.box.high[1]) + " " +
            std::to_string(q.count) + "; ";
  }
  for (const KnnQuery& q : *knn) {
    text += std::to_string(q.point.at[0]) + " " + std::to_string(q.point.at[1]) + "; ";
  }
  // Three range queries, two windows and two kNN points. Each box is written as low x, low y, high
  // x, high y, followed by its count.
  EXPECT_EQ(text,
            "95 119 95 119 29; 56 154 91 177 31; 83 98 83 98 31; 156 66 200 110 42; "
            "156 148 200 192 3; 188 64; 42 18; ");
}

// Windows: the extents whose area is nearest to the share of the world, the same for every
// centre; their counts are exact.
TEST(WindowQueriesTest, AreaIsTheNearestToTheShareAndCountsAreExact) {
  const DatasetRow row{"", 2, kGauss, 100.0f, 30.0f};
  const std::vector<Box> boxes = MakeDataset(row);
  const BoxIndex index = BuildIndex(2, boxes);
  WindowSettings settings;
  // Shares of 1%, 30% and the whole world, with 30 queries each.
  settings.fractions = {0.01, 0.3, 1.0};
  settings.queriesPerLevel = 30;
  RandomSource random(8);
  const StatusOr<RangeWorkload> workload =
      MakeWindowQueries(index, boxes, WorldOf(row), settings, random);
  ASSERT_TRUE(workload.ok()) << workload.status().message();
  ASSERT_EQ(workload->queries.size(), 90u);
  for (const RangeQuery& q : workload->queries) {
    const int64_t e = ExtentOf(q.box, 0);
    ASSERT_EQ(ExtentOf(q.box, 1), e);  // aspect 1, below the world's size
    const double wanted = q.level * 199.0 * 199.0;  // the world 1..200 spans 199
    const double off = std::fabs(static_cast<double>(e * e) - wanted);
    // For 0.01 the wanted area is 396.01. 20 * 20 = 400 is nearer than 19 * 19 = 361 or 21 * 21 =
    // 441, which gives the extent of 20 checked below.
    EXPECT_LE(off, std::fabs(static_cast<double>((e - 1) * (e - 1)) - wanted));
    EXPECT_LE(off, std::fabs(static_cast<double>((e + 1) * (e + 1)) - wanted));
    EXPECT_EQ(q.count, static_cast<int64_t>(BruteIntersecting(2, boxes, q.box).size()));
  }
  EXPECT_EQ(ExtentOf(workload->queries[0].box, 0), 20);
  // The share 1.0 gives the full world, 1..200 on both axes, which meets all 3000 boxes.
  EXPECT_EQ(workload->queries.back().box, (Box{{1, 1, 0}, {200, 200, 0}}));
  EXPECT_EQ(workload->queries.back().count, 3000);
}

TEST(KnnQueriesTest, PointsLieInTheWorldAndRepeatWithTheSeed) {
  const DatasetRow row{"", 3, kClustered};
  const std::vector<Box> boxes = MakeDataset(row);
  const BoxIndex index = BuildIndex(3, boxes);
  // For both centre laws, two sources with the same seed must give equal query lists.
  for (const CentreLaw law : {CentreLaw::kData, CentreLaw::kUniform}) {
    RandomSource a(4), b(4);
    const KnnSettings settings{200, 17, law};
    const StatusOr<std::vector<KnnQuery>> first =
        MakeKnnQueries(index, boxes, WorldOf(row), settings, a);
    const StatusOr<std::vector<KnnQuery>> second =
        MakeKnnQueries(index, boxes, WorldOf(row), settings, b);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(*first, *second);
    for (const KnnQuery& q : *first) {
      EXPECT_EQ(q.k, 17);
      for (int axis = 0; axis < 3; ++axis) {
        // kNN points may lie anywhere in 0..world, whereas range corners start at 1.
        EXPECT_GE(q.point.at[axis], 0);
        EXPECT_LE(q.point.at[axis], row.world);
      }
    }
  }
}

// Settings out of their limits, each refused with a message that names it.
struct SettingFault {
  const char* name;
  // Builds a workload from the index and boxes and returns only its status.
  std::function<Status(const BoxIndex&, std::span<const Box>)> make;
  const char* message;
};

void PrintTo(const SettingFault& row, std::ostream* os) {
  *os << row.name;
}

// Starts from one valid range setup, selectivity 0.1 in a 100 by 100 world with seed 1, and lets
// change break exactly one thing.
Status Range(const BoxIndex& index, std::span<const Box> boxes,
             const std::function<void(RangeSettings&, QueryWorld&)>& change) {
  RangeSettings settings;
  settings.selectivities = {0.1};
  QueryWorld world{2, {100, 100, 0}};
  change(settings, world);
  RandomSource random(1);
  return MakeRangeQueries(index, boxes, world, settings, random).status();
}

// The same idea for windows: a valid share of 0.1, changed by the case.
Status Windows(const BoxIndex& index, std::span<const Box> boxes,
               const std::function<void(WindowSettings&)>& change) {
  WindowSettings settings;
  settings.fractions = {0.1};
  change(settings);
  RandomSource random(1);
  return MakeWindowQueries(index, boxes, QueryWorld{2, {100, 100, 0}}, settings, random).status();
}

// The settings are used as given: the number of queries, then k, then the centre law.
Status Knn(const BoxIndex& index, std::span<const Box> boxes, KnnSettings settings) {
  RandomSource random(1);
  return MakeKnnQueries(index, boxes, QueryWorld{2, {100, 100, 0}}, settings, random).status();
}

class QuerySettingFaultTest : public ::testing::TestWithParam<SettingFault> {};

TEST_P(QuerySettingFaultTest, IsRefusedWithItsReason) {
  // 500 boxes in a world of 100; the messages quote that count.
  const std::vector<Box> boxes = MakeDataset({"", 2, kUniform, 0.0f, 0.0f, false, 500, 100});
  const BoxIndex index = BuildIndex(2, boxes);
  const Status status = GetParam().make(index, boxes);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.code(), StatusCode::kInvalidSetting);
  EXPECT_EQ(status.message(), GetParam().message);
}

using B = std::span<const Box>;
using I = const BoxIndex&;

// Each case breaks one setting. A valid value listed before a bad one does not hide it. An empty
// boxes span with the default centres is refused, because those centres come from the data.
INSTANTIATE_TEST_SUITE_P(
    Faults, QuerySettingFaultTest,
    ::testing::Values(
        SettingFault{
            "SelectivityZero",
            [](I i, B b) { return Range(i, b, [](auto& s, auto&) { s.selectivities = {0.0}; }); },
            "a selectivity must be in (0, 1] (got 0)"},
        SettingFault{"SelectivityAboveOne",
                     [](I i, B b) {
                       // The valid 0.1 before 1.5 must not hide the bad value.
                       return Range(i, b, [](auto& s, auto&) { s.selectivities = {0.1, 1.5}; });
                     },
                     "a selectivity must be in (0, 1] (got 1.5)"},
        SettingFault{
            "SelectivityNotANumber",
            [](I i, B b) { return Range(i, b, [](auto& s, auto&) { s.selectivities = {NAN}; }); },
            "a selectivity must be in (0, 1] (got nan)"},
        SettingFault{
            "FewerThanOneBox",
            [](I i, B b) { return Range(i, b, [](auto& s, auto&) { s.selectivities = {0.001}; }); },
            "selectivity 0.001 of 500 boxes targets fewer than one box (0.5)"},
        SettingFault{
            "NoSelectivity",
            [](I i, B b) { return Range(i, b, [](auto& s, auto&) { s.selectivities = {}; }); },
            "no selectivity was given"},
        SettingFault{
            "ToleranceNegative",
            [](I i, B b) { return Range(i, b, [](auto& s, auto&) { s.tolerance = -0.01; }); },
            "the tolerance must be a fraction, 0..1 (got -0.01)"},
        SettingFault{"ToleranceAboveOne",
                     [](I i, B b) { return Range(i, b, [](auto& s, auto&) { s.tolerance = 5; }); },
                     "the tolerance must be a fraction, 0..1 (got 5)"},
        SettingFault{"AspectZero",
                     [](I i, B b) { return Range(i, b, [](auto& s, auto&) { s.aspect = 0; }); },
                     "the aspect ratio (x extent : y extent) must be 0.001..1000 (got 0)"},
        SettingFault{
            "RedrawLimitNegative",
            [](I i, B b) { return Range(i, b, [](auto& s, auto&) { s.redrawLimit = -1; }); },
            "the redraw limit must be 0..10000000 (got -1)"},
        SettingFault{
            "NoQueries",
            [](I i, B b) { return Range(i, b, [](auto& s, auto&) { s.queriesPerLevel = 0; }); },
            "the number of queries per level must be 1..10000000 (got 0)"},
        SettingFault{"OtherDimension",
                     [](I i, B b) {
                       return Range(i, b, [](auto&, auto& w) {
                         // A 3D world against the 2D index.
                         w = QueryWorld{3, {100, 100, 100}};
                       });
                     },
                     "the queries' dimension 3 is not the index's, 2"},
        SettingFault{"WorldZero",
                     [](I i, B b) { return Range(i, b, [](auto&, auto& w) { w.size[1] = 0; }); },
                     "the world's size on axis y must be 1..536870912 (got 0)"},
        SettingFault{"DataCentresWithoutBoxes",
                     [](I i, B) { return Range(i, {}, [](auto&, auto&) {}); },
                     "centres from the data need the 500 boxes of the index (got 0)"},
        SettingFault{"WindowShareZero",
                     [](I i, B b) {
                       // The bad share comes second, after a valid 0.5.
                       return Windows(i, b, [](auto& s) { s.fractions = {0.5, 0.0}; });
                     },
                     "a window's share of the world must be in (0, 1] (got 0)"},
        SettingFault{"WindowAspectTooLarge",
                     [](I i, B b) { return Windows(i, b, [](auto& s) { s.aspect = 1e4; }); },
                     "the aspect ratio (x extent : y extent) must be 0.001..1000 (got 10000)"},
        SettingFault{"KZero",
                     [](I i, B b) {
                       // k = 0 with 10 queries. The upper bound on k is the index's 500 boxes.
                       return Knn(i, b, KnnSettings{10, 0});
                     },
                     "k must be 1..500, the number of boxes (got 0)"},
        SettingFault{"KAboveTheBoxes",
                     [](I i, B b) {
                       // 501 is one past the number of boxes.
                       return Knn(i, b, KnnSettings{10, 501});
                     },
                     "k must be 1..500, the number of boxes (got 501)"},
        SettingFault{"NoKnnQueries",
                     [](I i, B b) {
                       // No queries, with a valid k of 5.
                       return Knn(i, b, KnnSettings{0, 5});
                     },
                     "the number of kNN queries must be 1..10000000 (got 0)"}),
    [](const ::testing::TestParamInfo<SettingFault>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace pelmora
