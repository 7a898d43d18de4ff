#include "laws/box_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "formats/box_formats.h"
#include "window_run/generation_run.h"
#include "window_run/table_formats.h"
#include "run/stream_run.h"
#include "settings/run_plan.h"
#include "settings/setting_values.h"

namespace pelmora {
namespace {

class Collect final : public BoxConsumer {
 public:
  explicit Collect(int64_t stopAfter = -1) : stopAfter_(stopAfter) {}
  bool Accept(int64_t first, std::span<const Box> boxes) override {
    EXPECT_EQ(first, static_cast<int64_t>(boxes_.size()) + 1);
    EXPECT_LE(boxes.size(), static_cast<size_t>(kBoxBlock));
    boxes_.insert(boxes_.end(), boxes.begin(), boxes.end());
    return stopAfter_ < 0 || static_cast<int64_t>(boxes_.size()) < stopAfter_;
  }
  std::vector<Box> boxes_;

 private:
  int64_t stopAfter_;
};

struct Law {
  const char* name;  // names the rows of the tests that run every law
  int32_t rbDist;
  int32_t rgExponent;
};
constexpr Law kLaws[] = {
    {"Uniform", 0, 0}, {"Gauss", 1, 0}, {"SkewedP1", 2, 0}, {"SkewedP2", 2, 1}};

void PrintTo(const Law& law, std::ostream* os) { *os << law.name; }

Settings SettingsOf(int32_t dimension, const Law& law, int32_t boxes) {
  Settings s;
  s.dimension = dimension;
  s.distribution = static_cast<Distribution>(law.rbDist);
  s.exponent = law.rgExponent + 1;
  s.variable = true;  // extents drawn too
  s.seed = 4242;
  s.world[2] = 700;
  s.boxes = boxes;
  return s;
}

std::vector<Box> Stream(const Settings& s, RandomSource* end = nullptr, int workers = 1) {
  EXPECT_TRUE(Validate(s).ok()) << Validate(s).message();
  EXPECT_TRUE(RunRefusal(s).ok()) << RunRefusal(s).message();
  const RunPlan plan = PlanRun(s, SeedChoice());
  RandomSource random;
  random.Seed(static_cast<uint32_t>(plan.seed));
  Collect collect;
  const StreamResult result = StreamBoxes(plan.recipe, random, collect, AttemptLimits(), workers);
  EXPECT_EQ(result.end, StreamEnd::kCompleted) << result.message;
  EXPECT_EQ(result.boxes, s.boxes);
  if (end != nullptr) *end = random;
  return collect.boxes_;
}

// The first k boxes of a longer dataset are the k-box dataset, across the box table's limit:
// a 100000-box run of the window (its table and its file) against the first 100000 boxes of a
// 250000-box stream, and a 100000-box stream against the same, for every dimension and law.
class BoxStreamByLawTest : public ::testing::TestWithParam<std::tuple<int32_t, Law>> {};

TEST_P(BoxStreamByLawTest, LongerStreamsContinueShorterOnes) {
  const auto& [dimension, law] = GetParam();
  auto state = std::make_unique<GeneratorState>();
  const std::vector<Box> longer = Stream(SettingsOf(dimension, law, 250000), nullptr, 2);
  RandomSource streamEnd;
  const std::vector<Box> shorter = Stream(SettingsOf(dimension, law, 100000), &streamEnd);
  ASSERT_EQ(longer.size(), 250000u);
  ASSERT_EQ(shorter.size(), 100000u);
  EXPECT_TRUE(std::equal(shorter.begin(), shorter.end(), longer.begin()));

  WindowRequest request;
  request.settings = SettingsOf(dimension, law, 100000);
  request.randomSeed = false;
  std::string file;
  RunServices services;
  services.openDataset = [&file](const std::string&) {
    return std::make_unique<MemoryOutput>(&file);
  };
  ASSERT_TRUE(GenerateDataset(request, *state, services).ok());
  // The random source is left where the stream leaves it: the picture's colours follow.
  EXPECT_EQ(state->randomSource.StateLow, streamEnd.StateLow);
  EXPECT_EQ(state->randomSource.StateHigh, streamEnd.StateHigh);
  int32_t differing = 0;
  for (int32_t i = 1; i <= 100000; ++i) {
    if (!(BoxOf(state->boxTable[i]) == longer[static_cast<size_t>(i - 1)])) ++differing;
  }
  EXPECT_EQ(differing, 0);

  // The file's record lines are the longer stream's first 100000, formatted.
  const BoxFormatter records(BoxFormat::kPelmora, dimension);
  std::string text(100000 * records.MaxBoxBytes(), '\0');
  const char* end = records.Format(1, std::span<const Box>(longer.data(), 100000), text.data());
  text.resize(static_cast<size_t>(end - text.data()));
  const size_t start = file.find("Start of Dataset:\r\n\r\n");
  ASSERT_NE(start, std::string::npos);
  EXPECT_EQ(file.substr(start + 21), text + "\r\nEnd of dataset.");
  for (const Box& box : longer) {
    for (int32_t axis = 0; axis < dimension; ++axis) {
      ASSERT_GE(box.low[axis], 1);
      ASSERT_LT(box.low[axis], box.high[axis]);
      ASSERT_LE(box.high[axis], 700);
    }
    for (int32_t axis = dimension; axis < 3; ++axis) {
      ASSERT_EQ(box.low[axis], 0);
      ASSERT_EQ(box.high[axis], 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryDimensionAndLaw, BoxStreamByLawTest,
                         ::testing::Combine(::testing::Values(1, 2, 3), ::testing::ValuesIn(kLaws)),
                         [](const ::testing::TestParamInfo<BoxStreamByLawTest::ParamType>& info) {
                           return std::get<1>(info.param).name +
                                  std::to_string(std::get<0>(info.param)) + "D";
                         });

struct FamilyRun {
  std::string name;
  int32_t dimension;
  int32_t kind;
  FamilySettings settings;
  bool variable;
};

void PrintTo(const FamilyRun& run, std::ostream* os) { *os << run.name; }

// Every dimension each family draws in, with fixed and variable sizes, each family with its
// usual settings and, but for Sierpinski, with settings that refuse many attempts.
std::vector<FamilyRun> FamilyRuns() {
  struct Family {
    const char* name;
    int32_t kind;
    FamilySettings settings;
  };
  FamilySettings wide;
  wide.diagonalFraction = 0.1;
  wide.diagonalWidth = 2.0;  // most points off the diagonal, many outside the cube
  wide.clusters = 1000;
  wide.clusterSigma = 0.3;  // clusters reaching far outside the cube
  wide.bitProbability = 0.7;
  wide.bitDigits = 30;
  const Family families[] = {
      {"Diagonal", kDiagonal, FamilySettings()},
      {"DiagonalWide", kDiagonal, wide},
      {"Bit", kBit, FamilySettings()},
      {"Bit30Digits", kBit, wide},
      {"Sierpinski", kSierpinski, FamilySettings()},
      {"Clustered", kClustered, FamilySettings()},
      {"ClusteredWide", kClustered, wide},
  };
  std::vector<FamilyRun> runs;
  for (int32_t dimension = 1; dimension <= 3; ++dimension) {
    for (const Family& family : families) {
      if (family.kind == kSierpinski && dimension == 1) continue;  // refused in 1D
      for (const bool variable : {false, true}) {
        runs.push_back({family.name + std::to_string(dimension) + "D" +
                            (variable ? "Variable" : "Fixed"),
                        dimension, family.kind, family.settings, variable});
      }
    }
  }
  return runs;
}

class BoxStreamFamilyTest : public ::testing::TestWithParam<FamilyRun> {};

// The point families continue their shorter runs too, across the box table's limit and at the
// stream's block edges: the first k boxes of a 250000-box stream are the k-box stream, with
// options that make the families refuse attempts (points outside the unit cube) too.
TEST_P(BoxStreamFamilyTest, FamiliesContinueShorterRuns) {
  const FamilyRun& run = GetParam();
  Settings c = SettingsOf(run.dimension, kLaws[0], 250000);
  c.distribution = static_cast<Distribution>(run.kind);
  SetFamilies(c, run.settings);
  c.variable = run.variable;
  const std::vector<Box> longer = Stream(c, nullptr, 2);  // and on two threads
  ASSERT_EQ(longer.size(), 250000u);
  for (const int32_t k : {1, kBoxBlock - 1, kBoxBlock, kBoxBlock + 1, 100000}) {
    c.boxes = k;
    const std::vector<Box> shorter = Stream(c);
    ASSERT_EQ(shorter.size(), static_cast<size_t>(k));
    EXPECT_TRUE(std::equal(shorter.begin(), shorter.end(), longer.begin())) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, BoxStreamFamilyTest, ::testing::ValuesIn(FamilyRuns()),
                         [](const ::testing::TestParamInfo<FamilyRun>& info) {
                           return info.param.name;
                         });

// Parcel boxes make no prefix: the box count shapes the tree from its first cut. What holds for
// every count is the tiling: without dither every box lies in the world and their volumes add
// up to the world's (families_test checks that they never overlap).
class BoxStreamParcelTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(BoxStreamParcelTest, ParcelRunsOfEveryCountTileTheWorld) {
  const int32_t dimension = GetParam();
  // In 1D each box takes at least one of the world's 99999 units.
  Settings c = SettingsOf(dimension, kLaws[0], dimension == 1 ? 99999 : 250000);
  c.distribution = Distribution::kParcel;
  c.parcelDither = 0.0;
  c.world[0] = c.world[1] = c.world[2] = dimension == 1 ? 100000 : 2000;
  const std::vector<Box> longer = Stream(c);
  for (const int32_t k : {1, kBoxBlock + 1, dimension == 1 ? 50000 : 100000}) {
    c.boxes = k;
    const std::vector<Box> shorter = Stream(c);
    ASSERT_EQ(shorter.size(), static_cast<size_t>(k));
    if (k > 1) {
      EXPECT_FALSE(std::equal(shorter.begin(), shorter.end(), longer.begin())) << k;
    }
    for (const std::vector<Box>* boxes : {&shorter, &longer}) {
      int64_t volume = 0;
      for (const Box& box : *boxes) {
        int64_t boxVolume = 1;
        for (int32_t axis = 0; axis < dimension; ++axis) {
          ASSERT_GE(box.low[axis], 1);
          ASSERT_LE(box.high[axis], c.world[0]);
          boxVolume *= box.high[axis] - box.low[axis];
        }
        volume += boxVolume;
      }
      int64_t world = 1;
      for (int32_t axis = 0; axis < dimension; ++axis) world *= c.world[0] - 1;
      EXPECT_EQ(volume, world) << k << " boxes against " << boxes->size();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Dimensions, BoxStreamParcelTest, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return "In" + std::to_string(info.param) + "D";
                         });

TEST(BoxStreamTest, ConsumerThatStopsEndsTheRun) {
  const RunPlan plan = PlanRun(SettingsOf(2, kLaws[0], 100000), SeedChoice());
  RandomSource random(7);
  Collect collect(kBoxBlock + 1);  // stops after the second block
  const StreamResult result = StreamBoxes(plan.recipe, random, collect);
  EXPECT_EQ(result.end, StreamEnd::kStopped);
  EXPECT_EQ(result.boxes, 2 * kBoxBlock);
  EXPECT_EQ(collect.boxes_.size(), static_cast<size_t>(2 * kBoxBlock));
}

TEST(BoxStreamTest, AttemptLimitEndsTheStreamWithTheRunsMessage) {
  Settings c = SettingsOf(2, kLaws[1], 5);
  c.mean = 5000;  // far outside a world of 700: nearly every box sticks out
  c.sigma = 1;
  const RunPlan plan = PlanRun(c, SeedChoice());
  RandomSource random;
  Collect collect;
  const StreamResult result = StreamBoxes(plan.recipe, random, collect, {1000, 5000});
  EXPECT_EQ(result.end, StreamEnd::kAttemptLimit);
  EXPECT_EQ(result.message, AttemptLimitMessage(plan.recipe, {1000, 5000}, 1, true));
  EXPECT_TRUE(collect.boxes_.empty());
}

// The boxes of a Gauss or point family recipe read attempt by attempt, as the window's run
// draws them: the positions x, y, z of an attempt (or the family's point, whose refusal ends
// the attempt), then its extents; in 1D and 2D a box past the world is drawn again, in 3D it is
// moved back. Ends after `boxes` boxes or at an attempt limit; `end` is the source after the
// last attempt made.
struct AttemptByAttempt {
  std::vector<Box> boxes;
  RandomSource end;
  bool limited = false;
};
AttemptByAttempt ReadAttemptByAttempt(const BoxRecipe& recipe, uint32_t seed, int64_t boxes,
                                      const AttemptLimits& limits) {
  AttemptByAttempt out;
  RandomSource random(seed);
  const int32_t d = recipe.dimension;
  std::optional<PointFamily> family;
  if (recipe.kind != kGauss) family.emplace(recipe.kind, recipe.families, d, random);
  int64_t inRow = 0;
  int64_t inRun = 0;
  while (static_cast<int64_t>(out.boxes.size()) < boxes) {
    Box box;
    bool fits = true;
    if (family) {
      fits = family->Draw(random, recipe.world, box.low);
    } else {
      for (int32_t a = 0; a < d; ++a) {
        box.low[a] = DrawCoordinate(random, kGauss, recipe.world[a], recipe.param1, recipe.param2);
      }
    }
    for (int32_t a = 0; a < d && fits; ++a) {
      box.high[a] =
          box.low[a] + (recipe.variableSize ? DrawCoordinate(random, kUniform, recipe.high[a], 0, 0)
                                            : recipe.high[a]);
    }
    for (int32_t a = 0; a < d && fits; ++a) {
      if (d == 3 && box.high[a] > recipe.world[a]) {
        box.low[a] -= box.high[a] - recipe.world[a];
        box.high[a] = recipe.world[a];
      }
      fits = box.high[a] <= recipe.world[a];
    }
    if (fits) {
      out.boxes.push_back(box);
      inRow = 0;
    } else if (++inRow >= limits.perBox || ++inRun >= limits.perRun) {
      out.limited = true;
      break;
    }
  }
  out.end = random;
  return out;
}

// The bound on refused attempts in all grows with the run beyond 100000 boxes: 15,000,000 up to
// there, 150 per box above. 1D boxes of 98 in a world of 100 fit at 2 of 100 positions (about
// 49 refused attempts per box), of 199 in a world of 200 at 1 of 200 (199 per box).
struct RunBoundCase {
  const char* name;
  int32_t world;
  int32_t high;
  int32_t boxes;
  bool completes;
  int64_t refusedInAll;  // the bound, named by the message of a run that stops
};

void PrintTo(const RunBoundCase& c, std::ostream* os) { *os << c.name; }

const RunBoundCase kRunBoundCases[] = {
    // About 19.6 million refused attempts: past 15,000,000, within 150 x 400000.
    {"LongRunPastTheFirstBound", 100, 98, 400000, true, 60'000'000},
    // About 39.8 million wanted, more than 150 per box: stops at 30,000,000.
    {"LongRunRefusingTooOften", 200, 199, 200000, false, 30'000'000},
    // Up to 100000 boxes the bound is 15,000,000, as it always was.
    {"WindowSizedRunRefusingTooOften", 200, 199, 100000, false, 15'000'000},
};

class BoxStreamRunBoundTest : public ::testing::TestWithParam<RunBoundCase> {};

TEST_P(BoxStreamRunBoundTest, TheBoundGrowsWithTheRun) {
  const RunBoundCase& c = GetParam();
  Settings s = SettingsOf(1, kLaws[0], c.boxes);
  s.variable = false;
  s.world[0] = c.world;
  s.high[0] = c.high;
  const RunPlan plan = PlanRun(s, SeedChoice());
  const AttemptLimits limits;
  EXPECT_EQ(limits.RefusedInAll(c.boxes), c.refusedInAll);

  Collect collect;
  RandomSource random(5);
  const StreamResult result = StreamBoxes(plan.recipe, random, collect, limits);
  if (c.completes) {
    EXPECT_EQ(result.end, StreamEnd::kCompleted) << result.message;
    EXPECT_EQ(result.boxes, c.boxes);
    // The same run under the first bound alone stops: it refuses more than 15,000,000.
    AttemptLimits first;
    first.perExtraBox = 0;
    Collect again;
    RandomSource same(5);
    const StreamResult stopped = StreamBoxes(plan.recipe, same, again, first);
    EXPECT_EQ(stopped.end, StreamEnd::kAttemptLimit);
    // Up to where it stopped, it drew the same boxes.
    ASSERT_LE(again.boxes_.size(), collect.boxes_.size());
    EXPECT_TRUE(std::equal(again.boxes_.begin(), again.boxes_.end(), collect.boxes_.begin()));
  } else {
    EXPECT_EQ(result.end, StreamEnd::kAttemptLimit);
    const std::string start = "The run stopped at box ";
    const std::string of = " of " + std::to_string(c.boxes) + " after " +
                           std::to_string(c.refusedInAll) +
                           " refused attempts in all: the box size";
    EXPECT_TRUE(result.message.starts_with(start)) << result.message;
    EXPECT_NE(result.message.find(of), std::string::npos) << result.message;
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, BoxStreamRunBoundTest, ::testing::ValuesIn(kRunBoundCases),
                         [](const ::testing::TestParamInfo<RunBoundCase>& info) {
                           return std::string(info.param.name);
                         });

// Gauss positions and diagonal and clustered points are drawn ahead and their arithmetic shared
// with a second thread: the boxes, the end of the run and where it leaves the source are those
// of the attempt-by-attempt reading, with one thread or two, for runs that complete, that their
// consumer stops, and that reach an attempt limit, across several batches of kBoxBlock attempts.
struct DrawnAheadCase {
  const char* name;
  int32_t dimension;
  bool variable;
  const char* mean;
  const char* sigma;
  int32_t boxes;
  int64_t stopAfter;  // the consumer stops once it has this many boxes; -1 never
  AttemptLimits limits;
  int32_t family = 0;         // 0: the Gauss law
  bool wideFamilies = false;  // the family settings that refuse many attempts
};

void PrintTo(const DrawnAheadCase& c, std::ostream* os) { *os << c.name; }

FamilySettings WideFamilies() {
  FamilySettings wide;
  wide.diagonalFraction = 0.1;
  wide.diagonalWidth = 2.0;
  wide.clusterSigma = 0.3;
  return wide;
}

const DrawnAheadCase kDrawnAheadCases[] = {
    {"Fixed1D", 1, false, "350", "100", 3 * kBoxBlock + 5, -1, {}},
    {"Variable2D", 2, true, "350", "100", 3 * kBoxBlock + 5, -1, {}},
    {"Variable3DPastTheTop", 3, true, "690", "30", 3 * kBoxBlock + 5, -1, {}},
    {"NearTheEdge2DManyRefused", 2, true, "690", "30", 2 * kBoxBlock + 1, -1, {}},
    {"StoppedByTheConsumer2D", 2, true, "350", "100", 5 * kBoxBlock, kBoxBlock + 1, {}},
    {"AttemptLimitInABatch2D", 2, false, "690", "5", 10000, -1, {1000000, 3000}, 0, true},
    {"AttemptLimitPerBox2D", 2, false, "5000", "1", 5, -1, {1000, 5000}, 0, true},
    {"Diagonal1D", 1, false, "", "", 3 * kBoxBlock + 5, -1, {}, kDiagonal},
    {"Diagonal3D", 3, false, "", "", 3 * kBoxBlock + 5, -1, {}, kDiagonal},
    {"DiagonalVariable2D", 2, true, "", "", 2 * kBoxBlock + 5, -1, {}, kDiagonal},
    {"Clustered2D", 2, false, "", "", 3 * kBoxBlock + 5, -1, {}, kClustered},
    {"ClusteredStopped3D", 3, false, "", "", 5 * kBoxBlock, kBoxBlock + 1, {}, kClustered},
    {"ClusteredAttemptLimit3D", 3, false, "", "", 100000, -1, {1000000, 3000}, kClustered, true},
};

class BoxStreamDrawnAheadTest : public ::testing::TestWithParam<DrawnAheadCase> {};

TEST_P(BoxStreamDrawnAheadTest, DrawnAheadFollowsTheAttemptOrder) {
  const DrawnAheadCase& c = GetParam();
  Settings settings = SettingsOf(c.dimension, kLaws[1], c.boxes);
  settings.variable = c.variable;
  if (c.family == 0) {
    settings.mean = ParseDecimal(c.mean);
    settings.sigma = ParseDecimal(c.sigma);
  } else {
    settings.distribution = static_cast<Distribution>(c.family);
  }
  if (c.wideFamilies) SetFamilies(settings, WideFamilies());
  const RunPlan plan = PlanRun(settings, SeedChoice());
  const BoxRecipe& recipe = plan.recipe;
  const int64_t wanted = c.stopAfter < 0 ? c.boxes : 2 * kBoxBlock;
  const AttemptByAttempt expected = ReadAttemptByAttempt(recipe, 4242, wanted, c.limits);
  // The cases with limits of their own reach them.
  const AttemptLimits usual;
  EXPECT_EQ(expected.limited, c.limits.perBox < usual.perBox || c.limits.perRun < usual.perRun);
  for (int workers = 1; workers <= 2; ++workers) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    RandomSource random(4242);
    Collect collect(c.stopAfter);
    const StreamResult result = StreamBoxes(recipe, random, collect, c.limits, workers);
    const StreamEnd end = expected.limited   ? StreamEnd::kAttemptLimit
                          : c.stopAfter >= 0 ? StreamEnd::kStopped
                                             : StreamEnd::kCompleted;
    EXPECT_EQ(result.end, end);
    // A run that reaches a limit hands on only its full blocks.
    std::vector<Box> handedOn = expected.boxes;
    if (expected.limited) handedOn.resize(handedOn.size() - handedOn.size() % kBoxBlock);
    EXPECT_EQ(result.boxes, static_cast<int64_t>(handedOn.size()));
    EXPECT_TRUE(collect.boxes_ == handedOn);
    EXPECT_EQ(random.StateLow, expected.end.StateLow);
    EXPECT_EQ(random.StateHigh, expected.end.StateHigh);
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, BoxStreamDrawnAheadTest, ::testing::ValuesIn(kDrawnAheadCases),
                         [](const ::testing::TestParamInfo<DrawnAheadCase>& info) {
                           return std::string(info.param.name);
                         });

// An output that fails once it has taken limit bytes.
class FailingOutput final : public Output {
 public:
  explicit FailingOutput(size_t limit) : limit_(limit) {}
  void Write(std::string_view bytes) override {
    if (!status_.ok()) return;
    taken_ += bytes.size();
    if (taken_ > limit_) status_ = Status::Error("Cannot write the test output: full");
  }
  const Status& status() const override { return status_; }
  Status Complete() override { return status_; }
  Status Commit() override { return status_; }
  void Discard() noexcept override {}

 private:
  size_t limit_;
  size_t taken_ = 0;
  Status status_;
};

class StreamRunFormatTest : public ::testing::TestWithParam<BoxFormat> {};

std::string FormatRowName(const ::testing::TestParamInfo<BoxFormat>& info) {
  switch (info.param) {
    case BoxFormat::kPelmora: return "Pelmora";
    case BoxFormat::kCsv: return "Csv";
    case BoxFormat::kWkt: return "Wkt";
    case BoxFormat::kNpy: return "Npy";
    case BoxFormat::kGeoJson: return "GeoJson";
  }
  return "Format" + std::to_string(static_cast<int>(info.param));
}

// Formatting on a second thread changes no byte, in any format.
TEST_P(StreamRunFormatTest, SecondThreadWritesTheSameBytes) {
  const BoxFormat format = GetParam();
  const Settings c = SettingsOf(3, kLaws[1], 30000);
  std::string bytes[2];
  for (int workers = 1; workers <= 2; ++workers) {
    RunServices services;
    std::string* into = &bytes[workers - 1];
    services.openDataset = [into](const std::string&) {
      return std::make_unique<MemoryOutput>(into);
    };
    RunRequest request;
    request.format = format;
    request.workers = workers;
    const StatusOr<StreamedRun> run = RunIntoOutput(c, request, services);
    ASSERT_TRUE(run.ok()) << run.status().message();
    EXPECT_EQ(run->boxes, 30000);
  }
  EXPECT_FALSE(bytes[0].empty());
  EXPECT_TRUE(bytes[0] == bytes[1]);
}

INSTANTIATE_TEST_SUITE_P(Formats, StreamRunFormatTest,
                         ::testing::Values(BoxFormat::kPelmora, BoxFormat::kCsv, BoxFormat::kWkt,
                                           BoxFormat::kNpy, BoxFormat::kGeoJson),
                         FormatRowName);

// A failing output stops both threads.
TEST(StreamRunTest, FailingOutputStopsTheSecondThreadToo) {
  for (int workers = 1; workers <= 2; ++workers) {
    RunServices services;
    services.openDataset = [](const std::string&) {
      return std::make_unique<FailingOutput>(100000);
    };
    RunRequest request;
    request.format = BoxFormat::kCsv;
    request.workers = workers;
    const StatusOr<StreamedRun> run = RunIntoOutput(SettingsOf(2, kLaws[0], 1000000), request, services);
    EXPECT_EQ(run.status().code(), StatusCode::kIoError);
    EXPECT_EQ(run.status().message(), "Cannot write the test output: full");
  }
}

}  // namespace
}  // namespace pelmora
