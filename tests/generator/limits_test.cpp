// The generator at the limits of its fields and past them: the largest box count in every
// distribution and dimension, the largest worlds, and values that typed text can hold before it
// is brought into range.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include "formats/dataset_header.h"
#include "run/dataset_verify.h"
#include "window_run/generation_run.h"
#include "tests/generator/temp_folder.h"

namespace pelmora {
namespace {

// A run into memory, as the verifier and the other formats make it.
StatusOr<WindowRun> RunIntoMemory(const WindowRequest& request, GeneratorState& state,
                        std::string* file) {
  RunServices services;
  services.openDataset = [file](const std::string&) {
    return std::make_unique<MemoryOutput>(file);
  };
  return GenerateDataset(request, state, services);
}

// Every box of the run lies inside the world on each axis it uses, with whole coordinates and
// an extent within its high range; the file holds the header, one line per box and the footer.
void ExpectEveryBoxInside(const WindowRequest& c, const GeneratorState& state,
                          const std::string& file, const std::string& what) {
  const int32_t n = c.settings.boxes;
  const int32_t dimension = c.settings.dimension;
  const int32_t world[3] = {c.settings.world[0], c.settings.world[1], c.settings.world[2]};
  const int32_t high[3] = {c.settings.high[0], c.settings.high[1], c.settings.high[2]};
  ASSERT_EQ(state.sceneSettings.boxCount, n) << what;
  for (int32_t i = 1; i <= n; ++i) {
    const BoxRecord& box = state.boxTable[i];
    ASSERT_EQ(box.dimension, dimension) << what << ", box " << i;
    const double low[3] = {box.corners[0].x, box.corners[0].y, box.corners[0].z};
    const double top[3] = {box.corners[6].x, box.corners[6].y, box.corners[6].z};
    for (int32_t axis = 0; axis < 3; ++axis) {
      if (axis >= dimension) {
        ASSERT_TRUE(low[axis] == 0 && top[axis] == 0) << what << ", box " << i;
        continue;
      }
      ASSERT_GE(low[axis], 1) << what << ", box " << i << ", axis " << axis;
      ASSERT_LE(top[axis], world[axis]) << what << ", box " << i << ", axis " << axis;
      ASSERT_EQ(low[axis], std::trunc(low[axis])) << what;
      const double extent = top[axis] - low[axis];
      if (c.settings.variable) {
        ASSERT_TRUE(extent >= 1 && extent <= high[axis]) << what << ", box " << i;
      } else {
        ASSERT_EQ(extent, high[axis]) << what << ", box " << i;
      }
    }
  }
  size_t lines = 1;
  for (const char ch : file) lines += ch == '\n';
  EXPECT_EQ(lines, 16u + static_cast<size_t>(n) + 2u) << what;
  EXPECT_NE(file.find("\r\n" + std::to_string(n) + ": "), std::string::npos) << what;
  EXPECT_TRUE(file.ends_with("\r\n\r\nEnd of dataset.")) << what;
}

struct Law {
  const char* name;  // names the rows of the tests that run every law
  int32_t dist;
  int32_t exponent;
};
constexpr Law kLaws[] = {
    {"Uniform", 0, 0}, {"Gauss", 1, 0}, {"SkewedP1", 2, 0}, {"SkewedP2", 2, 1}};

void PrintTo(const Law& law, std::ostream* os) { *os << law.name; }

// The parameters are the dimension chooser's index (0 for 1D), the law, and variable sizes.
class LimitsEveryLawTest
    : public ::testing::TestWithParam<std::tuple<int32_t, Law, bool>> {};

TEST_P(LimitsEveryLawTest, HundredThousandBoxesInEveryDistributionAndDimension) {
  const auto& [dimension, law, variable] = GetParam();
  auto state = std::make_unique<GeneratorState>();
  WindowRequest c;
  c.randomSeed = false;
  c.settings.boxes = 100000;
  c.settings.dimension = dimension + 1;
  c.settings.distribution = static_cast<Distribution>(law.dist);
  c.settings.exponent = law.exponent + 1;
  c.settings.variable = variable;
  const std::string what =
      std::to_string(dimension + 1) + "D " + law.name + (variable ? " variable" : " fixed");
  std::string file;
  const StatusOr<WindowRun> result = RunIntoMemory(c, *state, &file);
  ASSERT_TRUE(result.ok()) << what << ": " << result.status().message();
  ExpectEveryBoxInside(c, *state, file, what);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, LimitsEveryLawTest,
    ::testing::Combine(::testing::Values(0, 1, 2), ::testing::ValuesIn(kLaws), ::testing::Bool()),
    [](const ::testing::TestParamInfo<LimitsEveryLawTest::ParamType>& info) {
      std::string name = std::get<1>(info.param).name;
      name += std::to_string(std::get<0>(info.param) + 1);
      name += std::get<2>(info.param) ? "DVariable" : "DFixed";
      return name;
    });

TEST(LimitsTest, TheLargestBoxCountIntoARealFile) {
  const TempFolder folder;
  WindowRequest c;
  c.randomSeed = false;
  c.settings.boxes = 100000;
  c.settings.variable = true;
  c.outputName = folder.File("Output.txt");
  auto state = std::make_unique<GeneratorState>();
  ASSERT_TRUE(GenerateDataset(c, *state).ok());
  ExpectEveryBoxInside(c, *state, ReadFile(c.outputName), "100000 boxes into a file");
  EXPECT_EQ(CountEntries(folder.path()), 1);
}

struct LargestWorld {
  const char* what;
  int32_t dimension;
  int32_t high;
  bool variable;
};

void PrintTo(const LargestWorld& k, std::ostream* os) { *os << k.what; }

// A high range one below the world needs the 3D shift: in 1D or 2D it fits at position 1
// alone, one uniform draw in 100000.
constexpr LargestWorld kLargestWorlds[] = {
    {"High20In1D", 0, 20, false},
    {"High20In2DVariable", 1, 20, true},
    {"High20In3D", 2, 20, false},
    {"High99999In3D", 2, 99999, false},
    {"High99999In3DVariable", 2, 99999, true},
};

class LimitsLargestWorldTest : public ::testing::TestWithParam<std::tuple<LargestWorld, Law>> {};

TEST_P(LimitsLargestWorldTest, TheLargestWorlds) {
  const auto& [k, law] = GetParam();
  auto state = std::make_unique<GeneratorState>();
  WindowRequest c;
  c.randomSeed = false;
  c.settings.boxes = 2000;
  c.settings.dimension = k.dimension + 1;
  c.settings.world[0] = c.settings.world[1] = c.settings.world[2] = 100000;
  c.settings.high[0] = c.settings.high[1] = c.settings.high[2] = k.high;
  c.settings.variable = k.variable;
  c.settings.distribution = static_cast<Distribution>(law.dist);
  c.settings.exponent = law.exponent + 1;
  c.meanText = "99990";  // Gauss: against the upper bound of every axis
  c.sigmaText = "30";
  const std::string what = std::string(k.what) + " " + law.name;
  std::string file;
  const StatusOr<WindowRun> result = RunIntoMemory(c, *state, &file);
  ASSERT_TRUE(result.ok()) << what << ": " << result.status().message();
  ExpectEveryBoxInside(c, *state, file, what);
  EXPECT_NE(file.find("  Size [1..100000"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Worlds, LimitsLargestWorldTest,
    ::testing::Combine(::testing::ValuesIn(kLargestWorlds), ::testing::ValuesIn(kLaws)),
    [](const ::testing::TestParamInfo<LimitsLargestWorldTest::ParamType>& info) {
      std::string name = std::get<0>(info.param).what;
      name += std::get<1>(info.param).name;
      return name;
    });

// Text brought into range only when the field loses focus reads as typed until then: the run
// takes it as it is, and the arithmetic holds without overflow.
struct TypedValue {
  const char* what;
  int32_t dimension;
  int32_t world;
  int32_t high;
  int32_t dist;
};

void PrintTo(const TypedValue& k, std::ostream* os) { *os << k.what; }

constexpr TypedValue kTypedValues[] = {
    {"LargestWorldUniform", 0, 2147483647, 20, 0},
    {"LargestWorldSkewed", 1, 2147483647, 20, 2},
    {"LargestWorldGauss", 2, 2147483647, 2147483646, 1},
    {"LargestWorldIn3D", 2, 2147483647, 1000000, 0},
};

class LimitsTypedValueTest : public ::testing::TestWithParam<TypedValue> {};

TEST_P(LimitsTypedValueTest, TypedValuesBeyondTheFields) {
  const TypedValue& k = GetParam();
  auto state = std::make_unique<GeneratorState>();
  WindowRequest c;
  c.randomSeed = false;
  c.settings.boxes = 500;
  c.settings.dimension = k.dimension + 1;
  c.settings.world[0] = c.settings.world[1] = c.settings.world[2] = k.world;
  c.settings.high[0] = c.settings.high[1] = c.settings.high[2] = k.high;
  c.settings.distribution = static_cast<Distribution>(k.dist);
  c.meanText = "3000000000";  // beyond 32 bits: the Gaussian value wraps and then clamps
  c.sigmaText = "1";
  std::string file;
  const StatusOr<WindowRun> result = RunIntoMemory(c, *state, &file);
  ASSERT_TRUE(result.ok()) << k.what << ": " << result.status().message();
  ExpectEveryBoxInside(c, *state, file, k.what);
}

INSTANTIATE_TEST_SUITE_P(Values, LimitsTypedValueTest, ::testing::ValuesIn(kTypedValues),
                         [](const ::testing::TestParamInfo<TypedValue>& info) {
                           return std::string(info.param.what);
                         });

TEST(LimitsTest, AGaussValueBeyondSinglePrecision) {
  // A mean of 40 digits reads as a number but is infinite as the single the run holds: the run
  // refuses it after opening the output, and nothing is written.
  WindowRequest c;
  c.randomSeed = false;
  c.settings.distribution = Distribution::kGauss;
  c.settings.boxes = 5;
  c.meanText = std::string(40, '3');
  std::string file = "earlier";
  auto state = std::make_unique<GeneratorState>();
  const StatusOr<WindowRun> refusedRun = RunIntoMemory(c, *state, &file);
  ASSERT_FALSE(refusedRun.ok());
  EXPECT_FALSE(RefusedBeforeOpening(refusedRun.status()));
  EXPECT_EQ(refusedRun.status().message(),
            "The Gauss mean '" + c.meanText +
                "' is out of range: it must lie between about -3.4E38 and 3.4E38. No dataset was "
                "written.");
  EXPECT_EQ(file, "earlier");
  EXPECT_EQ(state->sceneSettings.boxCount, 0);

  // The largest single is a mean the run takes and the header records.
  c.meanText = "340282346638528859811704183484516925440";
  ASSERT_TRUE(RunIntoMemory(c, *state, &file).ok());
  EXPECT_NE(file.find("  Distribution: Gauss (Mean: " + c.meanText + ".00, Sigma: 100.00)\r\n"),
            std::string::npos);

  // A header that says "inf" is refused when read back, as is one that gives such a mean in
  // digits.
  std::string written = file;
  written.replace(written.find(c.meanText + ".00"), c.meanText.size() + 3, "inf");
  const std::string refused =
      "line 11: the Gauss mean and sigma must be numbers in '  Distribution: Gauss (Mean: ";
  EXPECT_EQ(ReadDatasetHeader(written).status().message(), refused + "inf, Sigma: 100.00)'");
  EXPECT_EQ(VerifyDataset(written).code(), StatusCode::kUnreadable);

  const std::string digits = std::string(40, '3') + ".00";
  std::string typed = written;
  typed.replace(typed.find("inf"), 3, digits);
  // A line that long is quoted in part.
  EXPECT_EQ(ReadDatasetHeader(typed).status().message(), refused + digits + ", Sigma:...'");
}

TEST(LimitsTest, AConversionErrorNamesTheWholeText) {
  // A text with a NUL byte: the message must not end there.
  WindowRequest c;
  c.settings.distribution = Distribution::kGauss;
  c.meanText = std::string("35\0x", 4);
  std::string file = "earlier";
  auto state = std::make_unique<GeneratorState>();
  const StatusOr<WindowRun> result = RunIntoMemory(c, *state, &file);
  EXPECT_FALSE(result.ok() || RefusedBeforeOpening(result.status()));
  EXPECT_EQ(result.status().message(), std::string("'35\0x' is not a valid floating point value", 42));
  EXPECT_EQ(file, "earlier");
}

}  // namespace
}  // namespace pelmora
