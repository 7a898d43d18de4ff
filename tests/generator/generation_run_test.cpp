/*
 * Drives GenerateDataset end to end in a temporary folder and checks the dataset file byte by
 * byte, along with the box table, scene settings and random source it leaves in GeneratorState.
 * The fixture fixes the seed, the output name and the clock that a random seed draws on, and each
 * test changes request_ before calling Run. Parameterized suites cover the record lines of each
 * dimension, the distribution header line, refused high ranges and boxes kept inside the world
 * under each law. FailedRunTest first makes a good run and then checks that a failing or refused
 * run leaves that file and that state untouched, with no temporary file behind. FailingOutput
 * wraps the real file output through services_.openDataset so that a write or the commit fails on
 * demand.
 */
#include "window_run/generation_run.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/generator/temp_folder.h"

namespace pelmora {
namespace {

// Splits a file at CR LF; fails the test on a bare LF or CR.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      // A CR that is the last byte, or that is followed by anything but LF, is reported but still
      // ends the line.
      EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "CR without LF at " << i;
      lines.push_back(line);
      line.clear();
      // Skips the LF just checked, so a CR LF pair counts as one break.
      ++i;
    } else {
      EXPECT_NE(bytes[i], '\n') << "LF without CR at " << i;
      line += bytes[i];
    }
  }
  // The piece after the last break is always kept, so "a\r\nb" gives {"a", "b"}, and a file ending
  // in CR LF would give a final empty line.
  lines.push_back(line);
  return lines;
}

// The record lines of a completed file.
std::vector<std::string> Records(const std::string& bytes) {
  const std::vector<std::string> lines = Lines(bytes);
  // Drops the 16 header lines, which end with the empty line after "Start of Dataset:", and the
  // closing empty line and "End of dataset.", so 218 lines give 200 records; the file must hold at
  // least 18 lines.
  return std::vector<std::string>(lines.begin() + 16, lines.end() - 2);
}

class GenerationRunTest : public ::testing::Test {
 protected:
  GenerationRunTest() {
    request_.randomSeed = false;
    request_.outputName = folder_.File("Output.txt");
    // A fixed clock keeps random-seed runs repeatable; the clock is read only when randomSeed is
    // set.
    services_.clockSeconds = [this] { return clock_; };
  }

  StatusOr<WindowRun> Run() { return GenerateDataset(request_, *state_, services_); }
  std::string File() const { return ReadFile(request_.outputName); }

  TempFolder folder_;
  WindowRequest request_;
  std::unique_ptr<GeneratorState> state_ = std::make_unique<GeneratorState>();
  RunServices services_;
  // RandomSeedIsShownAndRepeatable adds lastSeed to this value to predict the seed that gets
  // drawn.
  int32_t clock_ = 1700000000;
};

