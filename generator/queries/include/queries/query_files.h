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
// written, a batch of queries at a time (at most 256 queries and, beyond the first, 4194304 box
// numbers, by the count each query carries), so memory stays bounded. With workers > 1 a second
// thread computes part of each batch; the bytes are the same. Writing stops at the output's
// first failure. The first query is numbered firstNumber (the next after the queries of another
// kind written before them into the same file).
Status WriteRangeAnswers(const BoxIndex& index, std::span<const RangeQuery> queries, Output& out,
                         int workers = 1, int64_t firstNumber = 1);

// The answers of kNN queries, one line per query: `Q:` and its k boxes, nearest first (ties by
// the smaller number); batches and workers as above.
Status WriteKnnAnswers(const BoxIndex& index, std::span<const KnnQuery> queries, Output& out,
                       int workers = 1, int64_t firstNumber = 1);

}  // namespace pelmora
