// Makes a query workload for a dataset and prints each range query's box, its target and its
// exact count, then the nearest boxes of a few kNN points.
//
//   query_workload [BOXES]    (BOXES defaults to 100000)
#include <pelmora/pelmora.h>

#include <charconv>
#include <cstdio>
#include <span>
#include <string_view>

int main(int argc, char** argv) {
  pelmora::Settings settings;  // pelmora-gen's defaults, here 2D Gauss boxes in 1000 x 1000
  settings.dimension = 2;
  settings.world = {1000, 1000, 50};
  settings.high = {10, 10, 20};
  settings.variable = true;
  settings.distribution = pelmora::Distribution::kGauss;
  settings.mean = 500;
  settings.sigma = 150;
  settings.boxes = 100000;
  if (argc > 1) {
    const std::string_view text = argv[1];
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), settings.boxes);
    if (error != std::errc() || end != text.data() + text.size()) {
      std::fprintf(stderr, "query_workload: BOXES must be a whole number, got '%s'\n", argv[1]);
      return 2;
    }
  }

  pelmora::QuerySettings query;  // the default levels 0.0001, 0.001, 0.01 with tolerance 0.01
  query.querySeed = 42;
  query.rangeQueries = 4;
  query.knnQueries = 3;
  query.k = {5};
  // The answers come to these callbacks: the range queries' box numbers ascending, the kNN
  // points' nearest boxes nearest first. Here only the kNN answers are printed.
  const auto ranges = [](int64_t, std::span<const int32_t>) { return true; };
  const auto knn = [](int64_t q, std::span<const pelmora::NearBox> nearest) {
    std::printf("knn %lld: nearest", static_cast<long long>(q + 1));
    for (const pelmora::NearBox& n : nearest) std::printf(" %d", n.number);
    std::printf(" squared distances");
    for (const pelmora::NearBox& n : nearest) {
      std::printf(" %lld", static_cast<long long>(n.distance));
    }
    std::printf("\n");
    return true;
  };
  const pelmora::StatusOr<pelmora::QueryWorkload> workload =
      pelmora::MakeQueryWorkload(settings, query, ranges, knn);
  if (!workload.ok()) {
    std::fprintf(stderr, "query_workload: %s\n", workload.status().message().c_str());
    return 1;
  }
  // One line per range query: its number, its level, the target s x N, its corners and its count.
  for (size_t i = 0; i < workload->ranges.size(); ++i) {
    const pelmora::WorkloadRange& r = workload->ranges[i];
    std::printf("range %zu: selectivity %g target %g box %d,%d,%d,%d count %lld\n", i + 1, r.level,
                r.level * settings.boxes, r.box.low[0], r.box.low[1], r.box.high[0],
                r.box.high[1], static_cast<long long>(r.count));
  }
  std::printf("%zu range queries, %zu kNN points, %lld centres drawn again\n",
              workload->ranges.size(), workload->knn.size(),
              static_cast<long long>(workload->redrawn));
  return 0;
}