TEST_F(GenerationRunTest, DefaultRunWritesTheCompleteFile) {
  request_.outputName = "Output.txt";  // as typed in the window, relative to the working folder
  const std::string name = folder_.File("Output.txt");
  // The guard makes the temporary folder the working folder for the run, so the relative name is
  // created there while the header keeps the name as typed.
  const WorkingFolder guard(folder_.path());
  const StatusOr<WindowRun> result = Run();
  ASSERT_TRUE(result.ok()) << result.status().message();
  EXPECT_EQ(result->seed, 1);
  EXPECT_FALSE(result->randomSeed);

  const std::string bytes = ReadFile(name);
  const std::vector<std::string> lines = Lines(bytes);
  const std::vector<std::string> header = {
      "Pelmora 1.0",
      "",
      "World Settings:",
      "  Dimensions [1..3]: 3",
      "  Size [1..100000, 1..100000, 1..100000]: 700, 700, 50",
      "Generator Settings:",
      "  Boxes created [1..100000]: 200",
      "  High ranges for the box size [1..99999, 1..99999, 1..99999]: 20, 20, 20",
      "  Variable size of boxes: No",
      "  Non-zero size of boxes: Yes",
      "  Distribution: Uniform",
      "  Seed [1..65535]: 1",
      "  Output Filename: Output.txt",
      "",
      "Start of Dataset:",
      "",
  };
  // 16 header lines, one line per box, then the empty line and the closing line.
  ASSERT_EQ(lines.size(), 16u + 200u + 2u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 16), header);
  EXPECT_EQ(lines[16], "1: 250 105 30 270 125 50");
  EXPECT_EQ(lines[17], "2: 245 613 30 265 633 50");
  EXPECT_EQ(lines[18], "3: 657 435 30 677 455 50");
  EXPECT_EQ(lines[216], "");
  EXPECT_EQ(lines[217], "End of dataset.");
  // The file ends without a final line break, which is why Lines returns "End of dataset." as its
  // last element.
  EXPECT_TRUE(bytes.ends_with("\r\n\r\nEnd of dataset."));

  // Every record line: its number in order, then six whole numbers of a box inside the world.
  for (int i = 0; i < 200; ++i) {
    std::istringstream record(lines[16 + i]);
    int number;
    char colon;
    int x1, y1, z1, x2, y2, z2;
    ASSERT_TRUE(record >> number >> colon >> x1 >> y1 >> z1 >> x2 >> y2 >> z2) << lines[16 + i];
    EXPECT_EQ(number, i + 1);
    // Low corners start at 1, not 0, and high corners may reach the world size itself.
    EXPECT_TRUE(x1 >= 1 && y1 >= 1 && z1 >= 1 && x2 <= 700 && y2 <= 700 && z2 <= 50);
    // Variable size is off by default, so every extent equals the high range of 20 exactly.
    EXPECT_TRUE(x2 - x1 == 20 && y2 - y1 == 20 && z2 - z1 == 20);
  }

  // The box table and scene settings hold the run.
  EXPECT_EQ(state_->sceneSettings.boxCount, 200);
  EXPECT_EQ(state_->sceneSettings.worldX, 700);
  EXPECT_EQ(state_->sceneSettings.worldZ, 50);
  EXPECT_EQ(state_->sceneSettings.lastSeed, 1);
  // Entries are counted from 1; corners[0] is the low corner and corners[6] the high one, as y
  // shows: 105 + 20 = 125.
  const BoxRecord& first = state_->boxTable[1];
  EXPECT_EQ(first.dimension, 3);
  EXPECT_EQ(first.corners[0].x, 250);
  EXPECT_EQ(first.corners[0].z, 30);
  EXPECT_EQ(first.corners[6].y, 125);
  EXPECT_EQ(first.corners[6].z, 50);
}

struct RecordCase {
  const char* what;
  int32_t dimension;
  bool variable;
  std::vector<std::string> firstRecords;
  const char* sizeLine;
  const char* highLine;
};

// GoogleTest prints parameters through these in failure output, so each case shows its own label.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.what; }

std::vector<RecordCase> RecordCases() {
  return {
      {"In1D",
       0,
       false,
       {"1: 250 270", "2: 105 125", "3: 245 265"},
       "  Size [1..100000]: 700",
       "  High ranges for the box size [1..99999]: 20"},
      {"In2D",
       1,
       false,
       {"1: 250 105 270 125", "2: 613 384 633 404"},
       "  Size [1..100000, 1..100000]: 700, 700",
       "  High ranges for the box size [1..99999, 1..99999]: 20, 20"},
      {"Variable3D",
       2,
       true,
       {"1: 250 105 37 255 118 41", "2: 657 435 37 659 437 42"},
       "  Size [1..100000, 1..100000, 1..100000]: 700, 700, 50",
       "  High ranges for the box size [1..99999, 1..99999, 1..99999]: 20, 20, 20"},
  };
}

class GenerationRunRecordTest : public GenerationRunTest,
                                public ::testing::WithParamInterface<RecordCase> {};

