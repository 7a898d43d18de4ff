// The files of a query workload, written through an Output (files/output_file.h): the queries as
// CSV and their exact answers. Lines end in LF, as the dataset's CSV does. Queries are numbered
// from 1 in the order given; real numbers are written as the shortest text that reads back as
// the same double (std::to_chars).
//
// Each writer only writes: the caller completes and commits the output (with the others of its
// command, as one transaction) or discards it. Each returns the output's status after its last
// write.
#pragma once

#include <cstdint>
#include <span>

#include <pelmora/status.h>

#include "files/output_file.h"
#include "queries/box_index.h"
#include "queries/query_workload.h"

namespace pelmora {

// Range queries and windows: `query,selectivity,x1,y1,z1,x2,y2,z2,count` with only the columns
// of the dimension (2D: `query,selectivity,x1,y1,x2,y2,count`), then one row per query; the
// selectivity column holds the level (the target selectivity, or a window's share of the world).
// REQUIRES: 1 <= dimension <= 3.
Status WriteRangeQueries(int32_t dimension, std::span<const RangeQuery> queries, Output& out);

// kNN queries: `query,k,x,y,z` with only the columns of the dimension, then one row per query.
// REQUIRES: 1 <= dimension <= 3.
Status WriteKnnQueries(int32_t dimension, std::span<const KnnQuery> queries, Output& out);

// The answers of range queries, one line per query: `Q:` and ` n` for each box n that
// intersects it, ascending (`3: 17 250 251`; `4:` for none). The lists are computed as they are
// written, so memory holds one list at a time.
Status WriteRangeAnswers(const BoxIndex& index, std::span<const RangeQuery> queries, Output& out);

// The answers of kNN queries, one line per query: `Q:` and its k boxes, nearest first (ties by
// the smaller number).
Status WriteKnnAnswers(const BoxIndex& index, std::span<const KnnQuery> queries, Output& out);

}  // namespace pelmora
