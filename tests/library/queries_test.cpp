// The library's query workloads: every count and answer against an exhaustive search of the
// boxes GenerateBoxes makes with the same settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "pelmora/pelmora.h"

namespace pelmora {
namespace {

// Boxes are closed on every axis, so a box that only touches the query, as when q.low equals
// b.high, counts as hit. Only the first `dimension` axes are compared, and axes the dataset does
// not use are ignored.
bool Intersects(const Box& q, const Box& b, int32_t dimension) {
  for (int32_t axis = 0; axis < dimension; ++axis) {
    if (q.low[axis] > b.high[axis] || b.low[axis] > q.high[axis]) return false;
  }
  return true;
}

// Returns the squared Euclidean distance from the point to the nearest point of the box, and 0
// when the point lies inside it. On each axis at most one of the two outer terms is positive. For
// p = 5 and a box from 8 to 10 the gap is 3 and adds 9. Coordinates are widened to 64 bits before
// subtracting.
int64_t Distance(const int32_t (&p)[3], const Box& b, int32_t dimension) {
  int64_t sum = 0;
  for (int32_t axis = 0; axis < dimension; ++axis) {
    const int64_t gap = std::max<int64_t>({int64_t{b.low[axis]} - p[axis], 0,
                                           int64_t{p[axis]} - b.high[axis]});
    sum += gap * gap;
  }
  return sum;
}

// Numbers are 1-based positions in `boxes`, in ascending order. The library's answers are compared
// with these vectors exactly, so they must use the same numbering and order.
std::vector<int32_t> BruteRange(const std::vector<Box>& boxes, const Box& q, int32_t dimension) {
  std::vector<int32_t> numbers;
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (Intersects(q, boxes[i], dimension)) numbers.push_back(static_cast<int32_t>(i + 1));
  }
  return numbers;
}

// Measures every box, sorts by distance and breaks ties by the smaller number, then keeps the
// first k. The result is therefore one fixed answer even where several boxes lie at the same
// distance. It relies on k being at most the number of boxes, which the settings check demands
// (see KAboveBoxes).
std::vector<NearBox> BruteKnn(const std::vector<Box>& boxes, const WorkloadKnn& q,
                              int32_t dimension) {
  std::vector<NearBox> all;
  for (size_t i = 0; i < boxes.size(); ++i) {
    all.push_back(NearBox{static_cast<int32_t>(i + 1), Distance(q.point, boxes[i], dimension)});
  }
  std::sort(all.begin(), all.end(), [](const NearBox& a, const NearBox& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.number < b.number;
  });
  all.resize(static_cast<size_t>(q.k));
  return all;
}

// One parameter of the answers suite: the test name, the dataset's settings and the query workload
// run against it.
struct Row {
  const char* name;
  Settings settings;
  QuerySettings query;
};

Settings Dataset(int32_t dimension, std::array<int32_t, 3> world, int32_t boxes,
                 std::array<int32_t, 3> high, bool variable, bool zeroSize,
                 Distribution distribution = Distribution::kUniform) {
  // The seed is fixed at 7, so GenerateBoxes in the test and MakeQueryWorkload rebuild the same
  // boxes from the same settings.
  Settings s;
  s.dimension = dimension;
  s.boxes = boxes;
  // Axes the dimension does not use keep the defaults, whose high range is below the world's.
  for (int32_t axis = 0; axis < dimension; ++axis) {
    s.world[axis] = world[axis];
    s.high[axis] = high[axis];
  }
  s.variable = variable;
  s.allowZeroSize = zeroSize;
  s.distribution = distribution;
  s.mean = world[0] / 2;  // whole numbers: the law takes at most two decimals
  // Integer division: a world of 1000 gives mean 500 and sigma 166.
  s.sigma = world[0] / 6;
  s.seed = 7;
  return s;
}

QuerySettings Workload(std::vector<double> selectivities, std::vector<int32_t> k,
                       QueryCentres centres = QueryCentres::kData) {
  // Query seed 11, 40 range queries for each level and 25 kNN queries for each k, so Uniform1D
  // expects 3 × 40 ranges and 2 × 25 kNN queries.
  QuerySettings q;
  q.querySeed = 11;
  q.rangeQueries = 40;
  q.selectivities = std::move(selectivities);
  q.knnQueries = 25;
  q.k = std::move(k);
  q.centres = centres;
  return q;
}

QuerySettings Windows(std::vector<double> areas, double aspect) {
  // Windows are sized by area fractions instead of selectivities. The test then counts levels from
  // `areas` and skips the count tolerance check, because no target count exists.
  QuerySettings q = Workload({}, {1});
  q.areas = std::move(areas);
  q.aspect = aspect;
  q.centres = QueryCentres::kUniform;
  return q;
}

// gtest prints a parameter with this overload, so failures show the row's name instead of the
// struct's bytes.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// A wide tolerance, for boxes so crowded that counts move in large steps.
QuerySettings Loose(QuerySettings q) {
  // With 0.2 the band is a fifth of the target: Coincident1D at selectivity 0.1 of 500 boxes
  // targets 50 and accepts 40 to 60.
  q.tolerance = 0.2;
  return q;
}

class QueryAnswersTest : public testing::TestWithParam<Row> {};

// Every count and answer is the exhaustive search's; every calibrated count lies within its
// tolerance; the callbacks see the same answers as the vectors.
TEST_P(QueryAnswersTest, AgreeWithExhaustiveSearch) {
  // Boxes are generated here independently with the row's settings and serve as the reference for
  // the exhaustive search.
  const Row& row = GetParam();
  const int32_t d = row.settings.dimension;
  std::vector<Box> boxes;
  ASSERT_TRUE(GenerateBoxes(row.settings, &boxes).ok());
  QueryAnswers answers;
  const StatusOr<QueryWorkload> workload = MakeQueryWorkload(row.settings, row.query, &answers);
  ASSERT_TRUE(workload.ok()) << workload.status().message();

  // Range queries come grouped level by level, rangeQueries to a level. The size check and
  // levelIndex below both rely on that grouping.
  const size_t levels =
      row.query.areas.empty() ? row.query.selectivities.size() : row.query.areas.size();
  ASSERT_EQ(workload->ranges.size(), levels * static_cast<size_t>(row.query.rangeQueries));
  ASSERT_EQ(answers.ranges.size(), workload->ranges.size());
  const double n = static_cast<double>(boxes.size());
  for (size_t i = 0; i < workload->ranges.size(); ++i) {
    const WorkloadRange& q = workload->ranges[i];
    const std::vector<int32_t> expected = BruteRange(boxes, q.box, d);
    EXPECT_EQ(q.count, static_cast<int64_t>(expected.size())) << "range query " << i + 1;
    EXPECT_EQ(answers.ranges[i], expected) << "range query " << i + 1;
    // All three axes are checked. On an axis the dimension does not use, top is 0, so low and high
    // must both be exactly 0 there.
    for (int32_t axis = 0; axis < 3; ++axis) {
      const int32_t top = axis < d ? row.settings.world[axis] : 0;
      EXPECT_TRUE(q.box.low[axis] >= 0 && q.box.low[axis] <= q.box.high[axis] &&
                  q.box.high[axis] <= top)
          << "range query " << i + 1 << " leaves the world on axis " << axis;
    }
    const size_t levelIndex = i / static_cast<size_t>(row.query.rangeQueries);
    const double level = row.query.areas.empty() ? row.query.selectivities[levelIndex]
                                                 : row.query.areas[levelIndex];
    EXPECT_EQ(q.level, level);
    // The band is tolerance × target but never narrower than one box. With tolerance 0 the count
    // may still miss the target by 1.
    if (row.query.areas.empty()) {
      const double target = q.level * n;
      EXPECT_LE(std::fabs(static_cast<double>(q.count) - target),
                std::max(row.query.tolerance * target, 1.0))
          << "range query " << i + 1;
    }
  }

  // kNN queries are grouped the same way, knnQueries to each k in the order given.
  ASSERT_EQ(workload->knn.size(), row.query.k.size() * static_cast<size_t>(row.query.knnQueries));
  ASSERT_EQ(answers.knn.size(), workload->knn.size());
  for (size_t i = 0; i < workload->knn.size(); ++i) {
    const WorkloadKnn& q = workload->knn[i];
    EXPECT_EQ(q.k, row.query.k[i / static_cast<size_t>(row.query.knnQueries)]);
    EXPECT_EQ(answers.knn[i], BruteKnn(boxes, q, d)) << "kNN query " << i + 1;
  }

  std::vector<std::vector<int32_t>> seenRanges;
  std::vector<std::vector<NearBox>> seenKnn;
  // A second run streams answers to callbacks instead of vectors. Each callback's query index is
  // 0-based and counts its own kind from 0, so it must equal the number of answers seen so far.
  // Returning true lets the work continue.
  const StatusOr<QueryWorkload> again = MakeQueryWorkload(
      row.settings, row.query,
      [&](int64_t query, std::span<const int32_t> numbers) {
        EXPECT_EQ(query, static_cast<int64_t>(seenRanges.size()));
        seenRanges.emplace_back(numbers.begin(), numbers.end());
        return true;
      },
      [&](int64_t query, std::span<const NearBox> nearest) {
        EXPECT_EQ(query, static_cast<int64_t>(seenKnn.size()));
        seenKnn.emplace_back(nearest.begin(), nearest.end());
        return true;
      });
  ASSERT_TRUE(again.ok());
  // The workload must be the same whichever way the answers are delivered.
  EXPECT_EQ(again->ranges, workload->ranges);
  EXPECT_EQ(again->knn, workload->knn);
  EXPECT_EQ(seenRanges, answers.ranges);
  EXPECT_EQ(seenKnn, answers.knn);
}

// Each row's dataset holds what it is there for: many coincident boxes (in a world too small to
// keep them apart), zero-size boxes (parcel's cuts of a world too small for its boxes, which
// also touch one another), or neither.
const Row kRows[] = {
    {"Uniform1D", Dataset(1, {1000, 1, 1}, 600, {20, 1, 1}, true, false),
     Workload({0.005, 0.05, 0.5}, {1, 7})},
    {"Coincident1D", Dataset(1, {40, 1, 1}, 500, {2, 1, 1}, false, false),
     Loose(Workload({0.1, 0.4}, {3, 60}))},
    {"ZeroSize1D", Dataset(1, {100, 1, 1}, 400, {3, 1, 1}, false, true, Distribution::kParcel),
     Workload({0.01, 0.1}, {5}, QueryCentres::kUniform)},
    {"Uniform2D", Dataset(2, {700, 500, 1}, 800, {30, 20, 1}, true, false),
     Workload({0.002, 0.01, 0.1}, {1, 10})},
    {"Gauss2D", Dataset(2, {1000, 1000, 1}, 800, {10, 10, 1}, false, false, Distribution::kGauss),
     Workload({0.01, 0.05}, {4}, QueryCentres::kUniform)},
    {"Coincident2D", Dataset(2, {12, 12, 1}, 700, {1, 1, 1}, false, false),
     Workload({0.01, 0.3}, {2, 100})},
    {"ZeroSize2D", Dataset(2, {16, 16, 1}, 600, {2, 2, 1}, false, true, Distribution::kParcel),
     Workload({0.01, 0.1}, {8})},
    {"Uniform3D", Dataset(3, {200, 150, 100}, 700, {20, 20, 20}, true, false),
     Workload({0.003, 0.03}, {1, 12})},
    {"ZeroSize3D", Dataset(3, {8, 8, 8}, 600, {2, 2, 2}, false, true, Distribution::kParcel),
     Workload({0.01, 0.2}, {6}, QueryCentres::kUniform)},
    {"Windows2D", Dataset(2, {700, 700, 1}, 500, {20, 20, 1}, true, false),
     Windows({0.001, 0.1, 1.0}, 2.5)},
    {"Windows3D", Dataset(3, {100, 80, 60}, 400, {9, 9, 9}, true, true), Windows({0.01, 0.5}, 0.5)},
};

// Each row's name becomes its test name, so names must stay unique and use only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Datasets, QueryAnswersTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

// The rows named for coincident or zero-size boxes have many of them.
TEST(QueryDatasetsTest, RowsHoldTheBoxesTheyAreNamedFor) {
  for (const Row& row : kRows) {
    std::vector<Box> boxes;
    ASSERT_TRUE(GenerateBoxes(row.settings, &boxes).ok()) << row.name;
    size_t zero = 0;
    for (const Box& b : boxes) {
      // A box is flat, counted as zero-size, if any used axis has low equal to high.
      bool flat = false;
      for (int32_t axis = 0; axis < row.settings.dimension; ++axis) {
        flat = flat || b.low[axis] == b.high[axis];
      }
      zero += flat ? 1 : 0;
    }
    // Lexicographic order on low, then on high, puts equal boxes side by side, so std::unique can
    // drop the repeats. Copies counts the boxes equal to an earlier one: five identical boxes give
    // 4.
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
      return std::lexicographical_compare(a.low, a.low + 3, b.low, b.low + 3) ||
             (std::equal(a.low, a.low + 3, b.low) &&
              std::lexicographical_compare(a.high, a.high + 3, b.high, b.high + 3));
    });
    const size_t copies =
        boxes.size() - static_cast<size_t>(std::unique(boxes.begin(), boxes.end()) - boxes.begin());
    const std::string name = row.name;
    if (name.starts_with("ZeroSize")) {
      // At least a tenth of the boxes must be zero-size, and in Coincident rows at least half must
      // be copies.
      EXPECT_GE(zero, boxes.size() / 10) << name;
    }
    if (name.starts_with("Coincident")) {
      EXPECT_GE(copies, boxes.size() / 2) << name;
    }
  }
}