TEST_P(GenerationRunRecordTest, RecordLinesByDimensionAndSize) {
  const RecordCase& c = GetParam();
  // The case holds the chooser index, so index 0 becomes dimension 1.
  request_.settings.dimension = c.dimension + 1;
  request_.settings.variable = c.variable;
  ASSERT_TRUE(Run().ok());
  const std::string bytes = File();
  const std::vector<std::string> lines = Lines(bytes);
  EXPECT_EQ(lines[3], "  Dimensions [1..3]: " + std::to_string(c.dimension + 1));
  EXPECT_EQ(lines[4], c.sizeLine);
  EXPECT_EQ(lines[7], c.highLine);
  EXPECT_EQ(lines[8],
            c.variable ? "  Variable size of boxes: Yes" : "  Variable size of boxes: No");
  const std::vector<std::string> records = Records(bytes);
  ASSERT_EQ(records.size(), 200u);
  // Only the first few records are compared; the count must still be 200.
  for (size_t i = 0; i < c.firstRecords.size(); ++i) EXPECT_EQ(records[i], c.firstRecords[i]);
}

INSTANTIATE_TEST_SUITE_P(Dimensions, GenerationRunRecordTest, ::testing::ValuesIn(RecordCases()),
                         [](const ::testing::TestParamInfo<RecordCase>& info) {
                           return std::string(info.param.what);
                         });

// The parameter is the dimension chooser's index: 0 for 1D, 1 for 2D, 2 for 3D.
class GenerationRunDimensionTest : public GenerationRunTest,
                                   public ::testing::WithParamInterface<int32_t> {};

std::string DimensionName(const ::testing::TestParamInfo<int32_t>& info) {
  // Chooser index 0 gives "In1D", 2 gives "In3D".
  return "In" + std::to_string(info.param + 1) + "D";
}

class GenerationRunUnusedAxesTest : public GenerationRunDimensionTest {};

TEST_P(GenerationRunUnusedAxesTest, UnusedCoordinatesAreZero) {
  const int32_t dimension = GetParam();
  request_.settings.dimension = dimension + 1;
  ASSERT_TRUE(Run().ok());
  for (int32_t i = 1; i <= 200; ++i) {
    const BoxRecord& box = (*state_).boxTable[i];
    ASSERT_EQ(box.dimension, dimension + 1);
    for (const Point3D& corner : box.corners) {
      // Axes the dimension does not use hold zero in every corner: z in 1D and 2D, and y as well
      // in 1D.
      ASSERT_EQ(corner.z, 0.0);
      if (dimension == 0) {
        ASSERT_EQ(corner.y, 0.0);
      }
    }
  }
}

// Only 1D and 2D leave an axis unused, so 3D is not listed.
INSTANTIATE_TEST_SUITE_P(BelowThree, GenerationRunUnusedAxesTest, ::testing::Values(0, 1),
                         DimensionName);

struct DistributionCase {
  const char* what;
  int32_t dist;
  int32_t exponent;
  const char* mean;
  const char* sigma;
  const char* separator;
  const char* line;
};

void PrintTo(const DistributionCase& c, std::ostream* os) { *os << c.line; }

const DistributionCase kDistributionCases[] = {
    {"Gauss", 1, 0, "350.00", "100.00", ".",
     "  Distribution: Gauss (Mean: 350.00, Sigma: 100.00)"},
    {"GaussDecimalComma", 1, 0, "350,5", "80", ",",
     "  Distribution: Gauss (Mean: 350.50, Sigma: 80.00)"},
    {"SkewedP1", 2, 0, "", "", ".", "  Distribution: Skewed (p: 1)"},
    {"SkewedP2", 2, 1, "", "", ".", "  Distribution: Skewed (p: 2)"},
};

class GenerationRunDistributionTest : public GenerationRunTest,
                                      public ::testing::WithParamInterface<DistributionCase> {};

TEST_P(GenerationRunDistributionTest, DistributionLines) {
  const DistributionCase& c = GetParam();
  request_.settings.distribution = static_cast<Distribution>(c.dist);
  // The case holds the exponent chooser index, so 0 becomes p = 1 on the header line.
  request_.settings.exponent = c.exponent + 1;
  request_.meanText = c.mean;
  request_.sigmaText = c.sigma;
  // With "," as the separator, "350,5" reads as 350.5; the header always prints two decimals with
  // a full stop, as "350.50". The Skewed cases leave mean and sigma empty, and their line shows
  // only p.
  request_.decimalSeparator = c.separator;
  ASSERT_TRUE(Run().ok()) << c.line;
  EXPECT_EQ(Lines(File())[10], c.line);
}

