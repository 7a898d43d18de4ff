#include "queries/box_index.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <iterator>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/geometry/strategies/strategies.hpp>
#include <boost/iterator/counting_iterator.hpp>
#include <boost/iterator/transform_iterator.hpp>

namespace pelmora {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

bool BoxesIntersect(const Box& query, const Box& box, int32_t dimension) {
  for (int32_t axis = 0; axis < dimension; ++axis) {
    if (query.low[axis] > box.high[axis] || box.low[axis] > query.high[axis]) return false;
  }
  return true;
}

int64_t SquaredDistance(const QueryPoint& point, const Box& box, int32_t dimension) {
  int64_t sum = 0;
  for (int32_t axis = 0; axis < dimension; ++axis) {
    const int64_t p = point.at[axis];
    int64_t gap = 0;
    if (p < box.low[axis]) gap = box.low[axis] - p;
    if (p > box.high[axis]) gap = p - box.high[axis];
    sum += gap * gap;
  }
  return sum;
}

namespace {

// floor(sqrt(v)) for v >= 0, exact: the double root only starts the integer correction.
int64_t FloorSqrt(int64_t v) {
  int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
  while (r > 0 && r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Sorts box numbers (>= 1) ascending: a least-significant-digit radix sort of 11-bit digits for
// long lists (linear; a comparison sort dominated the time of long answers), std::sort for short.
void SortNumbers(std::vector<int32_t>& numbers) {
  if (numbers.size() < 512) {
    std::sort(numbers.begin(), numbers.end());
    return;
  }
  const uint32_t largest = static_cast<uint32_t>(*std::max_element(numbers.begin(), numbers.end()));
  std::vector<int32_t> other(numbers.size());
  for (int shift = 0; shift < 32 && (largest >> shift) != 0; shift += 11) {
    std::size_t start[2049] = {};
    for (const int32_t n : numbers) ++start[((static_cast<uint32_t>(n) >> shift) & 2047u) + 1];
    for (int d = 0; d < 2048; ++d) start[d + 1] += start[d];
    for (const int32_t n : numbers) other[start[(static_cast<uint32_t>(n) >> shift) & 2047u]++] = n;
    numbers.swap(other);
  }
}

// Discards what a query finds; the query returns how many it found.
struct DiscardOutput {
  using iterator_category = std::output_iterator_tag;
  using value_type = void;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = void;
  DiscardOutput& operator*() { return *this; }
  DiscardOutput& operator++() { return *this; }
  DiscardOutput operator++(int) { return *this; }
  template <typename T>
  DiscardOutput& operator=(const T&) {
    return *this;
  }
};

// Calls a function with each value a query finds.
template <typename F>
struct CallOutput {
  using iterator_category = std::output_iterator_tag;
  using value_type = void;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = void;
  F* f;
  CallOutput& operator*() { return *this; }
  CallOutput& operator++() { return *this; }
  CallOutput operator++(int) { return *this; }
  template <typename T>
  CallOutput& operator=(const T& value) {
    (*f)(value);
    return *this;
  }
};

}  // namespace

class BoxIndex::Tree {
 public:
  virtual ~Tree() = default;
  virtual int32_t dimension() const = 0;
  virtual int64_t size() const = 0;
  virtual int64_t Count(const Box& query) const = 0;
  virtual std::vector<int32_t> Intersecting(const Box& query) const = 0;
  virtual std::vector<Neighbour> Nearest(const QueryPoint& point, int32_t k) const = 0;
};

namespace {

// The R-tree of one dimension. A value is the box's corners and its number: 4 x (2D + 1) bytes;
// intervals are held as rectangles of height 0 at y = 0 (Boost's nearest search takes no
// one-dimensional points), 20 bytes. Packed once; never changed.
template <int D>
class RTree final : public BoxIndex::Tree {
  static constexpr int kAxes = D < 2 ? 2 : D;
  using Point = bg::model::point<int32_t, kAxes, bg::cs::cartesian>;
  using Rect = bg::model::box<Point>;
  using Value = std::pair<Rect, int32_t>;
  // Up to 32 values a node (the packing fills them; nothing is inserted later): against 16, a
  // tenth less memory at the same speed of queries.
  using Tree = bgi::rtree<Value, bgi::quadratic<32>>;

  // The caller's boxes and numbers (null: numbers are positions + 1).
  struct Source {
    const Box* boxes = nullptr;
    const int32_t* numbers = nullptr;
  };
  // Makes the values one by one while the packing reads them, so that no array of values
  // stands beside the tree while it is built. The packing keeps an iterator (with this) and a
  // centre for every box while it works: one pointer here keeps that at 24 bytes a box.
  struct MakeValue {
    const Source* source = nullptr;
    Value operator()(std::size_t i) const {
      const Box& b = source->boxes[i];
      Point low, high;
      SetCorner(low, b.low);
      SetCorner(high, b.high);
      return Value(Rect(low, high),
                   source->numbers != nullptr ? source->numbers[i] : static_cast<int32_t>(i + 1));
    }
  };

  static void SetCorner(Point& point, const int32_t (&at)[3]) {
    bg::set<0>(point, at[0]);
    bg::set<1>(point, D > 1 ? at[1] : 0);
    if constexpr (D > 2) bg::set<2>(point, at[2]);
  }

  static Box ToBox(const Rect& r) {
    Box b;
    b.low[0] = bg::get<bg::min_corner, 0>(r);
    b.high[0] = bg::get<bg::max_corner, 0>(r);
    if constexpr (D > 1) {
      b.low[1] = bg::get<bg::min_corner, 1>(r);
      b.high[1] = bg::get<bg::max_corner, 1>(r);
    }
    if constexpr (D > 2) {
      b.low[2] = bg::get<bg::min_corner, 2>(r);
      b.high[2] = bg::get<bg::max_corner, 2>(r);
    }
    return b;
  }

  static Rect ToRect(const Box& b) {
    Point low, high;
    SetCorner(low, b.low);
    SetCorner(high, b.high);
    return Rect(low, high);
  }

 public:
  RTree(std::span<const Box> boxes, std::span<const int32_t> numbers)
      : tree_(MakeTree(boxes, numbers)) {}

  int32_t dimension() const override { return D; }
  int64_t size() const override { return static_cast<int64_t>(tree_.size()); }

  int64_t Count(const Box& query) const override {
    return static_cast<int64_t>(tree_.query(bgi::intersects(ToRect(query)), DiscardOutput()));
  }

  std::vector<int32_t> Intersecting(const Box& query) const override {
    std::vector<int32_t> numbers;
    auto add = [&numbers](const Value& v) { numbers.push_back(v.second); };
    tree_.query(bgi::intersects(ToRect(query)), CallOutput<decltype(add)>{&add});
    SortNumbers(numbers);
    return numbers;
  }

  // Boost's nearest() proposes k boxes; the largest exact distance among them, bound, is at
  // least the k-th smallest distance. Every box within bound lies in the square (cube) of half
  // side floor(sqrt(bound)) around the point, which the exact range predicate collects; their
  // exact order decides. So neither Boost's distance arithmetic nor its order of ties matters.
  std::vector<Neighbour> Nearest(const QueryPoint& point, int32_t k) const override {
    std::vector<Neighbour> result;
    const int64_t n = std::min<int64_t>(k, size());
    if (n <= 0) return result;
    Point p;
    SetCorner(p, point.at);
    int64_t bound = 0;
    auto proposed = [&](const Value& v) {
      bound = std::max(bound, SquaredDistance(point, ToBox(v.first), D));
    };
    tree_.query(bgi::nearest(p, static_cast<unsigned>(n)),
                CallOutput<decltype(proposed)>{&proposed});
    const int64_t reach = FloorSqrt(bound);
    Box around;
    for (int axis = 0; axis < D; ++axis) {
      around.low[axis] = ClampToInt32(int64_t{point.at[axis]} - reach);
      around.high[axis] = ClampToInt32(int64_t{point.at[axis]} + reach);
    }
    auto keep = [&](const Value& v) {
      const int64_t d = SquaredDistance(point, ToBox(v.first), D);
      if (d <= bound) result.push_back(Neighbour{v.second, d});
    };
    tree_.query(bgi::intersects(ToRect(around)), CallOutput<decltype(keep)>{&keep});
    auto closer = [](const Neighbour& a, const Neighbour& b) {
      return a.distance != b.distance ? a.distance < b.distance : a.number < b.number;
    };
    if (static_cast<int64_t>(result.size()) > n) {
      std::nth_element(result.begin(), result.begin() + (n - 1), result.end(), closer);
      result.resize(static_cast<std::size_t>(n));
    }
    std::sort(result.begin(), result.end(), closer);
    return result;
  }

 private:
  static Tree MakeTree(std::span<const Box> boxes, std::span<const int32_t> numbers) {
    const Source source{boxes.data(), numbers.empty() ? nullptr : numbers.data()};
    const MakeValue make{&source};
    auto first = boost::make_transform_iterator(boost::counting_iterator<std::size_t>(0), make);
    auto last =
        boost::make_transform_iterator(boost::counting_iterator<std::size_t>(boxes.size()), make);
    return Tree(first, last);
  }

  Tree tree_;
};

std::string CheckBoxes(int32_t dimension, std::span<const Box> boxes,
                       std::span<const int32_t> numbers) {
  if (dimension < 1 || dimension > 3) {
    return "the index takes dimension 1, 2 or 3 (got " + std::to_string(dimension) + ")";
  }
  if (!numbers.empty() && numbers.size() != boxes.size()) {
    return "the index was given " + std::to_string(numbers.size()) + " box numbers for " +
           std::to_string(boxes.size()) + " boxes";
  }
  if (boxes.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    return "the index takes at most 2147483647 boxes (got " + std::to_string(boxes.size()) + ")";
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const int64_t number = numbers.empty() ? static_cast<int64_t>(i + 1) : numbers[i];
    if (number < 1) {
      return "box numbers start at 1 (box " + std::to_string(i + 1) + " has the number " +
             std::to_string(number) + ")";
    }
    for (int32_t axis = 0; axis < dimension; ++axis) {
      const Box& b = boxes[i];
      if (b.low[axis] > b.high[axis]) {
        return "box " + std::to_string(number) +
               " has its low corner above its high corner on axis " + "xyz"[axis];
      }
      if (b.low[axis] < -kCoordinateLimit || b.high[axis] > kCoordinateLimit) {
        return "box " + std::to_string(number) + " lies beyond the coordinates the index takes (" +
               std::to_string(kCoordinateLimit) + " in magnitude)";
      }
    }
  }
  return {};
}

}  // namespace

BoxIndex::BoxIndex(std::unique_ptr<Tree> tree) : tree_(std::move(tree)) {}
BoxIndex::BoxIndex(BoxIndex&&) noexcept = default;
BoxIndex& BoxIndex::operator=(BoxIndex&&) noexcept = default;
BoxIndex::~BoxIndex() = default;

StatusOr<BoxIndex> BoxIndex::Build(int32_t dimension, std::span<const Box> boxes,
                                   std::span<const int32_t> numbers) {
  if (std::string fault = CheckBoxes(dimension, boxes, numbers); !fault.empty()) {
    return Status::InvalidSetting(std::move(fault));
  }
  try {
    std::unique_ptr<Tree> tree;
    if (dimension == 1) tree = std::make_unique<RTree<1>>(boxes, numbers);
    if (dimension == 2) tree = std::make_unique<RTree<2>>(boxes, numbers);
    if (dimension == 3) tree = std::make_unique<RTree<3>>(boxes, numbers);
    return BoxIndex(std::move(tree));
  } catch (const std::bad_alloc&) {
    return Status::Refused("not enough memory for the index of " + std::to_string(boxes.size()) +
                           " boxes");
  } catch (const std::exception& e) {
    return Status::Refused(std::string("the index could not be built: ") + e.what());
  }
}

int32_t BoxIndex::dimension() const {
  return tree_->dimension();
}
int64_t BoxIndex::size() const {
  return tree_->size();
}
int64_t BoxIndex::Count(const Box& query) const {
  return tree_->Count(query);
}
std::vector<int32_t> BoxIndex::Intersecting(const Box& query) const {
  return tree_->Intersecting(query);
}
std::vector<Neighbour> BoxIndex::Nearest(const QueryPoint& point, int32_t k) const {
  return tree_->Nearest(point, k);
}

}  // namespace pelmora
