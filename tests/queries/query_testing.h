// Datasets made by the box stream, and the brute-force answers the index is checked against.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "laws/box_stream.h"
#include "numbers/random_source.h"
#include "queries/box_index.h"

namespace pelmora {

// One dataset of the tests: a law or family of the box stream in a small world.
struct DatasetRow {
  const char* name;
  int32_t dimension;
  int32_t kind;  // DistributionKind
  // param1 and param2 go into the recipe unchanged; their meaning depends on the kind.
  float param1 = 0.0f;
  float param2 = 0.0f;
  bool zeroSize = false;  // extents from 0 (zero-size boxes among them)
  // Defaults: 3000 boxes in a world of 200 on each axis, with extents up to high, 12.
  int32_t boxes = 3000;
  int32_t world = 200;
  int32_t high = 12;
};

inline void PrintTo(const DatasetRow& row, std::ostream* os) {
  *os << row.name;
}

class KeepBoxes final : public BoxConsumer {
 public:
  // Keeps every batch and returns true, so the stream always runs to its end.
  bool Accept(int64_t, std::span<const Box> boxes) override {
    kept.insert(kept.end(), boxes.begin(), boxes.end());
    return true;
  }
  std::vector<Box> kept;
};

inline BoxRecipe RecipeOf(const DatasetRow& row) {
  BoxRecipe recipe;
  recipe.dimension = row.dimension;
  recipe.boxCount = row.boxes;
  // All three axes get the world and high, whatever the dimension.
  for (int axis = 0; axis < 3; ++axis) {
    recipe.world[axis] = row.world;
    recipe.high[axis] = row.high;
  }
  recipe.variableSize = true;
  recipe.zeroSizeAllowed = row.zeroSize;
  recipe.kind = row.kind;
  recipe.param1 = row.param1;
  recipe.param2 = row.param2;
  return recipe;
}

// Seed 7 by default, so every test of a row gets the same boxes. A failed stream is recorded, but
// whatever was kept is still returned.
inline std::vector<Box> MakeDataset(const DatasetRow& row, uint32_t seed = 7) {
  RandomSource random(seed);
  KeepBoxes keep;
  const StreamResult result = StreamBoxes(RecipeOf(row), random, keep);
  EXPECT_EQ(result.end, StreamEnd::kCompleted) << result.message;
  return keep.kept;
}

inline BoxIndex BuildIndex(int32_t dimension, std::span<const Box> boxes,
                           std::span<const int32_t> numbers = {}) {
  StatusOr<BoxIndex> index = BoxIndex::Build(dimension, boxes, numbers);
  EXPECT_TRUE(index.ok()) << index.status().message();
  return std::move(index).value();
}

inline int32_t NumberOf(size_t i, std::span<const int32_t> numbers) {
  // Given numbers win when there are any; otherwise a box is named by its position plus one, so
  // the first box is 1.
  return numbers.empty() ? static_cast<int32_t>(i + 1) : numbers[i];
}

inline std::vector<int32_t> BruteIntersecting(int32_t dimension, std::span<const Box> boxes,
                                              const Box& query,
                                              std::span<const int32_t> numbers = {}) {
  std::vector<int32_t> found;
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (BoxesIntersect(query, boxes[i], dimension)) found.push_back(NumberOf(i, numbers));
  }
  // Ascending by number: the order that the index's lists must match.
  std::sort(found.begin(), found.end());
  return found;
}

inline std::vector<Neighbour> BruteNearest(int32_t dimension, std::span<const Box> boxes,
                                           const QueryPoint& point, int32_t k,
                                           std::span<const int32_t> numbers = {}) {
  std::vector<Neighbour> all;
  for (size_t i = 0; i < boxes.size(); ++i) {
    all.push_back({NumberOf(i, numbers), SquaredDistance(point, boxes[i], dimension)});
  }
  std::sort(all.begin(), all.end(), [](const Neighbour& a, const Neighbour& b) {
    // Nearest first, and ties go to the smaller number.
    return a.distance != b.distance ? a.distance < b.distance : a.number < b.number;
  });
  // max(k, 0) makes a negative k give nothing, and a k above the box count keeps every box.
  all.resize(std::min<size_t>(all.size(), static_cast<size_t>(std::max(k, 0))));
  return all;
}

inline std::ostream& operator<<(std::ostream& os, const Neighbour& n) {
  // Shows a neighbour as number@distance in gtest failure messages.
  return os << n.number << "@" << n.distance;
}

}  // namespace pelmora