INSTANTIATE_TEST_SUITE_P(Distributions, GenerationRunDistributionTest,
                         ::testing::ValuesIn(kDistributionCases),
                         [](const ::testing::TestParamInfo<DistributionCase>& info) {
                           return std::string(info.param.what);
                         });

TEST_F(GenerationRunTest, SameSeedSameFileAndTable) {
  request_.settings.distribution = Distribution::kGauss;
  request_.settings.variable = true;
  ASSERT_TRUE(Run().ok());
  const std::string first = File();
  const BoxRecord box = state_->boxTable[200];
  // Drawing once between the runs shows that a run seeds the source afresh from its seed instead
  // of going on from where the source stood.
  state_->randomSource.Next31();  // a redraw in between moves the source on
  ASSERT_TRUE(Run().ok());
  EXPECT_EQ(File(), first);
  // Entry 200 is the last box of the run.
  EXPECT_TRUE(box == state_->boxTable[200]);
}

TEST_F(GenerationRunTest, RandomSeedIsShownAndRepeatable) {
  request_.randomSeed = true;
  state_->sceneSettings.lastSeed = 17;
  const StatusOr<WindowRun> random = Run();
  ASSERT_TRUE(random.ok());
  // The drawn seed is the first Next15 of a source seeded with the clock plus lastSeed, here
  // 1700000000 + 17; % 65535 + 1 maps it into 1..65535.
  RandomSource expected(static_cast<uint32_t>(clock_ + 17));
  const int32_t seed = expected.Next15() % 65535 + 1;
  ASSERT_TRUE(random->randomSeed);
  EXPECT_EQ(random->seed, seed);
  EXPECT_EQ(state_->sceneSettings.lastSeed, seed);
  const std::string randomFile = File();
  EXPECT_EQ(Lines(randomFile)[11], "  Seed [1..65535]: " + std::to_string(seed));

  request_.randomSeed = false;
  request_.settings.seed = seed;
  ASSERT_TRUE(Run().ok());
  // Typing the shown seed back in gives the same bytes, so a random run can be reproduced from its
  // header.
  EXPECT_EQ(File(), randomFile);
}

struct RefusedRange {
  const char* what;
  int32_t dimension;
  int32_t highX, highY, highZ;
};

void PrintTo(const RefusedRange& c, std::ostream* os) {
  *os << c.dimension + 1 << "D, high " << c.highX << ", " << c.highY << ", " << c.highZ;
}

// A high range equal to or above the world size is refused on every axis, even on one the
// dimension does not use: the two 1D cases are refused for z = 50 and y = 700.
const RefusedRange kRefusedRanges[] = {
    {"XEqualToTheWorld", 2, 700, 20, 20},
    {"YAboveTheWorld", 2, 20, 701, 20},
    {"ZEqualToTheWorldIn1D", 0, 20, 20, 50},
    {"YEqualToTheWorldIn1D", 0, 20, 700, 20},
};

class GenerationRunRangeTest : public GenerationRunTest,
                               public ::testing::WithParamInterface<RefusedRange> {};

TEST_P(GenerationRunRangeTest, RangeCheckRefusesAndKeepsEverything) {
  // A good run first, so there is a file and a state for the refused run to leave alone.
  ASSERT_TRUE(Run().ok());
  const std::string earlier = File();
  const RandomSource source = state_->randomSource;

  const RefusedRange& c = GetParam();
  WindowRequest refused = request_;
  refused.settings.dimension = c.dimension + 1;
  refused.settings.high[0] = c.highX;
  refused.settings.high[1] = c.highY;
  refused.settings.high[2] = c.highZ;
  refused.settings.boxes = 5;
  const StatusOr<WindowRun> result = GenerateDataset(refused, *state_, services_);
  // Refused before the output is opened, so the file, boxCount 200 and the random source all stay
  // as the first run left them.
  EXPECT_TRUE(RefusedBeforeOpening(result.status()));
  EXPECT_EQ(result.status().message(), "High ranges for boxes out of world range!");
  EXPECT_EQ(File(), earlier);
  EXPECT_EQ(state_->sceneSettings.boxCount, 200);
  EXPECT_EQ(state_->randomSource.StateLow, source.StateLow);
}

