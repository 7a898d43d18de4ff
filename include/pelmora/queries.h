// Query workloads with exact answers: range queries at a target selectivity (or windows of a
// fixed share of the world) and k-nearest-neighbour queries, for the dataset of a Settings,
// reproducibly from a query seed.
//
// Semantics. Boxes are closed: a query box q and a box b intersect when on every axis of the
// dimension q.low <= b.high and b.low <= q.high. The distance from a point to a box is the
// squared Euclidean distance to the closed box (0 inside), a whole number; ties go to the smaller
// box number. Box numbers are the dataset's, from 1.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "pelmora/box.h"
#include "pelmora/settings.h"
#include "pelmora/status.h"

namespace pelmora {

// Where query centres (kNN points) come from: the centre of a random box of the dataset, or
// uniform over the world (--query-centres data|uniform).
enum class QueryCentres : int32_t { kData = 0, kUniform = 1 };

// The settings of a workload; the dataset is a Settings of its own. Each field names its
// pelmora-gen option; the Python module takes the same names with underscores as keywords.
struct QuerySettings {
  int32_t querySeed = 1;  // --query-seed: 1..65535 (pelmora-gen draws one when it is not given)
  // --range-queries: queries per level, 0 for none. The levels are the selectivities, or the
  // areas when areas are given.
  int32_t rangeQueries = 0;
  // --selectivity: fractions s of the box count N, each in (0, 1] with s x N >= 1; a query's exact
  // count c lies within max(tolerance x s x N, 1) of s x N.
  std::vector<double> selectivities = {0.0001, 0.001, 0.01};
  double tolerance = 0.01;  // --tolerance: 0..1
  // --query-area: windows of these fractions of the world's area (1D length, 3D volume), each in
  // (0, 1], with no count target, in place of the selectivities.
  std::vector<double> areas;
  double aspect = 1.0;  // --query-aspect: x extent : y extent (and : z extent), 0.001..1000
  QueryCentres centres = QueryCentres::kData;  // --query-centres
  int32_t knnQueries = 0;                      // --knn-queries: points per k, 0 for none
  std::vector<int32_t> k = {10};               // --k: each 1..N
};

// One range query (or fixed-area window): its box (corners inside the world, 0..world[axis] on
// each axis of the dimension; unused axes 0), its level (the target selectivity, or the window's
// share of the world) and the exact number of the dataset's boxes that intersect it.
struct WorkloadRange {
  Box box;
  double level = 0.0;
  int64_t count = 0;

  friend bool operator==(const WorkloadRange&, const WorkloadRange&) = default;
};

// One k-nearest-neighbour query: its point (0..world[axis] on each axis of the dimension; unused
// axes 0) and its k.
struct WorkloadKnn {
  int32_t point[3] = {0, 0, 0};
  int32_t k = 0;

  friend bool operator==(const WorkloadKnn&, const WorkloadKnn&) = default;
};

// The queries of a workload, in the order they are drawn: the range queries level by level (the
// selectivities, or the areas when areas are given, in their order; rangeQueries of each), then
// the kNN points k by k (knnQueries for each k, in its order).
struct QueryWorkload {
  std::vector<WorkloadRange> ranges;
  std::vector<WorkloadKnn> knn;
  // Centres drawn again because no query around them came within the tolerance (coincident
  // boxes, counts that jump past the band); always 0 for windows.
  int64_t redrawn = 0;
};

// One box of a kNN answer: its number (from 1) and its squared Euclidean distance to the point.
struct NearBox {
  int32_t number = 0;
  int64_t distance = 0;

  friend bool operator==(const NearBox&, const NearBox&) = default;
};

// The exact answers of a workload, query by query in the workload's order.
struct QueryAnswers {
  std::vector<std::vector<int32_t>> ranges;  // the numbers of the intersecting boxes, ascending
  std::vector<std::vector<NearBox>> knn;     // the k nearest boxes, nearest first, ties by number
};

// Checks query against its limits for the dataset of settings (whose box count is N), in the
// order of the fields: querySeed 1..65535; rangeQueries and knnQueries 0..10000000; each
// selectivity in (0, 1] with s x N >= 1 (unless areas are given or rangeQueries is 0); tolerance
// 0..1; each area in (0, 1]; aspect 0.001..1000; centres data or uniform; each k 1..N (unless
// knnQueries is 0). Fails with kInvalidSetting and a message naming the setting by its option.
// Does not check settings itself (see Validate).
Status ValidateQueries(const Settings& settings, const QuerySettings& query);

// Called with each range query's answer, in the workload's order: query is its position in
// QueryWorkload::ranges (from 0), numbers the boxes that intersect it, ascending. The span lives
// only for the call. Returning false stops the work.
using RangeAnswerCallback =
    std::function<bool(int64_t query, std::span<const int32_t> numbers)>;
// As above for the kNN queries: the min(k, N) nearest boxes, nearest first (ties by number).
using KnnAnswerCallback = std::function<bool(int64_t query, std::span<const NearBox> nearest)>;

// Regenerates the dataset of settings in memory (validated as Generate validates it), indexes
// it, and makes the workload of query, reproducibly from query.querySeed: the same settings give
// the same queries. Fails with the status of Validate or ValidateQueries (kInvalidSetting), the
// run's when it cannot place its boxes, or kRefused when a range query cannot reach its
// tolerance (every centre tried jumps past it) or a level targets more boxes than the world
// holds. Never throws; memory that cannot be had is kRefused.
StatusOr<QueryWorkload> MakeQueryWorkload(const Settings& settings, const QuerySettings& query);

// As MakeQueryWorkload, with the exact answers of every query handed to range and knn (either
// may be empty: those answers are not computed), range queries first, on the calling thread.
// "stopped by the consumer at range query Q" (or "kNN query Q", Q from 1) when a callback
// returned false: kStopped, and the workload is not returned.
StatusOr<QueryWorkload> MakeQueryWorkload(const Settings& settings, const QuerySettings& query,
                                          const RangeAnswerCallback& range,
                                          const KnnAnswerCallback& knn);

// As MakeQueryWorkload, with the answers into *answers (cleared first).
StatusOr<QueryWorkload> MakeQueryWorkload(const Settings& settings, const QuerySettings& query,
                                          QueryAnswers* answers);

}  // namespace pelmora