// The query seed alone decides the queries: the same seed, the same workload; another, another.
TEST(QueryWorkloadTest, QuerySeedDecidesTheQueries) {
  const Settings settings = Dataset(2, {500, 500, 1}, 1000, {10, 10, 1}, true, false);
  QuerySettings query = Workload({0.01, 0.1}, {3});
  const StatusOr<QueryWorkload> first = MakeQueryWorkload(settings, query);
  const StatusOr<QueryWorkload> second = MakeQueryWorkload(settings, query);
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(first->ranges, second->ranges);
  EXPECT_EQ(first->knn, second->knn);
  // The number of redrawn centres must repeat as well, not only the queries.
  EXPECT_EQ(first->redrawn, second->redrawn);
  // Only the query seed changes. The dataset seed stays 7, so any difference comes from the query
  // draw.
  query.querySeed = 12;
  const StatusOr<QueryWorkload> other = MakeQueryWorkload(settings, query);
  ASSERT_TRUE(other.ok());
  EXPECT_NE(other->ranges, first->ranges);
  EXPECT_NE(other->knn, first->knn);
}

// Only kNN queries, or only range queries, when the other count is 0; their selectivities or k
// are then not checked.
TEST(QueryWorkloadTest, EitherKindAlone) {
  const Settings settings = Dataset(2, {500, 500, 1}, 300, {10, 10, 1}, true, false);
  // A selectivity of 5.0 is outside (0, 1] and would be refused, but with no range queries it is
  // not checked.
  QuerySettings query = Workload({5.0}, {4});
  query.rangeQueries = 0;
  StatusOr<QueryWorkload> knnOnly = MakeQueryWorkload(settings, query);
  ASSERT_TRUE(knnOnly.ok()) << knnOnly.status().message();
  EXPECT_TRUE(knnOnly->ranges.empty());
  EXPECT_EQ(knnOnly->knn.size(), 25u);
  // Here k = 1000 exceeds the 300 boxes, and it passes only because no kNN query is asked.
  query = Workload({0.1}, {1000});
  query.knnQueries = 0;
  StatusOr<QueryWorkload> rangeOnly = MakeQueryWorkload(settings, query);
  ASSERT_TRUE(rangeOnly.ok()) << rangeOnly.status().message();
  EXPECT_EQ(rangeOnly->ranges.size(), 40u);
  EXPECT_TRUE(rangeOnly->knn.empty());
}

