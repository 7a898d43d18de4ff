// Writes a dataset and query workloads over it with their answers, for the check of the answers
// against libspatialindex (rtree_check.py):
//
//   query_driver FOLDER DIMENSION KIND SEED
//
// makes 3000 boxes of the distribution kind (0 uniform, 1 Gauss, 2 skewed, 3.. the families) in
// a world of 1000 (1D: 30000) with extents 0..20, then copies of 300 of them (ties), and writes
// into FOLDER: boxes.csv (id,x1,...,x2,...), range.csv and range_answers.txt (3 selectivities x 50
// queries, then 2 window shares x 25), knn.csv and knn_answers.txt (100 points from the data, k =
// 10, then 100 uniform points, k = 37). Exit status 0 when everything was written.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "laws/box_stream.h"
#include "queries/box_index.h"
#include "queries/query_files.h"
#include "queries/query_workload.h"

namespace pelmora {
namespace {

class KeepBoxes final : public BoxConsumer {
 public:
  bool Accept(int64_t, std::span<const Box> boxes) override {
    kept.insert(kept.end(), boxes.begin(), boxes.end());
    return true;
  }
  std::vector<Box> kept;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "query_driver: %s\n", message.c_str());
  return 1;
}

Status WriteFile(const std::string& name, const std::function<Status(Output&)>& write) {
  const std::unique_ptr<Output> out = OpenOutputFile(name, "query file");
  if (Status status = write(*out); !status.ok()) return status;
  return out->Commit();
}

int Run(const std::string& folder, int32_t dimension, int32_t kind, uint32_t seed) {
  BoxRecipe recipe;
  recipe.dimension = dimension;
  recipe.boxCount = 3000;
  // Intervals get a longer world, so that a thousandth of them can be found alone.
  const int32_t worldSize = dimension == 1 ? 30000 : 1000;
  for (int axis = 0; axis < 3; ++axis) {
    recipe.world[axis] = worldSize;
    recipe.high[axis] = 20;
  }
  recipe.variableSize = true;
  recipe.zeroSizeAllowed = true;
  recipe.kind = kind;
  recipe.param1 = kind == 1 ? worldSize / 2.0f : 1.0f;
  recipe.param2 = worldSize / 6.0f;
  RandomSource random(seed);
  KeepBoxes keep;
  const StreamResult made = StreamBoxes(recipe, random, keep);
  if (made.end != StreamEnd::kCompleted) return Fail(made.message);
  std::vector<Box> boxes = keep.kept;
  for (size_t i = 0; i < 300; ++i) boxes.push_back(boxes[i * 7]);

  StatusOr<BoxIndex> index = BoxIndex::Build(dimension, boxes);
  if (!index.ok()) return Fail(index.status().message());
  QueryWorld world{dimension, {worldSize, worldSize, worldSize}};
  RandomSource queries(seed + 1);
  RangeSettings range;
  range.selectivities = {0.001, 0.01, 0.1};
  range.queriesPerLevel = 50;
  StatusOr<RangeWorkload> ranges = MakeRangeQueries(*index, boxes, world, range, queries);
  if (!ranges.ok()) return Fail(ranges.status().message());
  WindowSettings windows;
  windows.fractions = {0.001, 0.02};
  windows.queriesPerLevel = 25;
  const StatusOr<RangeWorkload> windowed =
      MakeWindowQueries(*index, boxes, world, windows, queries);
  if (!windowed.ok()) return Fail(windowed.status().message());
  ranges->queries.insert(ranges->queries.end(), windowed->queries.begin(), windowed->queries.end());
  StatusOr<std::vector<KnnQuery>> knn =
      MakeKnnQueries(*index, boxes, world, KnnSettings{100, 10, CentreLaw::kData}, queries);
  const StatusOr<std::vector<KnnQuery>> uniform =
      MakeKnnQueries(*index, boxes, world, KnnSettings{100, 37, CentreLaw::kUniform}, queries);
  if (!knn.ok() || !uniform.ok()) return Fail("the kNN queries could not be made");
  knn->insert(knn->end(), uniform->begin(), uniform->end());

  const std::vector<std::pair<std::string, std::function<Status(Output&)>>> files = {
      {"boxes.csv",
       [&](Output& out) {
         std::string text = dimension == 1   ? "id,x1,x2\n"
                            : dimension == 2 ? "id,x1,y1,x2,y2\n"
                                             : "id,x1,y1,z1,x2,y2,z2\n";
         for (size_t i = 0; i < boxes.size(); ++i) {
           text += std::to_string(i + 1);
           for (const int32_t* corner : {boxes[i].low, boxes[i].high}) {
             for (int axis = 0; axis < dimension; ++axis) {
               text.append(",").append(std::to_string(corner[axis]));
             }
           }
           text += "\n";
         }
         out.Write(text);
         return out.status();
       }},
      {"range.csv",
       [&](Output& out) { return WriteRangeQueries(dimension, ranges->queries, out); }},
      {"range_answers.txt",
       [&](Output& out) { return WriteRangeAnswers(*index, ranges->queries, out); }},
      {"knn.csv", [&](Output& out) { return WriteKnnQueries(dimension, *knn, out); }},
      {"knn_answers.txt", [&](Output& out) { return WriteKnnAnswers(*index, *knn, out); }},
  };
  for (const auto& [name, write] : files) {
    if (Status status = WriteFile(folder + "/" + name, write); !status.ok()) {
      return Fail(status.message());
    }
  }
  return 0;
}

}  // namespace
}  // namespace pelmora

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: query_driver FOLDER DIMENSION KIND SEED\n");
    return 2;
  }
  const int dimension = std::atoi(argv[2]), kind = std::atoi(argv[3]), seed = std::atoi(argv[4]);
  if (dimension < 1 || dimension > 3 || kind < 0 || kind > 7 || seed < 1) {
    std::fprintf(stderr, "query_driver: DIMENSION 1..3, KIND 0..7, SEED >= 1\n");
    return 2;
  }
  return pelmora::Run(argv[1], dimension, kind, static_cast<uint32_t>(seed));
}
