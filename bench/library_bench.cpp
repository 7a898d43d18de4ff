// The library's generation as a program calling it sees it: boxes per second through the
// per-box callback, in blocks and into a std::vector, no text formatted.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <vector>

#include "pelmora/generate.h"

namespace pelmora {
namespace {

// args: box count, distribution (0 uniform, 1 Gauss, 2 skewed); 3D with the default world.
Settings BenchSettings(const benchmark::State& state) {
  Settings settings;
  settings.boxes = static_cast<int32_t>(state.range(0));
  settings.distribution = static_cast<Distribution>(state.range(1));
  return settings;
}

// Boxes per second of run(settings), which makes the boxes and returns its status.
template <typename Run>
void MeasureRuns(benchmark::State& state, Run run) {
  const Settings settings = BenchSettings(state);
  for (auto _ : state) {
    const Status status = run(settings);
    if (!status.ok()) state.SkipWithError(status.message().c_str());
  }
  state.SetItemsProcessed(state.iterations() * settings.boxes);
}

void BM_GenerateCallback(benchmark::State& state) {
  MeasureRuns(state, [](const Settings& settings) {
    int64_t sum = 0;
    const Status status = Generate(settings, [&sum](const Box& box) {
      sum += box.low[0];
      return true;
    });
    benchmark::DoNotOptimize(sum);
    return status;
  });
}
BENCHMARK(BM_GenerateCallback)
    ->ArgNames({"boxes", "dist"})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({100000, 2})
    ->Unit(benchmark::kMillisecond);

void BM_GenerateBlocks(benchmark::State& state) {
  MeasureRuns(state, [](const Settings& settings) {
    int64_t sum = 0;
    const Status status = GenerateBlocks(settings, [&sum](int64_t, std::span<const Box> boxes) {
      for (const Box& box : boxes) sum += box.low[0];
      return true;
    });
    benchmark::DoNotOptimize(sum);
    return status;
  });
}
BENCHMARK(BM_GenerateBlocks)
    ->ArgNames({"boxes", "dist"})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond);

void BM_GenerateBoxes(benchmark::State& state) {
  std::vector<Box> boxes;
  MeasureRuns(state, [&boxes](const Settings& settings) {
    const Status status = GenerateBoxes(settings, &boxes);
    benchmark::DoNotOptimize(boxes.data());
    return status;
  });
}
BENCHMARK(BM_GenerateBoxes)
    ->ArgNames({"boxes", "dist"})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pelmora

BENCHMARK_MAIN();