INSTANTIATE_TEST_SUITE_P(Ranges, GenerationRunRangeTest, ::testing::ValuesIn(kRefusedRanges),
                         [](const ::testing::TestParamInfo<RefusedRange>& info) {
                           return std::string(info.param.what);
                         });

TEST_P(GenerationRunDimensionTest, HighRangeOneBelowTheWorld) {
  const int32_t dimension = GetParam();
  request_.settings.world[0] = 100;
  request_.settings.high[0] = 99;
  request_.settings.boxes = 20;
  request_.settings.dimension = dimension + 1;
  ASSERT_TRUE(Run().ok());
  for (int32_t i = 1; i <= 20; ++i) {
    EXPECT_EQ(state_->boxTable[i].corners[0].x, 1.0);
    // With a world of 100 and a high range of 99 only one position fits on x, so every box runs
    // from 1 to 100 in every dimension.
    EXPECT_EQ(state_->boxTable[i].corners[6].x, 100.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Every, GenerationRunDimensionTest, ::testing::Values(0, 1, 2),
                         DimensionName);

// The parameter is the distribution chooser's index: Uniform, Gauss, Skewed.
class GenerationRunLawTest : public GenerationRunTest,
                             public ::testing::WithParamInterface<int32_t> {};

TEST_P(GenerationRunLawTest, ThreeDimensionalBoxesStayInsideWithFullExtents) {
  const int32_t dist = GetParam();
  request_.settings.boxes = 5000;
  request_.settings.variable = true;
  request_.settings.world[2] = 30;
  // With a z world of 30 and a z range of 29, a box fills almost the whole z axis when its extent
  // reaches the range.
  request_.settings.high[2] = 29;
  request_.settings.distribution = static_cast<Distribution>(dist);
  // A mean of 690 with sigma 30 puts many Gauss positions near or past the x edge of 700, yet
  // every box must still lie inside.
  request_.meanText = "690";
  request_.sigmaText = "30";
  ASSERT_TRUE(Run().ok());
  const int32_t world[3] = {700, 700, 30};
  for (int32_t i = 1; i <= 5000; ++i) {
    const BoxRecord& box = state_->boxTable[i];
    const double low[3] = {box.corners[0].x, box.corners[0].y, box.corners[0].z};
    const double high[3] = {box.corners[6].x, box.corners[6].y, box.corners[6].z};
    const int32_t range[3] = {20, 20, 29};
    for (int axis = 0; axis < 3; ++axis) {
      ASSERT_GE(low[axis], 1.0);
      ASSERT_LE(high[axis], world[axis]);
      ASSERT_GE(high[axis] - low[axis], 1.0);
      // Even with variable size every extent lies between 1 and the high range on each axis, since
      // non-zero size is on by default.
      ASSERT_LE(high[axis] - low[axis], range[axis]);
    }
  }
}

std::string LawName(const ::testing::TestParamInfo<int32_t>& info) {
  const char* names[] = {"Uniform", "Gauss", "Skewed"};
  return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Distributions, GenerationRunLawTest, ::testing::Values(0, 1, 2),
                         LawName);

TEST_F(GenerationRunTest, FewerBoxesLeaveHigherEntries) {
  ASSERT_TRUE(Run().ok());
  const BoxRecord box150 = state_->boxTable[150];
  request_.settings.boxes = 100;
  request_.settings.seed = 2;
  ASSERT_TRUE(Run().ok());
  EXPECT_EQ(state_->sceneSettings.boxCount, 100);
  // A smaller run rewrites only entries 1 to 100; entry 150 from the 200-box run stays as it was,
  // and boxCount says how many entries belong to the latest run.
  EXPECT_TRUE(box150 == state_->boxTable[150]);
}

TEST_F(GenerationRunTest, ZeroBoxesTypedWritesAnEmptyDataset) {
  request_.settings.boxes = 0;
  ASSERT_TRUE(Run().ok());
  const std::vector<std::string> lines = Lines(File());
  // A count of 0 is written as typed, although the header names the range 1..100000.
  EXPECT_EQ(lines[6], "  Boxes created [1..100000]: 0");
  // 16 header lines, the empty line and the closing line, with no records between them.
  EXPECT_EQ(lines.size(), 18u);
  EXPECT_EQ(state_->sceneSettings.boxCount, 0);
}

// A failed or refused run must leave the state and the earlier file exactly as they were.
class FailedRunTest : public GenerationRunTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Run().ok());
    earlierFile_ = File();
    earlierSource_ = state_->randomSource;
    earlierBox_ = state_->boxTable[1];
    request_.settings.seed = 9;
    // The good run used seed 1; each failing run gets seed 9 and a random seed, so a run that had
    // touched the seed would leave lastSeed different from 1.
    request_.randomSeed = true;
  }

  void ExpectNothingChanged(const StatusOr<WindowRun>& result, const std::string& message) {
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.status().message(), message);
    EXPECT_EQ(File(), earlierFile_);
    EXPECT_EQ(state_->sceneSettings.boxCount, 200);
    EXPECT_EQ(state_->sceneSettings.worldX, 700);
    EXPECT_EQ(state_->sceneSettings.lastSeed, 1);
    EXPECT_EQ(state_->randomSource.StateLow, earlierSource_.StateLow);
    EXPECT_EQ(state_->randomSource.StateHigh, earlierSource_.StateHigh);
    EXPECT_TRUE(earlierBox_ == state_->boxTable[1]);
    // Only Output.txt may remain in the folder.
    EXPECT_EQ(CountEntries(folder_.path()), 1) << "a temporary file stayed behind";
  }

  std::string earlierFile_;
  RandomSource earlierSource_;
  BoxRecord earlierBox_;
};

