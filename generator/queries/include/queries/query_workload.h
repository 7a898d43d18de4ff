// Query workloads over a dataset: range queries calibrated to a target selectivity, windows of
// a fixed share of the world, and k-nearest-neighbour points, each reproducible from a seed.
//
// The world. Query corners lie in 1..size[axis] on each axis of the dimension, as a dataset's
// boxes do. A query's shape follows from one whole number e, its x extent
// (x2 - x1): the y extent (and in 3D the z extent, too) is e / aspect rounded to the nearest
// whole number (halves away from zero), so the aspect ratio is x extent : y extent = aspect : 1,
// and in 3D x : y : z = aspect : 1 : 1. Each extent is then capped at size - 1 on its axis (the
// span of 1..size). The box is centred on its centre c (held doubled, as 2c, so that a box's centre is
// exact): x1 = floor((2c - extent) / 2), x2 = x1 + extent, then moved (not shrunk) to lie inside
// the world. So a larger e gives a box that contains the smaller one: counts grow with e.
//
// Reproducibility. Every draw is one of Pelmora's RandomSource (the caller seeds it with the
// query seed) and the draw order is fixed: for each query, in order of the levels and then of
// the queries, its centre's draws (see CentreLaw), again for each centre drawn again. No
// standard library distribution is used. The decisions that shape a query (the extent from the
// aspect ratio, whether a count is within its tolerance, the next extent tried) are integer
// arithmetic or single IEEE 754 double operations (+, -, x, /, rounding to whole numbers), each
// correctly rounded, with no fused multiply-add: the same seed gives the same queries on every
// platform.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <pelmora/box.h>
#include <pelmora/status.h>

#include "numbers/random_source.h"
#include "queries/box_index.h"

namespace pelmora {

// Where the centres of queries (the points of kNN queries) come from.
enum class CentreLaw : int32_t {
  // The centre of a box of the dataset: one Below(N) chooses it (box i + 1 of the span). A kNN
  // point is that centre rounded down on each axis.
  kData = 0,
  // Uniform over the world: for each axis x, y, z of the dimension one Below(2 x size - 1) gives
  // 2c - 2, 2c in 2..2 x size (kNN: one Below(size) gives the coordinate less 1, 1..size).
  kUniform = 1,
};

// The dimension and the size of the world on each axis, each 1..kCoordinateLimit (a dataset's
// world: 1..100000). Axes the dimension does not use are ignored.
struct QueryWorld {
  int32_t dimension = 2;
  int32_t size[3] = {1000, 1000, 1000};
};

// Range queries at target selectivities.
struct RangeSettings {
  // The levels s, each in (0, 1] with s x N >= 1: the target count is s x N.
  std::vector<double> selectivities;
  int32_t queriesPerLevel = 1000;  // 1..10000000
  // T in [0, 1]: a query's exact count c satisfies |c - s x N| <= max(T x s x N, 1).
  double tolerance = 0.01;
  double aspect = 1.0;  // x extent : y extent, 0.001..1000 (see the top of this header)
  CentreLaw centres = CentreLaw::kData;
  // A centre whose counts jump past the tolerance band (say, many boxes at one place) is drawn
  // again; a query that needs more than this many new centres fails the workload. 0..10000000.
  int32_t redrawLimit = 1000;
};

// Windows covering a fixed share of the world, with no count target.
struct WindowSettings {
  // The shares f of the world's area (1D length, 3D volume), each in (0, 1]: of the extents of
  // the shape above, those whose product is nearest to f x the world's product (the smaller e
  // on a tie), the same for every centre.
  std::vector<double> fractions;
  int32_t queriesPerLevel = 1000;  // 1..10000000
  double aspect = 1.0;             // 0.001..1000
  CentreLaw centres = CentreLaw::kUniform;
};

// One range query or window: its box, its level (the target selectivity, or the window's share
// of the world) and its exact count.
struct RangeQuery {
  Box box;
  double level = 0.0;
  int64_t count = 0;

  friend bool operator==(const RangeQuery&, const RangeQuery&) = default;
};

struct RangeWorkload {
  std::vector<RangeQuery> queries;  // level by level, in the order of the settings
  int64_t redrawn = 0;              // centres drawn again, over all queries
  int64_t counted = 0;              // exact counts taken to shape the queries
};

// Makes settings.selectivities.size() x settings.queriesPerLevel range queries over the boxes
// that index holds. boxes are the boxes index was built from, in the same order (the centres of
// kData); they may be empty for kUniform. Fails with kInvalidSetting for settings out of their
// limits (the message names the setting and its limits), with kRefused when a query cannot reach
// its tolerance within the redraw limit (the message names the query, its target and why).
// With workers > 1 the searches of several centres run on a second thread; the queries, the
// counts reported and where random is left are the same.
StatusOr<RangeWorkload> MakeRangeQueries(const BoxIndex& index, std::span<const Box> boxes,
                                         const QueryWorld& world, const RangeSettings& settings,
                                         RandomSource& random, int workers = 1);

// Makes settings.fractions.size() x settings.queriesPerLevel windows with their exact counts.
// Fails with kInvalidSetting as above.
StatusOr<RangeWorkload> MakeWindowQueries(const BoxIndex& index, std::span<const Box> boxes,
                                          const QueryWorld& world, const WindowSettings& settings,
                                          RandomSource& random);

// k-nearest-neighbour queries.
struct KnnSettings {
  int32_t queries = 1000;  // 1..10000000
  int32_t k = 10;          // 1..N
  CentreLaw points = CentreLaw::kData;
};

struct KnnQuery {
  QueryPoint point;
  int32_t k = 0;

  friend bool operator==(const KnnQuery&, const KnnQuery&) = default;
};

// Makes settings.queries points; their answers are index.Nearest(point, k). Fails with
// kInvalidSetting for settings out of their limits (k above the number of boxes among them).
StatusOr<std::vector<KnnQuery>> MakeKnnQueries(const BoxIndex& index, std::span<const Box> boxes,
                                               const QueryWorld& world, const KnnSettings& settings,
                                               RandomSource& random);

}  // namespace pelmora
