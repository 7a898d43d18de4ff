#include "queries/query_workload.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "laws/shared_loop.h"

namespace pelmora {

namespace {

constexpr int32_t kMaxQueries = 10'000'000;
constexpr double kMinAspect = 0.001;
constexpr double kMaxAspect = 1000.0;

// The shortest text that reads back as value.
std::string Real(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// The y (and z) extent of x extent e: e / aspect, rounded to the nearest whole number.
int64_t CrossExtent(int64_t e, double aspect) {
  return std::llround(static_cast<double>(e) / aspect);
}

int64_t Extent(int64_t e, double aspect, int32_t axis, const QueryWorld& world) {
  const int64_t wanted = axis == 0 ? e : CrossExtent(e, aspect);
  return std::min<int64_t>(wanted, world.size[axis] - 1);
}

// The product of the extents of x extent e: exact in a double (at most 100000^3 < 2^53 for
// worlds of a dataset; for larger worlds only the choice between two close extents could move).
double Measure(int64_t e, double aspect, const QueryWorld& world) {
  double m = 1.0;
  for (int32_t axis = 0; axis < world.dimension; ++axis) {
    m *= static_cast<double>(Extent(e, aspect, axis, world));
  }
  return m;
}

// The smallest x extent whose box covers the world on every axis.
int64_t CoveringExtent(double aspect, const QueryWorld& world) {
  int64_t e = std::max(world.size[0] - 1, 1);
  for (int32_t axis = 1; axis < world.dimension; ++axis) {
    while (CrossExtent(e, aspect) < world.size[axis] - 1) e *= 2;
  }
  // Down to the smallest such e: coverage grows with e.
  int64_t lo = 0, hi = e;  // hi covers, lo does not (or is 0)
  auto covers = [&](int64_t x) {
    for (int32_t axis = 0; axis < world.dimension; ++axis) {
      if ((axis == 0 ? x : CrossExtent(x, aspect)) < world.size[axis] - 1) return false;
    }
    return true;
  };
  if (covers(0)) return 0;
  while (hi - lo > 1) {
    const int64_t mid = lo + (hi - lo) / 2;
    (covers(mid) ? hi : lo) = mid;
  }
  return hi;
}

// The box of x extent e around the doubled centre centre2 (2c on each axis), as described in
// query_workload.h. REQUIRES: e >= 0.
Box QueryBoxAround(const int64_t centre2[3], int64_t e, double aspect, const QueryWorld& world) {
  Box box;
  for (int32_t axis = 0; axis < world.dimension; ++axis) {
    const int64_t extent = Extent(e, aspect, axis, world);
    // floor((2c - extent) / 2) for either sign.
    const int64_t twice = centre2[axis] - extent;
    int64_t low = twice >= 0 ? twice / 2 : -((-twice + 1) / 2);
    low = std::clamp<int64_t>(low, 1, world.size[axis] - extent);
    box.low[axis] = static_cast<int32_t>(low);
    box.high[axis] = static_cast<int32_t>(low + extent);
  }
  return box;
}

std::string CheckWorld(const QueryWorld& world) {
  if (world.dimension < 1 || world.dimension > 3) {
    return "queries take dimension 1, 2 or 3 (got " + std::to_string(world.dimension) + ")";
  }
  for (int32_t axis = 0; axis < world.dimension; ++axis) {
    if (world.size[axis] < 1 || world.size[axis] > kCoordinateLimit) {
      return std::string("the world's size on axis ") + "xyz"[axis] + " must be 1.." +
             std::to_string(kCoordinateLimit) + " (got " + std::to_string(world.size[axis]) + ")";
    }
  }
  return {};
}

std::string CheckCommon(const BoxIndex& index, std::span<const Box> boxes, const QueryWorld& world,
                        CentreLaw centres, int32_t queries, const char* queriesName) {
  if (std::string fault = CheckWorld(world); !fault.empty()) return fault;
  if (world.dimension != index.dimension()) {
    return "the queries' dimension " + std::to_string(world.dimension) + " is not the index's, " +
           std::to_string(index.dimension());
  }
  if (queries < 1 || queries > kMaxQueries) {
    return std::string(queriesName) + " must be 1.." + std::to_string(kMaxQueries) + " (got " +
           std::to_string(queries) + ")";
  }
  if (centres != CentreLaw::kData && centres != CentreLaw::kUniform) {
    return "centres come from the data or are uniform over the world";
  }
  if (centres == CentreLaw::kData) {
    if (static_cast<int64_t>(boxes.size()) != index.size()) {
      return "centres from the data need the " + std::to_string(index.size()) +
             " boxes of the index (got " + std::to_string(boxes.size()) + ")";
    }
    if (boxes.empty()) return "centres from the data need at least one box";
  }
  return {};
}

std::string CheckAspect(double aspect) {
  if (!(aspect >= kMinAspect && aspect <= kMaxAspect)) {
    return "the aspect ratio (x extent : y extent) must be " + Real(kMinAspect) + ".." +
           Real(kMaxAspect) + " (got " + Real(aspect) + ")";
  }
  return {};
}

// The doubled centre of the next query.
void DrawCentre(CentreLaw law, std::span<const Box> boxes, const QueryWorld& world,
                RandomSource& random, int64_t centre2[3]) {
  if (law == CentreLaw::kData) {
    const Box& b = boxes[static_cast<size_t>(random.Below(static_cast<int32_t>(boxes.size())))];
    for (int32_t axis = 0; axis < 3; ++axis) {
      centre2[axis] = axis < world.dimension ? int64_t{b.low[axis]} + b.high[axis] : 0;
    }
    return;
  }
  for (int32_t axis = 0; axis < 3; ++axis) {
    centre2[axis] = axis < world.dimension ? 2 + random.Below(2 * world.size[axis] - 1) : 0;
  }
}

// The tolerance band of a target count: |c - target| <= max(T x target, 1), in doubles (each
// operation correctly rounded, so the same everywhere).
struct Band {
  double target;
  double width;
  int Compare(int64_t count) const {  // -1 below, 0 within, +1 above
    const double off = static_cast<double>(count) - target;
    if (std::fabs(off) <= width) return 0;
    return off < 0 ? -1 : 1;
  }
};

enum class Search { kFound, kJumps };

// Centres tried at once on two threads: enough to share, few to try in vain past the last query.
constexpr int32_t kCentreBatch = 32;

// One centre tried: drawn in order, its search run on any thread.
struct Tried {
  int64_t centre2[3] = {0, 0, 0};
  RandomSource after;  // the source right after the centre's draws
  bool found = false;
  RangeQuery query;
  int64_t counted = 0;
};

// Runs work over 0..count-1, shared with the second thread of loop where there is one.
void ForEach(SharedLoop* loop, size_t count, const SharedLoop::Work& work) {
  if (loop != nullptr) {
    loop->Run(count, 1, work);
  } else {
    work(0, count);
  }
}

// Finds an x extent whose count lies in band, by interpolation on the measure of the box
// (counts grow roughly with it) kept inside a bracket [lo, hi] that bisection shrinks whenever
// interpolation did not halve it. covering is the extent of the whole world, inWorld its count,
// not below the band. Leaves the query in *found.
Search FindExtent(const BoxIndex& index, const int64_t centre2[3], const QueryWorld& world,
                  double aspect, const Band& band, int64_t covering, int64_t inWorld,
                  int64_t& counted, RangeQuery* found) {
  auto countAt = [&](int64_t e, int64_t* count) {
    const Box box = QueryBoxAround(centre2, e, aspect, world);
    *count = index.Count(box);
    ++counted;
    return box;
  };
  int64_t lo = 0, hi = covering;
  int64_t cLo = 0, cHi = inWorld;
  Box box = countAt(lo, &cLo);
  if (band.Compare(cLo) == 0) {
    found->box = box;
    found->count = cLo;
    return Search::kFound;
  }
  if (band.Compare(cLo) > 0) return Search::kJumps;
  bool bisect = false;
  while (hi - lo > 1) {
    int64_t e = lo + (hi - lo) / 2;
    if (!bisect) {
      const double mLo = Measure(lo, aspect, world), mHi = Measure(hi, aspect, world);
      const double wanted = mLo + (band.target - static_cast<double>(cLo)) * (mHi - mLo) /
                                      static_cast<double>(cHi - cLo);
      // The smallest e in (lo, hi) whose measure reaches wanted.
      int64_t a = lo, b = hi;
      while (b - a > 1) {
        const int64_t mid = a + (b - a) / 2;
        (Measure(mid, aspect, world) >= wanted ? b : a) = mid;
      }
      e = std::clamp<int64_t>(b, lo + 1, hi - 1);
    }
    const int64_t before = hi - lo;
    int64_t c = 0;
    box = countAt(e, &c);
    const int side = band.Compare(c);
    if (side == 0) {
      found->box = box;
      found->count = c;
      return Search::kFound;
    }
    if (side < 0) {
      lo = e;
      cLo = c;
    } else {
      hi = e;
      cHi = c;
    }
    // Interpolation that did not halve the bracket gives way to one bisection.
    bisect = !bisect && 2 * (hi - lo) > before;
  }
  if (band.Compare(cHi) == 0) {  // only the whole world is within the band
    found->box = QueryBoxAround(centre2, hi, aspect, world);
    found->count = cHi;
    return Search::kFound;
  }
  return Search::kJumps;
}

}  // namespace

StatusOr<RangeWorkload> MakeRangeQueries(const BoxIndex& index, std::span<const Box> boxes,
                                         const QueryWorld& world, const RangeSettings& settings,
                                         RandomSource& random, int workers) {
  std::string fault = CheckCommon(index, boxes, world, settings.centres, settings.queriesPerLevel,
                                  "the number of queries per level");
  if (fault.empty()) fault = CheckAspect(settings.aspect);
  if (fault.empty() && !(settings.tolerance >= 0.0 && settings.tolerance <= 1.0)) {
    fault = "the tolerance must be a fraction, 0..1 (got " + Real(settings.tolerance) + ")";
  }
  if (fault.empty() && (settings.redrawLimit < 0 || settings.redrawLimit > kMaxQueries)) {
    fault = "the redraw limit must be 0.." + std::to_string(kMaxQueries) + " (got " +
            std::to_string(settings.redrawLimit) + ")";
  }
  if (fault.empty() && settings.selectivities.empty()) fault = "no selectivity was given";
  const double n = static_cast<double>(index.size());
  for (const double s : settings.selectivities) {
    if (!fault.empty()) break;
    if (!(s > 0.0 && s <= 1.0)) {
      fault = "a selectivity must be in (0, 1] (got " + Real(s) + ")";
    } else if (s * n < 1.0) {
      fault = "selectivity " + Real(s) + " of " + std::to_string(index.size()) +
              " boxes targets fewer than one box (" + Real(s * n) + ")";
    }
  }
  if (!fault.empty()) return Status::InvalidSetting(std::move(fault));

  RangeWorkload workload;
  workload.queries.reserve(settings.selectivities.size() *
                           static_cast<size_t>(settings.queriesPerLevel));
  const std::unique_ptr<SharedLoop> loop = workers > 1 ? std::make_unique<SharedLoop>() : nullptr;
  const int64_t covering = CoveringExtent(settings.aspect, world);
  // Whatever the centre, the covering box is the whole world.
  const int64_t centre0[3] = {0, 0, 0};
  const Box worldBox = QueryBoxAround(centre0, covering, settings.aspect, world);
  const int64_t inWorld = index.Count(worldBox);
  ++workload.counted;
  for (const double s : settings.selectivities) {
    const double target = s * n;
    const Band band{target, std::max(settings.tolerance * target, 1.0)};
    if (band.Compare(inWorld) < 0) {
      return Status::Refused("selectivity " + Real(s) + " targets " + Real(target) +
                             " boxes, but the world holds only " + std::to_string(inWorld) +
                             " of the " + std::to_string(index.size()));
    }
    // Centres are drawn in order and tried in batches (on two threads with workers > 1); they
    // are then taken in order, as one thread would take them, and the source is left after the
    // last centre taken: centres tried ahead and not needed change nothing.
    int32_t made = 0;
    int32_t failedInRow = 0;  // centres of the current query that jumped past the band
    while (made < settings.queriesPerLevel) {
      const int32_t left = settings.queriesPerLevel - made;
      const size_t batch = loop ? static_cast<size_t>(std::clamp(left, 2, kCentreBatch)) : 1;
      std::vector<Tried> tried(batch);
      for (Tried& t : tried) {
        DrawCentre(settings.centres, boxes, world, random, t.centre2);
        t.after = random;
        t.query.level = s;
      }
      ForEach(loop.get(), batch, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
          Tried& t = tried[i];
          t.found = FindExtent(index, t.centre2, world, settings.aspect, band, covering, inWorld,
                               t.counted, &t.query) == Search::kFound;
        }
      });
      for (const Tried& t : tried) {
        workload.counted += t.counted;
        if (t.found) {
          workload.queries.push_back(t.query);
          failedInRow = 0;
          if (++made == settings.queriesPerLevel) {
            random = t.after;
            break;
          }
          continue;
        }
        if (failedInRow == settings.redrawLimit) {
          return Status::Refused(
              "range query " + std::to_string(workload.queries.size() + 1) + " (selectivity " +
              Real(s) + ", " + Real(target) + " +- " + Real(band.width) +
              " boxes): " + std::to_string(failedInRow + 1) +
              " centres in a row found no box whose count is within the tolerance (counts jump "
              "past it, as where many boxes coincide, or the world holds too few boxes)");
        }
        ++failedInRow;
        ++workload.redrawn;
      }
    }
  }
  return workload;
}