struct GaussText {
  const char* what;
  const char* mean;
  const char* sigma;
  const char* message;
};

void PrintTo(const GaussText& c, std::ostream* os) {
  *os << "mean '" << c.mean << "', sigma '" << c.sigma << "'";
}

// The messages show that the mean is checked before sigma and that each text is quoted as typed.
const GaussText kGaussTexts[] = {
    // Both wrong: the mean is read first.
    {"MeanFirst", "3x5", "bad", "'3x5' is not a valid floating point value"},
    {"Sigma", "350", "bad", "'bad' is not a valid floating point value"},
    // Not a number where the separator is a full stop.
    {"SigmaWithADecimalComma", "350", "100,5", "'100,5' is not a valid floating point value"},
    // Numbers that are infinite as the single a run holds: the header could not record them.
    {"MeanBeyondASingle", "99999999999999999999999999999999999999999", "100",
     "The Gauss mean '99999999999999999999999999999999999999999' is out of range: it must lie "
     "between about -3.4E38 and 3.4E38. No dataset was written."},
    {"NegativeMeanBeyondASingle", "-3.5e38", "100",
     "The Gauss mean '-3.5e38' is out of range: it must lie between about -3.4E38 and 3.4E38. "
     "No dataset was written."},
    {"SigmaBeyondASingle", "350", "3.5e38",
     "The Gauss sigma '3.5e38' is out of range: it must lie between about -3.4E38 and 3.4E38. "
     "No dataset was written."},
    // The mean is read first, so a mean that is not a number is named before a sigma too large.
    {"MeanNotANumberBeforeSigmaTooLarge", "x", "3.5e38", "'x' is not a valid floating point value"},
};

class FailedRunGaussTextTest : public FailedRunTest,
                               public ::testing::WithParamInterface<GaussText> {};

