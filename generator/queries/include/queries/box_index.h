// An index over the boxes of a dataset that answers range and nearest-neighbour queries exactly.
//
// Semantics (every answer is exact, whatever the index does inside):
// - Boxes and query boxes are closed, with whole-number corners. A query q and a box b intersect
//   when q.low <= b.high and b.low <= q.high on every axis of the dimension.
// - The distance from a point to a box is the squared Euclidean distance to the closed box (0 for
//   a point inside or on it), a whole number held in int64. Coordinates of boxes and points lie
//   within +-kCoordinateLimit, so a distance is below 3 x 2^60 and never overflows.
// - Nearest boxes are ordered by (distance, box number): of two boxes at the same distance the
//   smaller number comes first.
//
// The index is Boost.Geometry's R-tree, bulk loaded (packed) once; it keeps each box as its
// corners of the dimension and its number (2D: 20 bytes a box; with the room the nodes keep
// free, about 26 bytes a box in all, measured), not the caller's boxes. Boost answers the range
// predicate with the same closed comparisons of integers as above (the tests check this against
// brute force); its nearest-neighbour search only proposes candidates, and the exact answer is
// settled in integer arithmetic here.
//
// A BoxIndex is immutable once built; const calls may run on several threads at once.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <pelmora/box.h>
#include <pelmora/status.h>

namespace pelmora {

// The largest magnitude of a coordinate the index takes, 2^29 (worlds are at most 100000).
inline constexpr int32_t kCoordinateLimit = int32_t{1} << 29;

// A query point: whole-number coordinates; axes the dimension does not use are ignored.
struct QueryPoint {
  int32_t at[3] = {0, 0, 0};

  friend bool operator==(const QueryPoint&, const QueryPoint&) = default;
};

// One answer of a nearest-neighbour query.
struct Neighbour {
  int32_t number = 0;    // the box's number in its dataset
  int64_t distance = 0;  // squared Euclidean distance from the query point, >= 0

  friend bool operator==(const Neighbour&, const Neighbour&) = default;
};

// Whether query and box intersect as closed boxes on the axes 0..dimension-1.
bool BoxesIntersect(const Box& query, const Box& box, int32_t dimension);

// The squared Euclidean distance from point to the closed box on the axes 0..dimension-1.
int64_t SquaredDistance(const QueryPoint& point, const Box& box, int32_t dimension);

class BoxIndex {
 public:
  // Builds the index of boxes, where boxes[i] has the number numbers[i], or i + 1 when numbers is
  // empty (a dataset's boxes in order). Numbers must be >= 1 and need not be distinct or ordered,
  // but answers name boxes only by them. Fails with kInvalidSetting for a dimension outside 1..3,
  // a box whose low corner lies above its high corner or with a coordinate beyond
  // +-kCoordinateLimit, numbers of another length than boxes or a number below 1; with kRefused
  // when the memory for the index cannot be had. No box is kept from the caller's storage: boxes
  // may be released after the call.
  static StatusOr<BoxIndex> Build(int32_t dimension, std::span<const Box> boxes,
                                  std::span<const int32_t> numbers = {});

  BoxIndex(BoxIndex&&) noexcept;
  BoxIndex& operator=(BoxIndex&&) noexcept;
  ~BoxIndex();

  int32_t dimension() const;
  int64_t size() const;  // the number of boxes

  // How many boxes intersect query (closed).
  int64_t Count(const Box& query) const;

  // The numbers of the boxes that intersect query, ascending (a number held by several boxes
  // appears once for each).
  std::vector<int32_t> Intersecting(const Box& query) const;

  // The min(k, size()) boxes nearest to point by (distance, number), nearest first. k <= 0 gives
  // none. Workloads check k against the dataset before they ask (see MakeKnnQueries).
  // REQUIRES: point's coordinates within +-kCoordinateLimit.
  std::vector<Neighbour> Nearest(const QueryPoint& point, int32_t k) const;

  // The inner index, one implementation per dimension (box_index.cpp).
  class Tree;

 private:
  explicit BoxIndex(std::unique_ptr<Tree> tree);
  std::unique_ptr<Tree> tree_;
};

}  // namespace pelmora