// Coincident boxes make counts jump past a narrow band: centres are drawn again, and counted.
TEST(QueryWorkloadTest, CountsCentresDrawnAgain) {
  // 700 boxes of fixed size 1 in a 12 × 12 world coincide heavily. The target is 0.05 × 700 = 35,
  // and with tolerance 0 the band is 34 to 36, so some centres must be redrawn.
  Settings settings = Dataset(2, {12, 12, 1}, 700, {1, 1, 1}, false, false);
  QuerySettings query = Workload({0.05}, {1});
  query.tolerance = 0;
  query.knnQueries = 0;
  const StatusOr<QueryWorkload> workload = MakeQueryWorkload(settings, query);
  ASSERT_TRUE(workload.ok()) << workload.status().message();
  EXPECT_GT(workload->redrawn, 0);
  for (const WorkloadRange& q : workload->ranges) EXPECT_LE(std::abs(q.count - 35), 1);
}

// A callback that returns false stops the work with kStopped, naming the query.
TEST(QueryWorkloadTest, CallbackStops) {
  const Settings settings = Dataset(2, {500, 500, 1}, 300, {10, 10, 1}, true, false);
  const QuerySettings query = Workload({0.1}, {2});
  int calls = 0;
  // The callback returns true for queries 0 to 3 and false for query 4. That makes 5 calls, and
  // the message counts from 1, hence "range query 5". The empty KnnAnswerCallback stands for no
  // kNN consumer.
  StatusOr<QueryWorkload> stopped = MakeQueryWorkload(
      settings, query, [&](int64_t q, std::span<const int32_t>) { return ++calls, q < 4; },
      KnnAnswerCallback());
  EXPECT_EQ(stopped.status().code(), StatusCode::kStopped);
  EXPECT_EQ(stopped.status().message(), "stopped by the consumer at range query 5");
  EXPECT_EQ(calls, 5);
  // The kNN callback returns true only for query 0, so the work stops at index 1, reported as "kNN
  // query 2".
  stopped = MakeQueryWorkload(settings, query, RangeAnswerCallback(),
                              [](int64_t q, std::span<const NearBox>) { return q == 0; });
  EXPECT_EQ(stopped.status().message(), "stopped by the consumer at kNN query 2");
}