TEST_P(FailedRunGaussTextTest, GaussTextThatIsNotANumber) {
  const GaussText& c = GetParam();
  request_.settings.distribution = Distribution::kGauss;
  request_.settings.world[0] = 300;
  request_.meanText = c.mean;
  request_.sigmaText = c.sigma;
  ExpectNothingChanged(Run(), c.message);
}

INSTANTIATE_TEST_SUITE_P(Texts, FailedRunGaussTextTest, ::testing::ValuesIn(kGaussTexts),
                         [](const ::testing::TestParamInfo<GaussText>& info) {
                           return std::string(info.param.what);
                         });

TEST_F(FailedRunTest, BoxThatCannotBePlaced) {
  // Every Gaussian position is the world size itself, where no box fits.
  request_.settings.distribution = Distribution::kGauss;
  request_.settings.dimension = 1;
  request_.settings.world[0] = 100;
  request_.meanText = "100000";
  request_.sigmaText = "1";
  const StatusOr<WindowRun> result = Run();
  EXPECT_FALSE(result.ok() || RefusedBeforeOpening(result.status()));
  // The attempt limit is per box, and here box 1 already reaches it.
  ExpectNothingChanged(
      result,
      "Box 1 could not be placed in the world after 2000000 attempts: the box size leaves too "
      "little room on some axis, or the distribution puts almost every position where no box "
      "fits (a Gauss mean far outside the world, or a very small sigma). No dataset was written.");
}

TEST_F(FailedRunTest, RunThatRefusesTooOftenInAll) {
  // Each box fits at 2 positions of 100, so 200 boxes take about 10000 refused attempts.
  request_.settings.dimension = 1;
  request_.settings.world[0] = 100;
  request_.settings.high[0] = 98;
  // A run limit of 1000 refused attempts stops the run long before the roughly 10000 it would
  // need; the box reached can vary, so only parts of the message are checked and
  // ExpectNothingChanged is given the message itself.
  services_.attemptLimits.perRun = 1000;
  const StatusOr<WindowRun> result = Run();
  EXPECT_FALSE(result.ok() || RefusedBeforeOpening(result.status()));
  EXPECT_TRUE(result.status().message().starts_with("The run stopped at box ")) << result.status().message();
  EXPECT_NE(result.status().message().find(" of 200 after 1000 refused attempts in all: the box size "),
            std::string::npos)
      << result.status().message();
  ExpectNothingChanged(result, result.status().message());

  services_.attemptLimits = AttemptLimits();  // the same run within the real limits
  request_.randomSeed = false;
  // With the default limits and seed 9 typed in, the same settings succeed, so the failure came
  // from the run limit alone.
  EXPECT_TRUE(Run().ok());
}

TEST_F(FailedRunTest, FileThatCannotBeCreated) {
  const std::string missing = folder_.File("missing/Output.txt");
  request_.outputName = missing;
  const StatusOr<WindowRun> result = Run();
  EXPECT_FALSE(result.ok() || RefusedBeforeOpening(result.status()));
  request_.outputName = folder_.File("Output.txt");  // so File() reads the earlier file
  ExpectNothingChanged(
      result, "Cannot create the dataset file '" + missing + "': No such file or directory");
}

// Passes bytes to a real file output, failing at the n-th write or at Commit.
class FailingOutput final : public Output {
 public:
  FailingOutput(std::unique_ptr<Output> inner, int failAtWrite, bool failAtCommit)
      : inner_(std::move(inner)), failAtWrite_(failAtWrite), failAtCommit_(failAtCommit) {}
  void Write(std::string_view bytes) override {
    // writes_ is counted from 1, so a failAtWrite of 0 never matches and such an output fails only
    // at Commit, if asked.
    if (++writes_ == failAtWrite_) Fail();
    // After a failure, later writes are dropped instead of reaching the inner output that Fail has
    // discarded.
    if (status_.ok()) inner_->Write(bytes);
  }
  // The injected error takes precedence; until then the real file's own status shows through.
  const Status& status() const override { return status_.ok() ? inner_->status() : status_; }
  Status Complete() override { return status_.ok() ? inner_->Complete() : status_; }
  Status Commit() override {
    // Failing before the inner Commit means the real file is discarded and never committed, so the
    // earlier file must remain.
    if (failAtCommit_) Fail();
    return status_.ok() ? inner_->Commit() : status_;
  }
  void Discard() noexcept override { inner_->Discard(); }

