// Query workloads over 2D Gauss datasets (world 100000 x 100000, mean 50000, sigma 10000, box
// extents 1..100): the index's bulk load, range queries calibrated to three selectivities,
// their exact counts and lists, the files, and kNN queries. The datasets are made once per
// size and kept; their making is not timed.
//
//   queries_bench --benchmark_filter=Range   the workload of 3 levels x 1000 range queries
//   queries_bench --benchmark_filter=Knn     1000 kNN queries, k = 100, over 10^6 and 10^7 boxes
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "laws/box_stream.h"
#include "laws/distributions.h"
#include "queries/box_index.h"
#include "queries/query_files.h"
#include "queries/query_workload.h"

namespace pelmora {
namespace {

constexpr int32_t kWorldSize = 100000;
const QueryWorld kWorld{2, {kWorldSize, kWorldSize, 0}};

class KeepBoxes final : public BoxConsumer {
 public:
  bool Accept(int64_t, std::span<const Box> boxes) override {
    kept->insert(kept->end(), boxes.begin(), boxes.end());
    return true;
  }
  std::vector<Box>* kept;
};

const std::vector<Box>& GaussBoxes(int64_t count) {
  static std::map<int64_t, std::vector<Box>> made;
  std::vector<Box>& boxes = made[count];
  if (boxes.empty()) {
    BoxRecipe recipe;
    recipe.dimension = 2;
    recipe.boxCount = static_cast<int32_t>(count);
    recipe.world[0] = recipe.world[1] = kWorldSize;
    recipe.high[0] = recipe.high[1] = 100;
    recipe.variableSize = true;
    recipe.kind = kGauss;
    recipe.param1 = 50000.0f;
    recipe.param2 = 10000.0f;
    boxes.reserve(static_cast<size_t>(count));
    RandomSource random(1);
    KeepBoxes keep;
    keep.kept = &boxes;
    StreamBoxes(recipe, random, keep, AttemptLimits(), 2);
  }
  return boxes;
}

const BoxIndex& GaussIndex(int64_t count) {
  static std::map<int64_t, std::unique_ptr<BoxIndex>> built;
  std::unique_ptr<BoxIndex>& index = built[count];
  if (!index) index = std::make_unique<BoxIndex>(BoxIndex::Build(2, GaussBoxes(count)).value());
  return *index;
}

RangeSettings ThreeLevels() {
  RangeSettings settings;
  settings.selectivities = {0.0001, 0.001, 0.01};
  settings.queriesPerLevel = 1000;
  settings.tolerance = 0.05;
  settings.centres = CentreLaw::kData;
  return settings;
}

// The bulk load; arg: the number of boxes.
void BM_BuildIndex(benchmark::State& state) {
  const std::vector<Box>& boxes = GaussBoxes(state.range(0));
  size_t held = 0;
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks;
    StatusOr<BoxIndex> index = BoxIndex::Build(2, boxes);
    held = mallinfo2().uordblks - before;
    benchmark::DoNotOptimize(index.ok());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // The heap the built index holds (glibc's count of allocated bytes), per box.
  state.counters["bytes_per_box"] = static_cast<double>(held) / static_cast<double>(state.range(0));
}
BENCHMARK(BM_BuildIndex)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Shaping the 3000 range queries (the exact counts of the search included).
void BM_RangeCalibration(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(1));
  const BoxIndex& index = GaussIndex(state.range(0));
  const std::vector<Box>& boxes = GaussBoxes(state.range(0));
  int64_t redrawn = 0, counted = 0;
  for (auto _ : state) {
    RandomSource random(42);
    const StatusOr<RangeWorkload> workload =
        MakeRangeQueries(index, boxes, kWorld, ThreeLevels(), random, workers);
    if (!workload.ok()) state.SkipWithError(workload.status().message().c_str());
    redrawn = workload->redrawn;
    counted = workload->counted;
  }
  state.counters["redrawn"] = static_cast<double>(redrawn);
  state.counters["counts"] = static_cast<double>(counted);
}
BENCHMARK(BM_RangeCalibration)
    ->ArgNames({"boxes", "workers"})
    ->Args({1000000, 1})
    ->Args({1000000, 2})
    ->Unit(benchmark::kMillisecond);

// The exact lists of the 3000 queries, without writing them.
void BM_RangeLists(benchmark::State& state) {
  const BoxIndex& index = GaussIndex(state.range(0));
  RandomSource random(42);
  const StatusOr<RangeWorkload> workload =
      MakeRangeQueries(index, GaussBoxes(state.range(0)), kWorld, ThreeLevels(), random);
  int64_t listed = 0;
  for (auto _ : state) {
    listed = 0;
    for (const RangeQuery& q : workload->queries) listed += index.Intersecting(q.box).size();
  }
  state.counters["ids"] = static_cast<double>(listed);
}
BENCHMARK(BM_RangeLists)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The queries' CSV and the answers file (its lists computed as it is written), into memory.
void BM_RangeFiles(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(1));
  const BoxIndex& index = GaussIndex(state.range(0));
  RandomSource random(42);
  const StatusOr<RangeWorkload> workload =
      MakeRangeQueries(index, GaussBoxes(state.range(0)), kWorld, ThreeLevels(), random);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string csv, answers;
    MemoryOutput csvOut(&csv), answersOut(&answers);
    benchmark::DoNotOptimize(WriteRangeQueries(2, workload->queries, csvOut).ok());
    benchmark::DoNotOptimize(WriteRangeAnswers(index, workload->queries, answersOut, workers).ok());
    (void)csvOut.Commit();
    (void)answersOut.Commit();
    bytes = csv.size() + answers.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_RangeFiles)
    ->ArgNames({"boxes", "workers"})
    ->Args({1000000, 1})
    ->Args({1000000, 2})
    ->Unit(benchmark::kMillisecond);

