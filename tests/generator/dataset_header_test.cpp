/*
 * Tests that dataset headers read back, and that damaged headers, failing inputs and files that
 * are no dataset give exact messages. A header written by a window run or by WriteDatasetHeader
 * must read back to settings whose run rewrites the same bytes. DatasetOf runs a window generation
 * into memory with a fixed clock, and HeaderOf writes a header alone from a planned run. The edit
 * tables take the seed-1 file DatasetOf writes, replace the first occurrence of one string, and
 * compare the message from ReadDatasetHeader or VerifyDataset. VerifyDataset prefixes header
 * faults with "cannot read the header: " but passes an input's own failure through unchanged. The
 * input cases check this with an input that hands out a few bytes at a time, wrapped in
 * WatchedInput.
 */
#include "formats/dataset_header.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "run/dataset_verify.h"
#include "settings/setting_values.h"
#include "window_run/generation_run.h"

namespace pelmora {
namespace {

// The file a window's run of request writes, from a fresh state.
std::string DatasetOf(const WindowRequest& request) {
  std::string bytes;
  RunServices services;
  services.openDataset = [&bytes](const std::string&) {
    return std::make_unique<MemoryOutput>(&bytes);
  };
  // A fixed clock pins whatever the run reads from it, so two calls with equal requests can be
  // compared byte for byte.
  services.clockSeconds = [] { return 1234567; };
  // A fresh state per call, so nothing left by an earlier run reaches this one.
  auto state = std::make_unique<GeneratorState>();
  const StatusOr<WindowRun> result = GenerateDataset(request, *state, services);
  // On failure the test is marked failed but whatever bytes were written are still returned.
  EXPECT_TRUE(result.ok()) << result.status().message();
  return bytes;
}

// The window's request that makes the dataset of settings (with their seed).
WindowRequest RequestOf(const Settings& settings, const std::string& outputName) {
  WindowRequest request;
  request.settings = settings;
  // The text fields are filled in shortest decimal form from the numeric settings, so the rebuilt
  // request carries the values the header held.
  request.meanText = ShortestDecimal(settings.mean);
  request.sigmaText = ShortestDecimal(settings.sigma);
  // The seed read from the header is used as a constant seed, not drawn again.
  request.randomSeed = false;
  request.outputName = outputName;
  return request;
}

// One row of the round trip. dimension, dist and exponent are zero-based and are raised by 1 when
// applied. constant picks a fixed seed and nonZero forbids zero-size boxes. mean, sigma and
// separator are texts as typed into the window, and name is the output name the header records.
struct WritableCase {
  const char* what;
  int32_t dimension, dist, exponent, boxes, seed;
  bool constant, variable, nonZero;
  const char* mean;
  const char* sigma;
  const char* separator;
  const char* name;
};

void PrintTo(const WritableCase& c, std::ostream* os) { *os << c.what; }

// The rows cover a comma decimal separator with "350,5", a name holding a space and a slash, a
// random seed, a two-decimal mean near 100000, and a negative mean.
const WritableCase kWritableCases[] = {
    {"Default", 2, 0, 0, 200, 1, true, false, true, "350.00", "100.00", ".", "Output.txt"},
    {"Gauss1DComma", 0, 1, 0, 300, 9, true, true, false, "350,5", "7,25", ",", "a b/c.txt"},
    {"Skewed2DP2", 1, 2, 1, 100, 65535, true, true, true, "", "", ".", "x"},
    {"Skewed3DP1RandomSeed", 2, 2, 0, 50, 0, false, false, false, "", "", ".", "r.txt"},
    {"LargeTwoDecimalMean", 2, 1, 0, 40, 5, true, false, true, "99999.99", "0.01", ".", "m"},
    {"NegativeMean", 2, 1, 0, 40, 5, true, false, true, "-12.5", "1234567.89", ".", "n"},
};

class DatasetHeaderWritableTest : public ::testing::TestWithParam<WritableCase> {};

TEST_P(DatasetHeaderWritableTest, EveryWritableSettingReadsBackToTheSameFile) {
  const WritableCase& c = GetParam();
  WindowRequest request;
  // The +1 turns the row's zero-based dimension and exponent into the settings' 1-based ones.
  request.settings.dimension = c.dimension + 1;
  request.settings.distribution = static_cast<Distribution>(c.dist);
  request.settings.exponent = c.exponent + 1;
  request.settings.boxes = c.boxes;
  request.randomSeed = !c.constant;
  request.settings.seed = c.seed;
  request.settings.variable = c.variable;
  // allowZeroSize is the opposite of the row's nonZero.
  request.settings.allowZeroSize = !c.nonZero;
  request.meanText = c.mean;
  request.sigmaText = c.sigma;
  request.decimalSeparator = c.separator;
  request.outputName = c.name;
  // Axis 0 gets its own world size and high range, so the header holds values that differ from the
  // start values.
  request.settings.world[0] = 1000;
  request.settings.high[0] = 37;
  const std::string original = DatasetOf(request);

  // The header is read from the whole file, records included.
  const StatusOr<DatasetHeader> reading = ReadDatasetHeader(original);
  ASSERT_TRUE(reading.ok()) << reading.status().message();
  EXPECT_EQ(reading->outputName, c.name);
  // The settings read back, rerun with their seed as a constant seed, must reproduce the whole
  // file, records included; this holds for the random-seed row too, so the header records the seed
  // the run used.
  EXPECT_EQ(DatasetOf(RequestOf(reading->settings, reading->outputName)), original);
  // The original file also passes verification against its own header.
  EXPECT_TRUE(VerifyDataset(original).ok());
}

INSTANTIATE_TEST_SUITE_P(Settings, DatasetHeaderWritableTest, ::testing::ValuesIn(kWritableCases),
                         [](const ::testing::TestParamInfo<WritableCase>& info) {
                           return std::string(info.param.what);
                         });

// The header that WriteDatasetHeader writes for a run, and the plan it wrote it from.
struct WrittenHeader {
  // The plan is kept so the recipe read back can be compared field by field.
  RunPlan plan;
  std::string bytes;
};

// A run's settings, how its seed is chosen and the name its header records.
struct HeaderRun {
  Settings settings;
  bool randomSeed = false;
  std::string outputName = "Output.txt";
};

// Plans the run with a fixed clock and a seed choice built from randomSeed and 0, then writes only
// the header into memory with the writer's default line ends, which the tests below look for as CR
// LF.
WrittenHeader HeaderOf(const HeaderRun& run) {
  EXPECT_TRUE(Validate(run.settings).ok()) << Validate(run.settings).message();
  // The clock lambda makes a random seed the same on each call, so a header written twice from one
  // HeaderRun is the same.
  const RunPlan plan = PlanRun(run.settings, SeedChoice{run.randomSeed, 0}, [] { return 1234567; });
  WrittenHeader written{plan, std::string()};
  MemoryOutput output(&written.bytes);
  DatasetWriter out(output);
  WriteDatasetHeader(out, written.plan, run.outputName);
  EXPECT_TRUE(out.Flush().ok());
  EXPECT_TRUE(output.Commit().ok());
  return written;
}

struct SettingCase {
  const char* what;
  // Edits a default HeaderRun into the row's run before the header is written.
  std::function<void(HeaderRun&)> set;
  const char* line;  // a line of the header, without its line end
};

void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.what; }

// Sets a point family with the given settings in the given dimension.
std::function<void(HeaderRun&)> Family(int32_t kind, FamilySettings settings = {},
                                       int32_t dimension = 3) {
  // The settings and dimension are captured by value, so each row keeps its own copy.
  return [kind, settings, dimension](HeaderRun& c) {
    c.settings.dimension = dimension;
    c.settings.distribution = static_cast<Distribution>(kind);
    SetFamilies(c.settings, settings);
  };
}

std::vector<SettingCase> SettingCases() {
  // Rows whose line is null check only the round trip: a random seed, 5e-324 as a cluster sigma,
  // and a 4096-byte name.
  return {
    {"StartValues", [](HeaderRun&) {}, "  Distribution: Uniform"},
    {"In1D", [](HeaderRun& c) { c.settings.dimension = 1; }, "  Size [1..100000]: 700"},
    {"SmallestAndLargestWorld2D",
     [](HeaderRun& c) {
       // The smallest world, 2 with high range 1, and the largest, 100000 with 99999, each keep
       // the high range below its world size.
       c.settings.dimension = 2;
       c.settings.world[0] = 2;
       c.settings.high[0] = 1;
       c.settings.world[1] = 100000;
       c.settings.high[1] = 99999;
     },
     "  High ranges for the box size [1..99999, 1..99999]: 1, 99999"},
    {"EveryAxisItsOwn3D",
     [](HeaderRun& c) {
       // Every axis gets distinct values, so values that land on the wrong axis when read back
       // would show.
       c.settings.world[0] = 1000;
       c.settings.world[1] = 900;
       c.settings.world[2] = 800;
       c.settings.high[0] = 99;
       c.settings.high[1] = 98;
       c.settings.high[2] = 97;
     },
     "  Size [1..100000, 1..100000, 1..100000]: 1000, 900, 800"},
    {"VariableZeroSizeAllowed",
     [](HeaderRun& c) {
       // With variable sizes and zero size allowed, the row checks the variable-size line.
       c.settings.variable = true;
       c.settings.allowZeroSize = true;
     },
     "  Variable size of boxes: Yes"},
    {"VariableNonZero", [](HeaderRun& c) { c.settings.variable = true; },
     "  Non-zero size of boxes: Yes"},
    {"FixedZeroSizeAllowed", [](HeaderRun& c) { c.settings.allowZeroSize = true; },
     "  Non-zero size of boxes: No"},
    {"OneBox", [](HeaderRun& c) { c.settings.boxes = 1; },
     "  Boxes created [1..100000]: 1"},
    {"TheWindowsMostBoxes", [](HeaderRun& c) { c.settings.boxes = 100000; },
     "  Boxes created [1..100000]: 100000"},
    // Beyond the window's 100000 the field's limit is the one pelmora-gen gives the count.
    {"MoreBoxesThanTheWindowTakes",
     [](HeaderRun& c) { c.settings.boxes = 100001; },
     "  Boxes created [1..2147483647]: 100001"},
    {"TheMostBoxes",
     [](HeaderRun& c) { c.settings.boxes = 2147483647; },
     "  Boxes created [1..2147483647]: 2147483647"},
    {"Seed65535", [](HeaderRun& c) { c.settings.seed = 65535; }, "  Seed [1..65535]: 65535"},
    {"RandomSeed", [](HeaderRun& c) { c.randomSeed = true; }, nullptr},
    {"Gauss",
     [](HeaderRun& c) {
       // The mean is written with two decimals, so 12.5 appears as 12.50.
       c.settings.distribution = Distribution::kGauss;
       c.settings.mean = 12.5;
       c.settings.sigma = 3.25;
     },
     "  Distribution: Gauss (Mean: 12.50, Sigma: 3.25)"},
    {"GaussNegativeMeanLargestSigma1D",
     [](HeaderRun& c) {
       // A 1D Gauss run with a negative mean and the largest sigma the header shows, 99999.99.
       c.settings.dimension = 1;
       c.settings.distribution = Distribution::kGauss;
       c.settings.mean = -7.5;
       c.settings.sigma = 99999.99;
     },
     "  Distribution: Gauss (Mean: -7.50, Sigma: 99999.99)"},
    {"SkewedP1",
     [](HeaderRun& c) {
       // Skewed with exponent 1 is written as p: 1; the next row writes p: 2.
       c.settings.distribution = Distribution::kSkewed;
       c.settings.exponent = 1;
     },
     "  Distribution: Skewed (p: 1)"},
    {"SkewedP2In2D",
     [](HeaderRun& c) {
       c.settings.dimension = 2;
       c.settings.distribution = Distribution::kSkewed;
       c.settings.exponent = 2;
     },
     "  Distribution: Skewed (p: 2)"},
    {"Diagonal", Family(kDiagonal), "  Distribution: Diagonal (Fraction: 0.5, Width: 0.1)"},
    {"DiagonalAtItsEnds", Family(kDiagonal, {.diagonalFraction = 0, .diagonalWidth = 1e-9}),
     "  Distribution: Diagonal (Fraction: 0, Width: 0.000000001)"},
    {"DiagonalAllOnIt1D",
     Family(kDiagonal, {.diagonalFraction = 1, .diagonalWidth = 3.141592653589793}, 1),
     "  Distribution: Diagonal (Fraction: 1, Width: 3.141592653589793)"},
    {"Bit", Family(kBit), "  Distribution: Bit (Probability: 0.2, Digits: 10)"},
    {"BitAtItsEnds", Family(kBit, {.bitProbability = 1, .bitDigits = 30}),
     "  Distribution: Bit (Probability: 1, Digits: 30)"},
    {"BitOneDigitAThird2D", Family(kBit, {.bitProbability = 1.0 / 3, .bitDigits = 1}, 2),
     "  Distribution: Bit (Probability: 0.3333333333333333, Digits: 1)"},
    {"Sierpinski2D", Family(kSierpinski, {}, 2), "  Distribution: Sierpinski"},
    {"Sierpinski3D", Family(kSierpinski), "  Distribution: Sierpinski"},
    {"Clustered", Family(kClustered), "  Distribution: Clustered (Clusters: 10, Sigma: 0.02)"},
    {"ClusteredAtItsEnds", Family(kClustered, {.clusters = 100000, .clusterSigma = 123456.75}),
     "  Distribution: Clustered (Clusters: 100000, Sigma: 123456.75)"},
    {"ClusteredOneCluster2DLeastDoubleAboveZero",
     Family(kClustered, {.clusters = 1, .clusterSigma = 5e-324}, 2), nullptr},
    {"Parcel", Family(kParcel), "  Distribution: Parcel (Split: 0.2, Dither: 0.2)"},
    {"ParcelAtItsEndsLargestDoubleBelowHalf1D",
     Family(kParcel, {.parcelSplit = 0.49999999999999994, .parcelDither = 0}, 1),
     "  Distribution: Parcel (Split: 0.49999999999999994, Dither: 0)"},
    {"ParcelFullDither", Family(kParcel, {.parcelDither = 1}),
     "  Distribution: Parcel (Split: 0.2, Dither: 1)"},
    {"ANameWithWhatTheLinesHold",
     [](HeaderRun& c) { c.outputName = "a b/c]: 1, 2 (x: y).txt"; },
     "  Output Filename: a b/c]: 1, 2 (x: y).txt"},
    {"ANameOfTheMostBytes", [](HeaderRun& c) { c.outputName.assign(4096, 'n'); },
     nullptr},
  };
}

// Parameterised over SettingCases, named by each row's what.
class DatasetHeaderSettingTest : public ::testing::TestWithParam<SettingCase> {};

// Every dimension, distribution and family, with their options at ordinary values and at the
// ends of their ranges: the header written reads back to the settings that wrote it (the run
// they plan is the same, on the axes the dimension uses), and writing it again from what was
// read gives the same bytes. Each row also names one line the header must hold as it stands.
TEST_P(DatasetHeaderSettingTest, EverySettingWrittenReadsBackTheSame) {
  // Each row starts from a default HeaderRun and changes only what its set function touches.
  const SettingCase& c = GetParam();
  HeaderRun run;
  c.set(run);
  const WrittenHeader written = HeaderOf(run);
  // The line must have CR LF on both sides, so only a whole line of the header matches, not part
  // of a longer one.
  if (c.line != nullptr) {
    EXPECT_NE(written.bytes.find("\r\n" + std::string(c.line) + "\r\n"), std::string::npos)
        << written.bytes;
  }

  const StatusOr<DatasetHeader> reading = ReadDatasetHeader(written.bytes);
  ASSERT_TRUE(reading.ok()) << reading.status().message();
  EXPECT_EQ(reading->outputName, run.outputName);
  // The header is written again from what was read, with the read seed as a constant seed, so a
  // random-seed row must still give the same seed.
  const WrittenHeader again = HeaderOf(HeaderRun{reading->settings, false, reading->outputName});
  const BoxRecipe& want = written.plan.recipe;
  const BoxRecipe& got = again.plan.recipe;
  EXPECT_EQ(again.plan.seed, written.plan.seed);
  EXPECT_EQ(got.dimension, want.dimension);
  EXPECT_EQ(got.boxCount, want.boxCount);
  // Only axes below the dimension are compared; values on the other axes need not survive the
  // reading.
  for (int32_t axis = 0; axis < want.dimension; ++axis) {
    EXPECT_EQ(got.world[axis], want.world[axis]) << "axis " << axis;
    EXPECT_EQ(got.high[axis], want.high[axis]) << "axis " << axis;
  }
  EXPECT_EQ(got.variableSize, want.variableSize);
  EXPECT_EQ(got.zeroSizeAllowed, want.zeroSizeAllowed);
  EXPECT_EQ(got.kind, want.kind);
  EXPECT_EQ(got.param1, want.param1);
  EXPECT_EQ(got.param2, want.param2);
  EXPECT_EQ(got.families, want.families);
  // Rewriting from what was read must give the original bytes exactly.
  EXPECT_EQ(again.bytes, written.bytes);
}

INSTANTIATE_TEST_SUITE_P(Settings, DatasetHeaderSettingTest, ::testing::ValuesIn(SettingCases()),
                         [](const ::testing::TestParamInfo<SettingCase>& info) {
                           return std::string(info.param.what);
                         });

// A verification's verdict in the words pelmora-gen puts after the file's name.
std::string VerdictText(const Status& verdict) {
  // An ok verdict reads "identical"; any other verdict is its message.
  return verdict.ok() ? "identical" : verdict.message();
}

// The window's start values with the constant seed 1.
WindowRequest SeedOne() {
  WindowRequest request;
  // The other settings keep their start values; the seed-1 file they give holds the records quoted
  // below, such as "2: 245 613".
  request.randomSeed = false;
  return request;
}

// A dataset whose header has `from` replaced with `to`, and the message its reading gives.
struct HeaderEdit {
  // Names the row in test output.
  const char* what;
  // Only the first occurrence of from in the file is replaced.
  const char* from;
  const char* to;
  // The exact message the reading must give.
  const char* error;
};

void PrintTo(const HeaderEdit& c, std::ostream* os) { *os << c.what; }

std::string EditName(const ::testing::TestParamInfo<HeaderEdit>& info) {
  return info.param.what;
}

const HeaderEdit kLinesThatDoNotRead[] = {
    {"WrongFirstLine", "Pelmora 1.0", "Other 2.0", "line 1: expected 'Pelmora 1.0' in 'Other 2.0'"},
    {"DimensionFour", "Dimensions [1..3]: 3", "Dimensions [1..3]: 4",
     "line 4: the dimension must be 1, 2 or 3"},
    {"WorldSizeMissingAnAxis", "700, 700, 50", "700, 700",
     "line 5: expected ', ' in "
     "'  Size [1..100000, 1..100000, 1..100000]: 700, 700'"},
    {"BoxCountNotANumber", "created [1..100000]: 200", "created [1..100000]: lots",
     "line 7: cannot read the box count in '  Boxes created [1..100000]: lots'"},
    {"VariableSizeNeitherYesNorNo", "boxes: No", "boxes: Maybe",
     "line 9: expected Yes or No for the variable size in '  Variable size of boxes: Maybe'"},
    {"UnknownDistribution", "Distribution: Uniform", "Distribution: Poisson",
     "line 11: expected a distribution, Uniform, Gauss, Skewed, Diagonal, Bit, Sierpinski, "
     "Clustered or Parcel in '  Distribution: Poisson'"},
    {"SeedNotANumber", "Seed [1..65535]: 1", "Seed [1..65535]: one",
     "line 12: cannot read the seed in '  Seed [1..65535]: one'"},
    {"WrongStartOfDataset", "Start of Dataset:", "Start of Data:",
     "line 15: expected 'Start of Dataset:' in "
     "'Start of Data:'"},
};

class DatasetHeaderLineTest : public ::testing::TestWithParam<HeaderEdit> {};

TEST_P(DatasetHeaderLineTest, LinesThatDoNotReadNameTheLine) {
  const HeaderEdit& c = GetParam();
  const std::string good = DatasetOf(SeedOne());
  std::string bad = good;
  // A from that is absent makes find return npos.
  bad.replace(bad.find(c.from), std::string(c.from).size(), c.to);
  const StatusOr<DatasetHeader> reading = ReadDatasetHeader(bad);
  EXPECT_FALSE(reading.ok()) << c.to;
  EXPECT_EQ(reading.status().message(), c.error);
}

INSTANTIATE_TEST_SUITE_P(Lines, DatasetHeaderLineTest, ::testing::ValuesIn(kLinesThatDoNotRead),
                         EditName);

TEST(DatasetHeaderTest, HeadersCutShortSayHowManyLinesTheyHave) {
  // The message counts the lines read against the 16 a header has: the title and a blank line make
  // 2, and empty input makes 0.
  EXPECT_EQ(ReadDatasetHeader("Pelmora 1.0\r\n\r\n").status().message(),
            "the header ends after 2 of its 16 lines");
  EXPECT_EQ(ReadDatasetHeader("").status().message(), "the header ends after 0 of its 16 lines");
}

// Values that pelmora-gen's own options refuse are refused in a header too, naming the line.
const HeaderEdit kValuesTheOptionsRefuse[] = {
    {"NegativeBoxCount", "created [1..100000]: 200", "created [1..100000]: -5",
     "line 7: the box count: expected a whole number from 1 to 2147483647, got '-5' in "
     "'  Boxes created [1..100000]: -5'"},
    {"ZeroBoxes", "created [1..100000]: 200", "created [1..100000]: 0",
     "line 7: the box count: expected a whole number from 1 to 2147483647, got '0' in "
     "'  Boxes created [1..100000]: 0'"},
    {"SeedAbove65535", "Seed [1..65535]: 1", "Seed [1..65535]: 70000",
     "line 12: the seed: expected a whole number from 1 to 65535, got '70000' in "
     "'  Seed [1..65535]: 70000'"},
    {"WorldSizeAbove100000", "700, 700, 50\r", "2147483647, 700, 50\r",
     "line 5: a world size: expected a whole number from 1 to 100000, got '2147483647' in "
     "'  Size [1..100000, 1..100000, 1..100000]: 2147483647, 700, 50'"},
    {"WorldLimitsChanged", "Size [1..100000, ", "Size [5..3, ",
     "line 5: the limits must read 1..100000, not 5..3 in "
     "'  Size [5..3, 1..100000, 1..100000]: 700, 700, 50'"},
    {"HighRangeLimitsChanged", "size [1..99999, ", "size [1..100000, ",
     "line 8: the limits must read 1..99999, not 1..100000 in "
     "'  High ranges for the box size [1..100000, 1..99999, 1..99999]: 20, 20, 20'"},
    {"ZeroHighRange", ": 20, 20, 20", ": 20, 0, 20",
     "line 8: a high range: expected a whole number from 1 to 100000, got '0' in "
     "'  High ranges for the box size [1..99999, 1..99999, 1..99999]: 20, 0, 20'"},
};

class DatasetHeaderRefusedTest : public ::testing::TestWithParam<HeaderEdit> {};

TEST_P(DatasetHeaderRefusedTest, ValuesTheOptionsRefuse) {
  const HeaderEdit& c = GetParam();
  const std::string good = DatasetOf(SeedOne());
  std::string bad = good;
  // Checks that the edit takes place, so the message comes from the changed value.
  ASSERT_NE(bad.find(c.from), std::string::npos) << c.from;
  bad.replace(bad.find(c.from), std::string(c.from).size(), c.to);
  const StatusOr<DatasetHeader> reading = ReadDatasetHeader(bad);
  EXPECT_FALSE(reading.ok()) << c.to;
  EXPECT_EQ(reading.status().message(), c.error);
  // Verification reports the same reading fault, behind the prefix it gives header faults.
  EXPECT_EQ(VerifyDataset(bad).message(), "cannot read the header: " + std::string(c.error));
}

INSTANTIATE_TEST_SUITE_P(Values, DatasetHeaderRefusedTest,
                         ::testing::ValuesIn(kValuesTheOptionsRefuse), EditName);

// Gives its bytes a few at a time, then ends or fails as a file that cannot be read any
// further does.
class PiecewiseInput final : public Input {
 public:
  PiecewiseInput(std::string bytes, bool fails) : bytes_(std::move(bytes)), fails_(fails) {}
  // Hands out at most 7 bytes per call; 16 bytes arrive as 7, 7 and 2. Once all are given, it
  // reports the end as an ok read of 0 bytes, or fails with a message that names the file.
  Status Read(char* buffer, size_t size, size_t* got) override {
    *got = std::min({size, size_t{7}, bytes_.size() - at_});
    // The failure comes only after every byte is given, so any header among the bytes is read
    // whole first.
    if (*got == 0 && fails_) return Status::Error("'x.txt' went away: Input/output error");
    bytes_.copy(buffer, *got, at_);
    at_ += *got;
    return Status::Ok();
  }

