// pelmora-gen's query workloads: the dataset of a run generated in memory and indexed, its
// queries made from the query seed, and the workload's files.
//
// The workload file (the default format) is self-describing, with LF line ends: the 16 lines of
// a dataset file's header (the dataset's settings, its seed and the workload's own name), the
// workload header (queries/query_settings.h: "Query Workload:", one line per setting with the
// query seed, "Start of Queries:"), an empty line, one line per query numbered from 1, range
// queries first, level by level, then kNN queries, k by k:
//   "N: range LEVEL X1 [Y1 [Z1]] X2 [Y2 [Z2]] COUNT"  (LEVEL: the selectivity or window share)
//   "N: knn K X [Y [Z]]"
// then an empty line and "End of Queries.". The answers file numbers its lines the same way.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/input_file.h"
#include "files/output_file.h"
#include "formats/dataset_header.h"
#include "pelmora/queries.h"
#include "pelmora/status.h"
#include "queries/box_index.h"
#include "queries/query_workload.h"
#include "settings/run_plan.h"

namespace pelmora {

struct Workload {
  RunPlan plan;  // the dataset's settings and seed
  RandomSource afterBoxes;  // where the dataset's last draw left its source (for its picture)
  QuerySettings settings;
  std::unique_ptr<BoxIndex> index;
  RangeWorkload range;  // range queries or windows, level by level
  std::vector<KnnQuery> knn;  // kNN queries, k by k
  int64_t Queries() const { return static_cast<int64_t>(range.queries.size() + knn.size()); }
};

// The boxes a picture draws over the dataset: the range queries, and each kNN point as a box
// of no size.
std::vector<Box> QueryBoxes(const Workload& workload);

// Generates the boxes of dataset (its seed is the run's), indexes them and makes the queries of
// settings from a source seeded with settings.querySeed: the range queries (or windows) of
// every level, then settings.knnQueries points for each k. Fails with the dataset run's status,
// or the engine's (kInvalidSetting for settings the dataset cannot take: s x N < 1, k > N).
StatusOr<Workload> MakeWorkload(const Settings& dataset, const QuerySettings& settings,
                                int workers);

// The workload file as described above, naming outputName in the dataset's header.
Status WriteWorkloadFile(const Workload& workload, std::string_view outputName, Output& out);

// The queries as CSV (queries/query_files.h); a workload of one kind of query only.
Status WriteWorkloadCsv(const Workload& workload, Output& out);

// The exact answers, one line per query numbered as in the workload file.
Status WriteWorkloadAnswers(const Workload& workload, Output& out, int workers);

// The headers of a file that may be a workload: its dataset header, and its workload header
// when one follows. bytes receives everything read from input so far.
struct FileHeaders {
  DatasetHeader dataset;
  std::optional<QuerySettings> queries;
};
// Fails as ReadDatasetHeaderOf does: the input's own status, or kUnreadable with
// "'name': cannot read the header: line N: ...".
StatusOr<FileHeaders> ReadFileHeaders(Input& input, const std::string& name, std::string* bytes);

// Whether bytes, the start of a file, hold a dataset header followed by a workload header's
// first line.
bool IsWorkloadFile(std::string_view bytes);

// Compares a workload file's bytes with what its headers make: ok when identical; kDiffers with
// the first line that differs, or that the file is truncated or goes on after its footer.
Status CompareWorkload(std::string_view expected, std::string_view found);

// Reads the whole of input after what bytes already holds, appending it.
Status ReadRest(Input& input, std::string* bytes);

// Checks the answers in input (the answers file's format) against the exact answers of
// workload. Range answers are compared as sets (any order, each box once); kNN answers as lists,
// nearest first with ties by the smaller box number. Ok when all agree; kDiffers naming the
// first query that differs and how; the input's own status when it cannot be read.
Status CheckAnswers(const Workload& workload, Input& input);

}  // namespace pelmora