StatusOr<RangeWorkload> MakeWindowQueries(const BoxIndex& index, std::span<const Box> boxes,
                                          const QueryWorld& world, const WindowSettings& settings,
                                          RandomSource& random) {
  std::string fault = CheckCommon(index, boxes, world, settings.centres, settings.queriesPerLevel,
                                  "the number of windows per level");
  if (fault.empty()) fault = CheckAspect(settings.aspect);
  if (fault.empty() && settings.fractions.empty()) fault = "no window share was given";
  for (const double f : settings.fractions) {
    if (!fault.empty()) break;
    if (!(f > 0.0 && f <= 1.0))
      fault = "a window's share of the world must be in (0, 1] (got " + Real(f) + ")";
  }
  if (!fault.empty()) return Status::InvalidSetting(std::move(fault));

  RangeWorkload workload;
  const int64_t covering = CoveringExtent(settings.aspect, world);
  const double whole = Measure(covering, settings.aspect, world);
  for (const double f : settings.fractions) {
    const double wanted = f * whole;
    // The smallest e whose measure reaches wanted, or the one below it when that is nearer.
    int64_t a = -1, b = covering;
    while (b - a > 1) {
      const int64_t mid = a + (b - a) / 2;
      (Measure(mid, settings.aspect, world) >= wanted ? b : a) = mid;
    }
    int64_t e = b;
    if (b > 0 && wanted - Measure(b - 1, settings.aspect, world) <
                     Measure(b, settings.aspect, world) - wanted) {
      e = b - 1;
    }
    for (int32_t q = 0; q < settings.queriesPerLevel; ++q) {
      int64_t centre2[3];
      DrawCentre(settings.centres, boxes, world, random, centre2);
      RangeQuery query;
      query.box = QueryBoxAround(centre2, e, settings.aspect, world);
      query.level = f;
      query.count = index.Count(query.box);
      ++workload.counted;
      workload.queries.push_back(query);
    }
  }
  return workload;
}