 private:
  std::string bytes_;
  size_t at_ = 0;
  bool fails_;
};

// Read from an input, a header that does not read is told apart from an input that fails,
// whatever the wording of its message: the latter keeps the input's own message, which names
// the file.
// The first five lines of a dataset.
std::string FiveLines(const std::string& good) {
  // The file cut just before its "Generator Settings:" text.
  return good.substr(0, good.find("Generator Settings:"));
}

// The bytes of a row, made from the file a run with the window's start values and the constant
// seed 1 writes.
using BytesOf = std::string (*)(const std::string& good);

// A row of the input test. fails makes the input fail once its bytes are used up. ok is whether
// the reading succeeds, and inputFailed whether a failed reading comes from the input. message is
// the status message expected.
struct InputCase {
  const char* what;
  BytesOf bytes;
  bool fails;
  bool ok;
  bool inputFailed;
  std::string message;
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.what; }

std::vector<InputCase> InputCases() {
  // DatasetThenTheInputFails still reads, since the failure comes only after all the file's bytes.
  // OneEndlessLine fails on its length before its bytes run out, so it gets the line message,
  // quoted up to 80 characters and "...", not the input's message.
  return {
      {"Dataset", [](const std::string& good) { return good; }, false, true, false, ""},
      {"DatasetThenTheInputFails", [](const std::string& good) { return good; }, true, true,
       false, ""},
      {"FailsAtOnce", [](const std::string&) { return std::string(); }, true, false, true,
       "'x.txt' went away: Input/output error"},
      {"FailsAfterFiveLines", FiveLines, true, false, true,
       "'x.txt' went away: Input/output error"},
      {"EndsAfterFiveLines", FiveLines, false, false, false,
       "the header ends after 5 of its 16 lines"},
      {"OneEndlessLine",
       [](const std::string&) { return std::string(kMaxLineBytes + 100, 'x'); }, true, false,
       false,
       "line 1 is longer than any line of a dataset file (more than 4160 bytes): '" +
           std::string(80, 'x') + "...'"},
  };
}

class DatasetHeaderInputTest : public ::testing::TestWithParam<InputCase> {};

// Read from an input, a header that does not read is told apart from an input that fails,
// whatever the wording of its message: the latter keeps the input's own message, which names
// the file.
TEST_P(DatasetHeaderInputTest, AnInputThatFailsIsToldApartFromAHeaderThatDoesNotRead) {
  const InputCase& c = GetParam();
  const std::string good = DatasetOf(SeedOne());
  const std::string bytes = c.bytes(good);
  PiecewiseInput piecewise(bytes, c.fails);
  // WatchedInput wraps the piecewise input, and failed() then tells whether the input itself
  // failed.
  WatchedInput input(piecewise);
  std::string consumed;
  // consumed receives every byte the reader took from the input.
  const StatusOr<DatasetHeader> reading = ReadDatasetHeader(input, &consumed);
  EXPECT_EQ(reading.ok(), c.ok);
  // An input failure counts only when the reading failed too.
  EXPECT_EQ(input.failed() && !reading.ok(), c.inputFailed);
  EXPECT_EQ(reading.status().message(), c.message);
  // What was taken from the input is handed on, from its first byte.
  EXPECT_TRUE(bytes.starts_with(consumed));
  if (c.ok) {
    EXPECT_EQ(reading->settings.seed, 1);
    // consumed reaches at least the first record, "1: 250", so the whole header was taken.
    EXPECT_GE(consumed.size(), good.find("1: 250"));
  } else {
    // Verification says the same, and names the header only where the header is at fault.
    PiecewiseInput again(bytes, c.fails);
    const Status verdict = VerifyDataset(again);
    // Only an input failure gives kIoError; its message stays as the input gave it, and any other
    // message gets the header prefix.
    EXPECT_EQ(verdict.code() == StatusCode::kIoError, c.inputFailed);
    EXPECT_EQ(verdict.message(),
              c.inputFailed ? c.message : "cannot read the header: " + c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, DatasetHeaderInputTest, ::testing::ValuesIn(InputCases()),
                         [](const ::testing::TestParamInfo<InputCase>& info) {
                           return std::string(info.param.what);
                         });

struct NoDatasetCase {
  const char* what;
  BytesOf bytes;
  std::string message;
};

void PrintTo(const NoDatasetCase& c, std::ostream* os) { *os << c.what; }

std::vector<NoDatasetCase> NoDatasetCases() {
  // A line too long is quoted by its first 80 characters and "...".
  const std::string tooLong =
      "cannot read the header: line 1 is longer than any line of a dataset file (more than 4160 "
      "bytes): '";
  std::string zeros;
  // Zero bytes are quoted escaped, four characters each, so the 80 quoted bytes read as 80 copies
  // of \x00.
  for (int i = 0; i < 80; ++i) zeros += "\\x00";
  // A 3 MiB line of 'x' and 1 MiB of zero bytes both stop at the line limit. Non-printing bytes of
  // the junk line are shown as \x escapes, and its tab as \t.
  return {
      {"OneEndlessLine", [](const std::string&) { return std::string(3 << 20, 'x'); },
       tooLong + std::string(80, 'x') + "...'"},
      {"ZeroBytes", [](const std::string&) { return std::string(1 << 20, '\0'); },
       tooLong + zeros + "...'"},
      {"BinaryJunk",
       [](const std::string&) { return std::string("\x1b[2J\x7f\xff\tPelmora\r\n", 16); },
       "cannot read the header: line 1: expected 'Pelmora 1.0' in "
       "'\\x1B[2J\\x7F\\xFF\\tPelmora'"},
      {"ALongRecord",
       [](const std::string& good) {
         std::string longRecord = good;
         longRecord.insert(longRecord.find("2: 245 613") + 3, std::string(200000, '7'));
         return longRecord;
       },
       "line 18 differs: expected '2: 245 613 30 265 633 50', found '2: " + std::string(77, '7') +
           "...'"},
  };
}

class DatasetVerifyNoDatasetTest : public ::testing::TestWithParam<NoDatasetCase> {};

// Whatever the file, the reading ends in bounded time and memory with a message that shows
// what is there: long lines are cut, invisible characters escaped.
TEST_P(DatasetVerifyNoDatasetTest, FilesThatAreNoDatasetGetAClearMessage) {
  const NoDatasetCase& c = GetParam();
  const std::string good = DatasetOf(SeedOne());
  // The message must match exactly, wherever the reading stops.
  EXPECT_EQ(VerdictText(VerifyDataset(c.bytes(good))), c.message);
}

INSTANTIATE_TEST_SUITE_P(Files, DatasetVerifyNoDatasetTest, ::testing::ValuesIn(NoDatasetCases()),
                         [](const ::testing::TestParamInfo<NoDatasetCase>& info) {
                           return std::string(info.param.what);
                         });

struct ChangedCase {
  const char* what;
  BytesOf bytes;
  // kUnreadable is used where the header cannot be read.
  StatusCode verdict;  // kDiffers for a changed or a truncated file
  const char* message;
};

void PrintTo(const ChangedCase& c, std::ostream* os) { *os << c.what; }

const ChangedCase kChangedCases[] = {
    {"Good", [](const std::string& good) { return good; }, StatusCode::kOk, "identical"},
    {"OneNumberChanged",
     [](const std::string& good) {
       std::string changed = good;
       // The 10 characters "2: 245 613" become "2: 245 614", one digit of record 2.
       changed.replace(changed.find("2: 245 613"), 10, "2: 245 614");
       return changed;
     },
     StatusCode::kDiffers,
     "line 18 differs: expected '2: 245 613 30 265 633 50', found '2: 245 614 30 265 633 50'"},
    // The header now asks for variable sizes, whose first box is known.
    {"ASettingChanged",
     [](const std::string& good) {
       std::string header = good;
       header.replace(header.find("Variable size of boxes: No"), 26,
                      "Variable size of boxes: Yes");
       return header;
     },
     StatusCode::kDiffers,
     "line 17 differs: expected '1: 250 105 37 255 118 41', found '1: 250 105 30 270 125 50'"},
    {"CutAfterARecord", [](const std::string& good) { return good.substr(0, good.find("3: 657")); },
     StatusCode::kDiffers,
     "truncated: the file stops in line 19 without \"End of dataset.\"; what is there matches "
     "its header"},
    {"CutMidLine",
     [](const std::string& good) { return good.substr(0, good.find("3: 657") + 4); },
     StatusCode::kDiffers,
     "truncated: the file stops in line 19 without \"End of dataset.\"; what is there matches "
     "its header"},
    {"NoLastFullStop", [](const std::string& good) { return good.substr(0, good.size() - 1); },
     StatusCode::kDiffers,
     "truncated: the file stops in line 218 without \"End of dataset.\"; what is there matches "
     "its header"},
    {"MoreAfterTheFooter", [](const std::string& good) { return good + "\r\n"; },
     StatusCode::kDiffers, "line 218 differs: the file goes on after \"End of dataset.\""},
    {"LfLineEnds",
     [](const std::string& good) {
       std::string lf;
       for (char ch : good)
         if (ch != '\r') lf += ch;
       return lf;
     },
     StatusCode::kDiffers, "line 1 ends in LF, expected CR LF"},
    {"NotADataset", [](const std::string&) { return std::string("hello"); }, StatusCode::kUnreadable,
     "cannot read the header: line 1: expected 'Pelmora 1.0' in 'hello'"},
    {"AHeaderCutShort", [](const std::string& good) { return good.substr(0, 40); },
     StatusCode::kUnreadable, "cannot read the header: the header ends after 4 of its 16 lines"},
};

class DatasetVerifyChangedTest : public ::testing::TestWithParam<ChangedCase> {};

TEST_P(DatasetVerifyChangedTest, ChangedTruncatedAndExtendedFiles) {
  // Each row changes the seed-1 file and checks both the status code and the verdict text.
  const ChangedCase& c = GetParam();
  const std::string good = DatasetOf(SeedOne());
  const Status v = VerifyDataset(c.bytes(good));
  EXPECT_EQ(v.code(), c.verdict);
  EXPECT_EQ(VerdictText(v), c.message);
}

INSTANTIATE_TEST_SUITE_P(Files, DatasetVerifyChangedTest, ::testing::ValuesIn(kChangedCases),
                         [](const ::testing::TestParamInfo<ChangedCase>& info) {
                           return std::string(info.param.what);
                         });

TEST(DatasetVerifyTest, HeaderWhoseSettingsMakeNoDatasetIsUnreadable) {
  const std::string good = DatasetOf(SeedOne());
  std::string refused = good;
  // The 12 characters become ": 20, 20, 50", a z high range equal to the z world size of 50. This
  // stays inside the header's 1..99999 limits, so the header reads, but the settings refuse it.
  refused.replace(refused.find(": 20, 20, 20"), 12, ": 20, 20, 50");
  const Status v = VerifyDataset(refused);
  // Settings that plan no dataset count as unreadable, not as a file that differs.
  EXPECT_EQ(v.code(), StatusCode::kUnreadable);
  EXPECT_EQ(v.message(),
            "the settings of the header make no dataset: High ranges for boxes out "
            "of world range!");
}

}  // namespace
}  // namespace pelmora