// The whole range workload from the boxes: bulk load, calibration, both files (into memory).
void BM_RangeWhole(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(1));
  const std::vector<Box>& boxes = GaussBoxes(state.range(0));
  for (auto _ : state) {
    const StatusOr<BoxIndex> index = BoxIndex::Build(2, boxes);
    RandomSource random(42);
    const StatusOr<RangeWorkload> workload =
        MakeRangeQueries(*index, boxes, kWorld, ThreeLevels(), random, workers);
    std::string csv, answers;
    MemoryOutput csvOut(&csv), answersOut(&answers);
    benchmark::DoNotOptimize(WriteRangeQueries(2, workload->queries, csvOut).ok());
    benchmark::DoNotOptimize(
        WriteRangeAnswers(*index, workload->queries, answersOut, workers).ok());
  }
}
BENCHMARK(BM_RangeWhole)
    ->ArgNames({"boxes", "workers"})
    ->Args({1000000, 1})
    ->Args({1000000, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// 1000 kNN queries, k = 100, points from the data: the points, then the answers file (the
// exact nearest boxes computed as it is written), on an index already built.
void BM_Knn(benchmark::State& state) {
  const BoxIndex& index = GaussIndex(state.range(0));
  const std::vector<Box>& boxes = GaussBoxes(state.range(0));
  for (auto _ : state) {
    RandomSource random(42);
    const StatusOr<std::vector<KnnQuery>> queries =
        MakeKnnQueries(index, boxes, kWorld, KnnSettings{1000, 100, CentreLaw::kData}, random);
    std::string csv, answers;
    MemoryOutput csvOut(&csv), answersOut(&answers);
    benchmark::DoNotOptimize(WriteKnnQueries(2, *queries, csvOut).ok());
    benchmark::DoNotOptimize(WriteKnnAnswers(index, *queries, answersOut).ok());
  }
}
BENCHMARK(BM_Knn)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// The same with the bulk load of the index timed too.
void BM_KnnWhole(benchmark::State& state) {
  const std::vector<Box>& boxes = GaussBoxes(state.range(0));
  for (auto _ : state) {
    const StatusOr<BoxIndex> index = BoxIndex::Build(2, boxes);
    RandomSource random(42);
    const StatusOr<std::vector<KnnQuery>> queries =
        MakeKnnQueries(*index, boxes, kWorld, KnnSettings{1000, 100, CentreLaw::kData}, random);
    std::string answers;
    MemoryOutput answersOut(&answers);
    benchmark::DoNotOptimize(WriteKnnAnswers(*index, *queries, answersOut).ok());
  }
}
BENCHMARK(BM_KnnWhole)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace pelmora

BENCHMARK_MAIN();