StatusOr<std::vector<KnnQuery>> MakeKnnQueries(const BoxIndex& index, std::span<const Box> boxes,
                                               const QueryWorld& world, const KnnSettings& settings,
                                               RandomSource& random) {
  std::string fault = CheckCommon(index, boxes, world, settings.points, settings.queries,
                                  "the number of kNN queries");
  if (fault.empty() && (settings.k < 1 || settings.k > index.size())) {
    fault = "k must be 1.." + std::to_string(index.size()) + ", the number of boxes (got " +
            std::to_string(settings.k) + ")";
  }
  if (!fault.empty()) return Status::InvalidSetting(std::move(fault));

  std::vector<KnnQuery> queries;
  queries.reserve(static_cast<size_t>(settings.queries));
  for (int32_t q = 0; q < settings.queries; ++q) {
    KnnQuery query;
    query.k = settings.k;
    if (settings.points == CentreLaw::kData) {
      int64_t centre2[3];
      DrawCentre(CentreLaw::kData, boxes, world, random, centre2);
      for (int32_t axis = 0; axis < world.dimension; ++axis) {
        // floor(2c / 2); 2c >= 0 for boxes in a world, but floor for either sign.
        const int64_t twice = centre2[axis];
        query.point.at[axis] = static_cast<int32_t>(twice >= 0 ? twice / 2 : -((-twice + 1) / 2));
      }
    } else {
      for (int32_t axis = 0; axis < world.dimension; ++axis) {
        query.point.at[axis] = 1 + random.Below(world.size[axis]);
      }
    }
    queries.push_back(query);
  }
  return queries;
}

}  // namespace pelmora
