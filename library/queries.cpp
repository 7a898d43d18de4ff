/*
 * Builds query workloads with exact answers for a dataset. The public entry checks both settings,
 * regenerates the dataset in memory, indexes it, and draws from one random source seeded by the
 * query seed: the range queries first, then the kNN points. Range queries are fixed-area windows
 * when areas are given and selectivity-targeted ranges otherwise. Answers are then computed from
 * the index and handed to the caller's callbacks. Guarded turns exceptions into kRefused statuses,
 * and the answers overload collects what the callbacks receive into vectors.
 */
#include "pelmora/queries.h"

#include <exception>
#include <new>
#include <string>
#include <thread>
#include <utility>

#include "numbers/random_source.h"
#include "pelmora/generate.h"
#include "queries/box_index.h"
#include "queries/query_workload.h"
#include "settings/setting_values.h"

namespace pelmora {

namespace {

constexpr int32_t kMaxWorkloadQueries = 10'000'000;

// For example, Expected("tolerance", "a fraction from 0 to 1", "2") gives "--tolerance: expected a
// fraction from 0 to 1, got '2'".
std::string Expected(const char* option, const char* accepted, const std::string& got) {
  return std::string("--") + option + ": expected " + accepted + ", got '" + got + "'";
}

// The levels the range queries are made at: the areas when there are any.
bool UsesAreas(const QuerySettings& query) {
  return !query.areas.empty();
}

// Any value other than kUniform maps to kData; ValidateQueries has already refused other values
// before this is reached.
CentreLaw LawOf(QueryCentres centres) {
  return centres == QueryCentres::kUniform ? CentreLaw::kUniform : CentreLaw::kData;
}

// The boxes of the dataset, its index and the world, as the engine takes them.
struct Indexed {
  std::vector<Box> boxes;
  BoxIndex index;
  QueryWorld world;
};

// GenerateBoxes validates the settings itself, so its failure status is passed on unchanged. The
// world copies all three axes whatever the dimension.
StatusOr<Indexed> IndexDataset(const Settings& settings) {
  std::vector<Box> boxes;
  if (Status made = GenerateBoxes(settings, &boxes); !made.ok()) return made;
  StatusOr<BoxIndex> index = BoxIndex::Build(settings.dimension, boxes);
  if (!index.ok()) return index.status();
  QueryWorld world;
  world.dimension = settings.dimension;
  for (int axis = 0; axis < 3; ++axis) world.size[axis] = settings.world[axis];
  return Indexed{std::move(boxes), std::move(index).value(), world};
}

// Windows have no count target, so no tolerance and no worker count are passed.
StatusOr<RangeWorkload> MakeWindows(const Indexed& data, const QuerySettings& query,
                                    RandomSource& random) {
  WindowSettings windows;
  windows.fractions = query.areas;
  windows.queriesPerLevel = query.rangeQueries;
  windows.aspect = query.aspect;
  windows.centres = LawOf(query.centres);
  return MakeWindowQueries(data.index, data.boxes, data.world, windows, random);
}

StatusOr<RangeWorkload> MakeRanges(const Indexed& data, const QuerySettings& query,
                                   RandomSource& random) {
  RangeSettings range;
  range.selectivities = query.selectivities;
  range.queriesPerLevel = query.rangeQueries;
  range.tolerance = query.tolerance;
  range.aspect = query.aspect;
  range.centres = LawOf(query.centres);
  // A second thread searches centres ahead; the queries are the same as with one.
  const int workers = std::thread::hardware_concurrency() > 1 ? 2 : 1;
  return MakeRangeQueries(data.index, data.boxes, data.world, range, random, workers);
}

// The order of draws fixes the queries: because one source serves both parts, changing the range
// settings also changes every kNN point that follows.
StatusOr<QueryWorkload> MakeWith(const Indexed& data, const QuerySettings& query) {
  QueryWorkload workload;
  // One source for the whole workload: the range queries' draws, then the kNN points'.
  RandomSource random(static_cast<uint32_t>(query.querySeed));
  // With rangeQueries 0 no range draw is made, ranges stay empty and redrawn stays 0.
  if (query.rangeQueries > 0) {
    const StatusOr<RangeWorkload> made = UsesAreas(query) ? MakeWindows(data, query, random)
                                                          : MakeRanges(data, query, random);
    if (!made.ok()) return made.status();
    workload.redrawn = made->redrawn;
    workload.ranges.reserve(made->queries.size());
    for (const RangeQuery& q : made->queries) {
      workload.ranges.push_back(WorkloadRange{q.box, q.level, q.count});
    }
  }
  if (query.knnQueries > 0) {
    // Each k gets its own knnQueries points, drawn in the order of query.k from the same
    // continuing sequence. A failure for any k returns at once, and the queries already made are
    // dropped.
    for (const int32_t k : query.k) {
      KnnSettings knn;
      knn.queries = query.knnQueries;
      knn.k = k;
      knn.points = LawOf(query.centres);
      StatusOr<std::vector<KnnQuery>> made =
          MakeKnnQueries(data.index, data.boxes, data.world, knn, random);
      if (!made.ok()) return made.status();
      for (const KnnQuery& q : *made) {
        WorkloadKnn point;
        for (int axis = 0; axis < 3; ++axis) point.point[axis] = q.point.at[axis];
        point.k = q.k;
        workload.knn.push_back(point);
      }
    }
  }
  return workload;
}

// Answers are computed only for a callback that is set. Queries are passed by position from 0 but
// named from 1 in the message: stopping at i = 0 reports "range query 1".
Status Answer(const Indexed& data, const QueryWorkload& workload,
              const RangeAnswerCallback& range, const KnnAnswerCallback& knn) {
  if (range) {
    for (size_t i = 0; i < workload.ranges.size(); ++i) {
      const std::vector<int32_t> numbers = data.index.Intersecting(workload.ranges[i].box);
      if (!range(static_cast<int64_t>(i), numbers)) {
        return Status::Stopped("stopped by the consumer at range query " + std::to_string(i + 1));
      }
    }
  }
  if (knn) {
    // Reused across queries and cleared each time; the span it gives the callback is valid only
    // during that call.
    std::vector<NearBox> nearest;
    for (size_t i = 0; i < workload.knn.size(); ++i) {
      const WorkloadKnn& q = workload.knn[i];
      QueryPoint point;
      for (int axis = 0; axis < 3; ++axis) point.at[axis] = q.point[axis];
      nearest.clear();
      for (const Neighbour& n : data.index.Nearest(point, q.k)) {
        nearest.push_back(NearBox{n.number, n.distance});
      }
      if (!knn(static_cast<int64_t>(i), nearest)) {
        return Status::Stopped("stopped by the consumer at kNN query " + std::to_string(i + 1));
      }
    }
  }
  return Status::Ok();
}

// Everything of one call, with the library's promise that nothing throws: memory that cannot be
// had becomes a status.
template <typename Work>
StatusOr<QueryWorkload> Guarded(const Work& work) {
  // bad_alloc is caught before std::exception, of which it is a kind, so memory failures get their
  // own message.
  try {
    return work();
  } catch (const std::bad_alloc&) {
    return Status::Refused("not enough memory for the query workload");
  } catch (const std::exception& e) {
    return Status::Refused(std::string("the query workload could not be made: ") + e.what());
  }
}

}  // namespace

Status ValidateQueries(const Settings& settings, const QuerySettings& query) {
  const double n = static_cast<double>(settings.boxes);
  if (query.querySeed < 1 || query.querySeed > kMaxSeed) {
    return Status::InvalidSetting(Expected("query-seed", "a whole number from 1 to 65535",
                                           std::to_string(query.querySeed)));
  }
  if (query.rangeQueries < 0 || query.rangeQueries > kMaxWorkloadQueries) {
    return Status::InvalidSetting(Expected("range-queries", "a whole number from 0 to 10000000",
                                           std::to_string(query.rangeQueries)));
  }
  // Selectivities are checked only when they are used: range queries requested and no areas given.
  if (query.rangeQueries > 0 && !UsesAreas(query)) {
    if (query.selectivities.empty()) {
      return Status::InvalidSetting("--selectivity: expected at least one selectivity, got none");
    }
    for (const double s : query.selectivities) {
      // Written as a negation so that NaN, for which both comparisons are false, is refused too.
      if (!(s > 0.0 && s <= 1.0)) {
        return Status::InvalidSetting(
            Expected("selectivity", "fractions greater than 0 and at most 1", ShortestDecimal(s)));
      }
      if (s * n < 1.0) {
        return Status::InvalidSetting(
            "--selectivity: " + ShortestDecimal(s) + " of " + std::to_string(settings.boxes) +
            " boxes targets fewer than one box (" + ShortestDecimal(s * n) + ")");
      }
    }
  }
  if (!(query.tolerance >= 0.0 && query.tolerance <= 1.0)) {
    return Status::InvalidSetting(
        Expected("tolerance", "a fraction from 0 to 1", ShortestDecimal(query.tolerance)));
  }
  // Areas are checked even when rangeQueries is 0.
  for (const double a : query.areas) {
    if (!(a > 0.0 && a <= 1.0)) {
      return Status::InvalidSetting(
          Expected("query-area", "fractions greater than 0 and at most 1", ShortestDecimal(a)));
    }
  }
  if (!(query.aspect >= 0.001 && query.aspect <= 1000.0)) {
    return Status::InvalidSetting(
        Expected("query-aspect", "a number from 0.001 to 1000", ShortestDecimal(query.aspect)));
  }
  // The enum can hold any int32_t cast into it, so values outside the two named ones are refused
  // here.
  if (query.centres != QueryCentres::kData && query.centres != QueryCentres::kUniform) {
    return Status::InvalidSetting(Expected("query-centres", "data or uniform",
                                           std::to_string(static_cast<int32_t>(query.centres))));
  }
  if (query.knnQueries < 0 || query.knnQueries > kMaxWorkloadQueries) {
    return Status::InvalidSetting(Expected("knn-queries", "a whole number from 0 to 10000000",
                                           std::to_string(query.knnQueries)));
  }
  if (query.knnQueries > 0) {
    if (query.k.empty()) return Status::InvalidSetting("--k: expected at least one k, got none");
    for (const int32_t k : query.k) {
      // k may be as large as the box count; larger k are refused.
      if (k < 1 || k > settings.boxes) {
        return Status::InvalidSetting("--k: expected whole numbers from 1 to " +
                                      std::to_string(settings.boxes) +
                                      ", the number of boxes, got '" + std::to_string(k) + "'");
      }
    }
  }
  return Status::Ok();
}

StatusOr<QueryWorkload> MakeQueryWorkload(const Settings& settings, const QuerySettings& query) {
  // Empty callbacks make Answer compute nothing, so only the workload is made.
  return MakeQueryWorkload(settings, query, RangeAnswerCallback(), KnnAnswerCallback());
}

StatusOr<QueryWorkload> MakeQueryWorkload(const Settings& settings, const QuerySettings& query,
                                          const RangeAnswerCallback& range,
                                          const KnnAnswerCallback& knn) {
  return Guarded([&]() -> StatusOr<QueryWorkload> {
    // Validate runs first so that ValidateQueries compares against a box count already known to be
    // valid.
    if (Status valid = Validate(settings); !valid.ok()) return valid;
    if (Status valid = ValidateQueries(settings, query); !valid.ok()) return valid;
    StatusOr<Indexed> data = IndexDataset(settings);
    if (!data.ok()) return data.status();
    StatusOr<QueryWorkload> workload = MakeWith(*data, query);
    if (!workload.ok()) return workload;
    // A callback that returns false yields kStopped, and the workload is discarded.
    if (Status answered = Answer(*data, *workload, range, knn); !answered.ok()) return answered;
    return workload;
  });
}

StatusOr<QueryWorkload> MakeQueryWorkload(const Settings& settings, const QuerySettings& query,
                                          QueryAnswers* answers) {
  // Cleared first; on failure the answers hold whatever was handed over before it.
  answers->ranges.clear();
  answers->knn.clear();
  return MakeQueryWorkload(
      settings, query,
      [answers](int64_t, std::span<const int32_t> numbers) {
        // The span lives only for the call, so its numbers are copied into a new vector.
        answers->ranges.emplace_back(numbers.begin(), numbers.end());
        return true;
      },
      [answers](int64_t, std::span<const NearBox> nearest) {
        answers->knn.emplace_back(nearest.begin(), nearest.end());
        return true;
      });
}

}  // namespace pelmora