// One refusal case: `change` edits otherwise valid settings, and the expected code and exact
// message follow.
struct BadRow {
  const char* name;
  void (*change)(Settings&, QuerySettings&);
  StatusCode code;
  const char* message;
};

void PrintTo(const BadRow& row, std::ostream* out) { *out << row.name; }

class QueryRefusalTest : public testing::TestWithParam<BadRow> {};

// Bad settings fail with a status and the message naming the option, before any box is made.
TEST_P(QueryRefusalTest, FailsWithItsMessage) {
  Settings settings = Dataset(2, {500, 500, 1}, 1000, {10, 10, 1}, true, false);
  QuerySettings query = Workload({0.01}, {3});
  GetParam().change(settings, query);
  QueryAnswers answers;
  // A stale entry is put in first, to show that a failed run leaves the answers empty (checked
  // below).
  answers.ranges.push_back({1});
  const StatusOr<QueryWorkload> workload = MakeQueryWorkload(settings, query, &answers);
  ASSERT_FALSE(workload.ok());
  EXPECT_EQ(workload.status().code(), GetParam().code);
  EXPECT_EQ(workload.status().message(), GetParam().message);
  EXPECT_TRUE(answers.ranges.empty());
}

const BadRow kBadRows[] = {
    {"QuerySeed", [](Settings&, QuerySettings& q) { q.querySeed = 0; },
     StatusCode::kInvalidSetting, "--query-seed: expected a whole number from 1 to 65535, got '0'"},
    {"RangeQueries", [](Settings&, QuerySettings& q) { q.rangeQueries = -1; },
     StatusCode::kInvalidSetting,
     "--range-queries: expected a whole number from 0 to 10000000, got '-1'"},
    {"SelectivityZero", [](Settings&, QuerySettings& q) { q.selectivities = {0.1, 0}; },
     StatusCode::kInvalidSetting,
     "--selectivity: expected fractions greater than 0 and at most 1, got '0'"},
    {"SelectivityAboveOne", [](Settings&, QuerySettings& q) { q.selectivities = {1.5}; },
     StatusCode::kInvalidSetting,
     "--selectivity: expected fractions greater than 0 and at most 1, got '1.5'"},
    {"SelectivityBelowOneBox", [](Settings&, QuerySettings& q) { q.selectivities = {0.0005}; },
     StatusCode::kInvalidSetting,
     "--selectivity: 0.0005 of 1000 boxes targets fewer than one box (0.5)"},
    {"NoSelectivity", [](Settings&, QuerySettings& q) { q.selectivities.clear(); },
     StatusCode::kInvalidSetting, "--selectivity: expected at least one selectivity, got none"},
    {"ToleranceNegative", [](Settings&, QuerySettings& q) { q.tolerance = -0.01; },
     StatusCode::kInvalidSetting, "--tolerance: expected a fraction from 0 to 1, got '-0.01'"},
    {"ToleranceNan", [](Settings&, QuerySettings& q) { q.tolerance = NAN; },
     StatusCode::kInvalidSetting, "--tolerance: expected a fraction from 0 to 1, got 'nan'"},
    {"Area", [](Settings&, QuerySettings& q) { q.areas = {0.5, 2}; },
     StatusCode::kInvalidSetting,
     "--query-area: expected fractions greater than 0 and at most 1, got '2'"},
    {"Aspect", [](Settings&, QuerySettings& q) { q.aspect = 0; }, StatusCode::kInvalidSetting,
     "--query-aspect: expected a number from 0.001 to 1000, got '0'"},
    {"Centres", [](Settings&, QuerySettings& q) { q.centres = static_cast<QueryCentres>(2); },
     StatusCode::kInvalidSetting, "--query-centres: expected data or uniform, got '2'"},
    {"KnnQueries", [](Settings&, QuerySettings& q) { q.knnQueries = 10000001; },
     StatusCode::kInvalidSetting,
     "--knn-queries: expected a whole number from 0 to 10000000, got '10000001'"},
    {"KAboveBoxes", [](Settings&, QuerySettings& q) { q.k = {3, 1001}; },
     StatusCode::kInvalidSetting,
     "--k: expected whole numbers from 1 to 1000, the number of boxes, got '1001'"},
    {"KZero", [](Settings&, QuerySettings& q) { q.k = {0}; }, StatusCode::kInvalidSetting,
     "--k: expected whole numbers from 1 to 1000, the number of boxes, got '0'"},
    {"DatasetFirst", [](Settings& s, QuerySettings& q) { s.boxes = 0, q.querySeed = 0; },
     StatusCode::kInvalidSetting, "--boxes: expected a whole number from 1 to 2147483647, got '0'"},
    // Four places for 1000 boxes: counts move by about 250, past a band of 100 +- 1.
    {"CountsJumpPastTheBand",
     [](Settings& s, QuerySettings& q) {
       // A 3 × 3 world with boxes of fixed size 1 allows only a few distinct places. A selectivity
       // of 0.1 of 1000 boxes with tolerance 0 gives a band of 100 ± 1.
       s.world[0] = s.world[1] = 3, s.high[0] = s.high[1] = 1, s.variable = false;
       q.selectivities = {0.1}, q.tolerance = 0;
     },
     StatusCode::kRefused,
     "range query 1 (selectivity 0.1, 100 +- 1 boxes): 1001 centres in a row found no box whose "
     "count is within the tolerance (counts jump past it, as where many boxes coincide, or the "
     "world holds too few boxes)"},
};

// The name is converted to std::string, which gtest's name generator returns.
INSTANTIATE_TEST_SUITE_P(Settings, QueryRefusalTest, testing::ValuesIn(kBadRows),
                         [](const testing::TestParamInfo<BadRow>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace pelmora
