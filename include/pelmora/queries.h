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

}  // namespace pelmora