 private:
  void Fail() {
    status_ = Status::Error("Cannot write the dataset file: No space left on device");
    // The inner output is discarded at the moment of failure, not only when the run gives up.
    inner_->Discard();
  }

  std::unique_ptr<Output> inner_;
  int writes_ = 0;
  int failAtWrite_;
  bool failAtCommit_;
  Status status_;
};

struct OutputFault {
  const char* what;
  int failAtWrite;  // 0: none
  // Passed to FailingOutput as failAtCommit.
  bool failAtFinish;
};

void PrintTo(const OutputFault& c, std::ostream* os) { *os << c.what; }

class FailedRunOutputTest : public FailedRunTest,
                            public ::testing::WithParamInterface<OutputFault> {};

TEST_P(FailedRunOutputTest, WriteOrCloseThatFails) {
  // 50000 boxes need several buffers, so a third write happens before the end of the file.
  request_.settings.boxes = 50000;  // several buffers of output
  const int failAtWrite = GetParam().failAtWrite;
  const bool failAtFinish = GetParam().failAtFinish;
  services_.openDataset = [failAtWrite, failAtFinish](const std::string& name) {
    return std::make_unique<FailingOutput>(OpenDatasetFile(name), failAtWrite, failAtFinish);
  };
  // All three faults come from Fail and so share its message.
  ExpectNothingChanged(Run(), "Cannot write the dataset file: No space left on device");
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedRunOutputTest,
                         ::testing::Values(OutputFault{"FirstWrite", 1, false},
                                           OutputFault{"ThirdWrite", 3, false},
                                           OutputFault{"Commit", 0, true}),
                         [](const ::testing::TestParamInfo<OutputFault>& info) {
                           return std::string(info.param.what);
                         });

// Settings the window's choosers cannot hold, each on top of the ones before it.
struct WindowChoice {
  const char* what;
  void (*set)(WindowRequest&);
  const char* message;
};

void PrintTo(const WindowChoice& c, std::ostream* os) { *os << c.message; }

// Each case sets the fields named before it to valid values, boxes 10 and dimension 3, so only its
// own field is wrong and only its own message is expected.
const WindowChoice kWindowChoices[] = {
    {"MoreBoxesThanTheTable", [](WindowRequest& c) { c.settings.boxes = 100001; },
     "Cannot create 100001 boxes: at most 100000 fit in the box table."},
    {"NoDimension",
     [](WindowRequest& c) {
       c.settings.boxes = 10;
       c.settings.dimension = 0;
     },
     "Choose a dimension: 1D, 2D or 3D."},
    {"NoDistribution",
     [](WindowRequest& c) {
       c.settings.boxes = 10;
       c.settings.dimension = 3;
       // 3 lies past the three chooser indexes 0, 1 and 2.
       c.settings.distribution = static_cast<Distribution>(3);
     },
     "Choose a distribution: Uniform, Gauss or Skewed."},
    {"NoExponent",
     [](WindowRequest& c) {
       c.settings.boxes = 10;
       c.settings.dimension = 3;
       c.settings.distribution = Distribution::kSkewed;
       // 0 is below p = 1, the lowest value the chooser gives once one is added.
       c.settings.exponent = 0;
     },
     "Choose an exponent for the skewed distribution: p = 1 or p = 2."},
};

class FailedRunChoiceTest : public FailedRunTest,
                            public ::testing::WithParamInterface<WindowChoice> {};

TEST_P(FailedRunChoiceTest, ChoicesTheWindowAlwaysHolds) {
  GetParam().set(request_);
  ExpectNothingChanged(Run(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Choices, FailedRunChoiceTest, ::testing::ValuesIn(kWindowChoices),
                         [](const ::testing::TestParamInfo<WindowChoice>& info) {
                           return std::string(info.param.what);
                         });

}  // namespace
}  // namespace pelmora
