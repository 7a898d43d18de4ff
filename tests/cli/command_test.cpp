// pelmora-gen as a user runs it: exit status, messages, and the file it leaves. The command runs
// in-process through RunCommand, in the test's folder; the end-to-end tests (EndToEndTest) run
// the same expectations against the pelmora-gen binary as well, for what only the program
// itself does: its exit status, standard output and standard error apart, the random seed.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "tests/cli/run_pelmora_gen.h"
#include "tests/generator/temp_folder.h"
#include "window_run/generation_run.h"

namespace pelmora {
namespace {

// The arguments of a test as a shell splits them: the tests' arguments are words apart, with
// no quoting.
std::vector<std::string> Words(const std::string& arguments) {
  // In-process runs split on spaces only, where the shell would unquote and expand. A test whose
  // arguments hold such characters gives different words here than through the binary.
  EXPECT_EQ(arguments.find_first_of("'\"\\$*?"), std::string::npos)
      << "quoted or special shell words need the binary: " << arguments;
  std::istringstream in(arguments);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Runs the command in-process in folder, as pelmora-gen's main does: the dataset to standard
// output comes first, then what the command has for standard output.
Outcome RunInProcess(const TempFolder& folder, const std::string& arguments) {
  const std::vector<std::string> words = Words(arguments);
  // The views point into words, which lives until RunCommand has returned.
  const std::vector<std::string_view> args(words.begin(), words.end());
  std::string standardOutput;
  CommandIo io;
  // For -o -, the dataset text is collected in standardOutput instead of the process's own output.
  // The name passed in is not used.
  io.openStandardOutput = [&](std::string_view) -> std::unique_ptr<Output> {
    return std::make_unique<MemoryOutput>(&standardOutput);
  };
  const WorkingFolder guard(folder.path());
  const int status = RunCommand(args, io);
  // The command's other standard output comes after the dataset in out; standard error is returned
  // as it is.
  return {status, standardOutput + io.out, io.err};
}

class CommandTest : public ::testing::Test {
 protected:
  Outcome Run(const std::string& arguments) {
    // binary_ is set only by EndToEndTest::SetUp, so plain CommandTest tests always run
    // in-process.
    return binary_ ? RunGen(folder_, arguments) : RunInProcess(folder_, arguments);
  }

  TempFolder folder_;
  bool binary_ = false;  // through the pelmora-gen binary rather than in-process
};

// The same expectations in-process and through the binary.
enum class Through { kInProcess, kBinary };

// Also names the instantiated tests, which end in /InProcess or /Binary.
std::string Name(Through through) {
  return through == Through::kBinary ? "Binary" : "InProcess";
}
// Lets gtest print the parameter by its name in failure messages.
void PrintTo(Through through, std::ostream* out) {
  *out << Name(through);
}

class EndToEndTest : public CommandTest, public ::testing::WithParamInterface<Through> {
 protected:
  void SetUp() override { binary_ = GetParam() == Through::kBinary; }
};

// Each TEST_P of EndToEndTest runs twice, once per Through value.
INSTANTIATE_TEST_SUITE_P(Command, EndToEndTest,
                         ::testing::Values(Through::kInProcess, Through::kBinary),
                         [](const ::testing::TestParamInfo<Through>& info) {
                           return Name(info.param);
                         });

// The command's file must match, byte for byte, the file the window's run writes for the same
// settings, apart from the output name.
TEST_F(CommandTest, WritesTheSameFileAsTheRun) {
  const Outcome outcome = Run("--seed 7 -d 2 --distribution gauss --mean 400 --sigma 50.5");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // No -n is given, and the run reports 200 boxes.
  EXPECT_EQ(outcome.out, "Output.txt: 200 boxes, seed 7\n");

  WindowRequest request;
  request.randomSeed = false;
  request.settings.seed = 7;
  request.settings.dimension = 2;
  request.settings.distribution = Distribution::kGauss;
  request.meanText = "400.00";  // as the window's number field shows it
  request.sigmaText = "50.50";
  auto state = std::make_unique<GeneratorState>();
  {
    // The guard lets ReadFile and GenerateDataset use names relative to the test's folder.
    const WorkingFolder guard(folder_.path());
    const std::string cliFile = ReadFile("Output.txt");
    request.outputName = "Window.txt";
    ASSERT_TRUE(GenerateDataset(request, *state).ok());
    std::string windowFile = ReadFile("Window.txt");
    const std::string name = "Output Filename: ";
    // Window.txt is 10 characters long. Putting Output.txt in its place leaves the name line as
    // the only possible difference.
    windowFile.replace(windowFile.find(name) + name.size(), 10, "Output.txt");
    EXPECT_EQ(cliFile, windowFile);
  }
}

TEST_P(EndToEndTest, RandomSeedIsPrintedAndRepeats) {
  // Without -s the seed is random, and the summary line reports it as a random seed.
  const Outcome first = Run("-n 20");
  ASSERT_EQ(first.status, 0) << first.err;
  int seed = 0;
  ASSERT_EQ(std::sscanf(first.out.c_str(), "Output.txt: 20 boxes, random seed %d", &seed), 1)
      << first.out;
  // The printed seed must lie in 1..32768.
  EXPECT_GE(seed, 1);
  EXPECT_LE(seed, 32768);
  const std::string randomFile = ReadFile(folder_.File("Output.txt"));
  // Header lines end in CRLF, and the seed there must be the printed one.
  EXPECT_NE(randomFile.find("  Seed [1..65535]: " + std::to_string(seed) + "\r\n"),
            std::string::npos);
  // A quiet run with that seed given explicitly must rebuild the same file.
  ASSERT_EQ(Run("-q -n 20 -s " + std::to_string(seed)).status, 0);
  EXPECT_EQ(ReadFile(folder_.File("Output.txt")), randomFile);
}

TEST_P(EndToEndTest, StandardOutputCarriesOnlyTheDataset) {
  // With -o -, standard output holds the dataset alone, and the summary line moves to standard
  // error.
  const Outcome outcome = Run("-o - -s 1 -n 3");
  ASSERT_EQ(outcome.status, 0);
  EXPECT_TRUE(outcome.out.starts_with("Pelmora 1.0\r\n"));
  // The dataset ends with its closing line and no final line break.
  EXPECT_TRUE(outcome.out.ends_with("\r\n\r\nEnd of dataset."));
  EXPECT_NE(outcome.out.find("  Output Filename: -\r\n"), std::string::npos);
  EXPECT_EQ(outcome.err, "-: 3 boxes, seed 1\n");
}

TEST_P(EndToEndTest, ExitStatusAndMessages) {
  // Output.txt is written beforehand, so each failing case can be checked to have left it
  // untouched.
  WriteFile(folder_.File("Output.txt"), "earlier");
  struct Case {
    const char* arguments;
    int status;
    const char* err;
  };
  // Status 1 is a failed run with a single message. Status 2 is bad usage and adds the --help
  // hint.
  const Case cases[] = {
      {"--high 700", 1, "pelmora-gen: High ranges for boxes out of world range!\n"},
      {"--high 9,700 -s 1 -d 1", 1,
       "pelmora-gen: High ranges for boxes out of world range!\n"},
      {"-o missing/x.txt", 1,
       "pelmora-gen: Cannot create the dataset file 'missing/x.txt': No such file or directory\n"},
      {"--boxes lots", 2,
       "pelmora-gen: --boxes: expected a whole number from 1 to 2147483647, got 'lots'\n"
       "Try 'pelmora-gen --help' for more information.\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.status, c.status) << c.arguments;
    EXPECT_EQ(outcome.err, c.err) << c.arguments;
    EXPECT_EQ(outcome.out, "") << c.arguments;
    // No failure, whether from the run or from usage, may touch the earlier file.
    EXPECT_TRUE(ReadFile(folder_.File("Output.txt")) == "earlier") << c.arguments;
  }
  const Outcome help = Run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: pelmora-gen [OPTION]..."));
  // --version prints one line on standard output.
  EXPECT_EQ(Run("--version").out, "pelmora-gen (Pelmora) 1.0\n");
}

TEST_F(CommandTest, VerifyTellsIdenticalChangedAndTruncated) {
  ASSERT_EQ(Run("-q -s 11 -d 2 --variable --distribution skewed --exponent 2 -o good.txt").status,
            0);
  const std::string good = ReadFile(folder_.File("good.txt"));
  std::string changed = good;
  // Record 5 begins after a CRLF, so +2 moves past it. Its first four characters, "5: " and the
  // first digit, become "5: 9".
  const size_t record = changed.find("\r\n5: ") + 2;
  changed.replace(record, 4, "5: 9");
  WriteFile(folder_.File("changed.txt"), changed);
  // Cutting the file in half leaves a dataset that ends early.
  WriteFile(folder_.File("cut.txt"), good.substr(0, good.size() / 2));
  WriteFile(folder_.File("junk.txt"), "not a dataset\n");

  const Outcome identical = Run("--verify good.txt");
  EXPECT_EQ(identical.status, 0);
  EXPECT_EQ(identical.out, "good.txt: identical\n");
  // -q silences the report of an identical file.
  EXPECT_EQ(Run("-q --verify good.txt").out, "");

  const Outcome differs = Run("--verify changed.txt");
  EXPECT_EQ(differs.status, 1);
  // The change is reported by its line in the file (21), not by record number. The report goes to
  // standard output with status 1.
  EXPECT_TRUE(differs.out.starts_with("changed.txt: line 21 differs: expected '5: ")) << differs.out;

  const Outcome truncated = Run("--verify cut.txt");
  EXPECT_EQ(truncated.status, 1);
  EXPECT_NE(truncated.out.find("truncated"), std::string::npos) << truncated.out;

  const Outcome junk = Run("--verify junk.txt");
  EXPECT_EQ(junk.status, 1);
  // A file that is not a dataset is a verify result on standard output, not an error on standard
  // error.
  EXPECT_EQ(junk.out, "junk.txt: cannot read the header: line 1: expected 'Pelmora 1.0' in "
                      "'not a dataset'\n");

  const Outcome missing = Run("--verify none.txt");
  EXPECT_EQ(missing.status, 1);
  // A file that cannot be read is an error on standard error.
  EXPECT_EQ(missing.err, "pelmora-gen: Cannot read 'none.txt': No such file or directory\n");
  // Generation options together with --verify are bad usage.
  EXPECT_EQ(Run("--verify good.txt -n 5").status, 2);
}

TEST_F(CommandTest, FromTakesTheHeaderAndLetsOptionsOverride) {
  ASSERT_EQ(Run("-q -s 5 -d 1 -w 900 --high 30 --distribution gauss --mean 420.5 --sigma 60 "
                "-o base.txt").status, 0);
  // The same settings again, to another file: identical but for the name line.
  ASSERT_EQ(Run("-q --from base.txt -o again.txt").status, 0);
  std::string again = ReadFile(folder_.File("again.txt"));
  // again.txt is 9 characters long. Writing base.txt in its place should give back base.txt
  // exactly.
  again.replace(again.find("again.txt"), 9, "base.txt");
  EXPECT_EQ(again, ReadFile(folder_.File("base.txt")));

  // Overriding the box count and seed; everything else from the header.
  ASSERT_EQ(Run("-q --from base.txt -n 7 -s 6 -o more.txt").status, 0);
  const std::string more = ReadFile(folder_.File("more.txt"));
  // The header ranges are fixed text, while the values come from the options that override the
  // header.
  EXPECT_NE(more.find("  Boxes created [1..100000]: 7\r\n"), std::string::npos);
  EXPECT_NE(more.find("  Seed [1..65535]: 6\r\n"), std::string::npos);
  EXPECT_NE(more.find("  Distribution: Gauss (Mean: 420.50, Sigma: 60.00)\r\n"),
            std::string::npos);
  EXPECT_NE(more.find("  Size [1..100000]: 900\r\n"), std::string::npos);
  EXPECT_EQ(Run("--verify more.txt").status, 0);

  // The output is never taken from the header: without -o the command is bad usage, and the
  // file the settings came from is never replaced.
  const std::string base = ReadFile(folder_.File("base.txt"));
  // Each of these lacks -o, whether the output is the dataset, another format or a picture.
  for (const char* arguments : {"--from base.txt -n 8", "--from base.txt --format csv",
                                "--from base.txt --picture view.svg"}) {
    const Outcome refused = Run(arguments);
    EXPECT_EQ(refused.status, 2) << arguments;
    EXPECT_EQ(refused.err,
              "pelmora-gen: --from needs -o FILE: the output is never taken from the header of "
              "'base.txt'\nTry 'pelmora-gen --help' for more information.\n")
        << arguments;
  }
  // A refused run writes nothing: the source file is unchanged and no picture appears.
  EXPECT_EQ(ReadFile(folder_.File("base.txt")), base);
  EXPECT_FALSE(std::filesystem::exists(folder_.File("view.svg")));

  WriteFile(folder_.File("junk.txt"), "nothing");
  // A header that cannot be read is a failed run, not bad usage.
  EXPECT_EQ(Run("--from junk.txt -o x.txt").status, 1);
}

TEST_F(CommandTest, FormatsCarryTheSameBoxes) {
  ASSERT_EQ(Run("-q -s 3 -d 2 -n 4 -o boxes.txt").status, 0);
  // Same seed, dimension and count as the text file, so all three outputs must hold the same
  // boxes.
  const Outcome csv = Run("-q -s 3 -d 2 -n 4 --format csv -o -");
  ASSERT_EQ(csv.status, 0);
  const Outcome wkt = Run("-q -s 3 -d 2 -n 4 --format wkt -o -");
  ASSERT_EQ(wkt.status, 0);
  const std::string dataset = ReadFile(folder_.File("boxes.txt"));
  std::istringstream csvLines(csv.out);
  std::istringstream wktLines(wkt.out);
  std::string header;
  std::getline(csvLines, header);
  // In two dimensions the CSV has one id column and four coordinates.
  EXPECT_EQ(header, "id,x1,y1,x2,y2");
  for (int i = 1; i <= 4; ++i) {
    std::string row;
    std::string geometry;
    ASSERT_TRUE(std::getline(csvLines, row));
    ASSERT_TRUE(std::getline(wktLines, geometry));
    int id, x1, y1, x2, y2;
    ASSERT_EQ(std::sscanf(row.c_str(), "%d,%d,%d,%d,%d", &id, &x1, &y1, &x2, &y2), 5) << row;
    // The dataset form of a record is "id: x1 y1 x2 y2" ending in CRLF.
    const std::string record = std::to_string(i) + ": " + std::to_string(x1) + " " +
                               std::to_string(y1) + " " + std::to_string(x2) + " " +
                               std::to_string(y2) + "\r\n";
    EXPECT_NE(dataset.find(record), std::string::npos) << record;
    // Each WKT line is the id, a tab and a polygon whose first vertex is (x1, y1).
    EXPECT_TRUE(geometry.starts_with(std::to_string(i) + "\tPOLYGON ((" + std::to_string(x1) +
                                     " " + std::to_string(y1) + ", "))
        << geometry;
  }
  // An unknown format name is bad usage.
  EXPECT_EQ(Run("--format xml").status, 2);
}

// The records of a dataset file: the lines after "Start of Dataset:" up to the empty line.
std::vector<std::string> Records(const std::string& dataset) {
  std::vector<std::string> records;
  size_t at = dataset.find("Start of Dataset:\r\n\r\n");
  if (at == std::string::npos) return records;
  // 21 is the length of the marker with its two CRLFs, so at now points at the first record.
  at += 21;
  // Stops at the first empty line (end == at), such as the one before the closing line, or when no
  // CRLF is left.
  for (size_t end; (end = dataset.find("\r\n", at)) != std::string::npos && end > at;
       at = end + 2) {
    records.push_back(dataset.substr(at, end - at));
  }
  return records;
}

// Every family in every dimension it has, fixed and variable size: the file verifies, a longer
// file from its header verifies, and (point families) begins with the shorter file's boxes.
TEST_F(CommandTest, FamiliesRoundTripThroughVerifyAndFrom) {
  const std::string families[] = {
      "--distribution diagonal --diagonal-fraction 0.3 --diagonal-width 0.25",
      "--distribution bit --bit-probability 0.35 --bit-digits 7",
      "--distribution sierpinski",
      "--distribution clustered --clusters 4 --cluster-sigma 0.05",
      "--distribution parcel --parcel-split 0.3 --parcel-dither 0.5",
  };
  for (const std::string& family : families) {
    for (const char* shape :
         {"-d 1 -w 5000", "-d 2 -w 900,700 --variable", "-d 3", "-d 3 --variable"}) {
      const std::string settings = family + " " + shape;
      // Sierpinski has no one-dimensional form and is refused there, so that combination is
      // skipped.
      if (settings.find("sierpinski -d 1") != std::string::npos) continue;
      SCOPED_TRACE(settings);
      ASSERT_EQ(Run("-q -s 9 -n 300 " + settings + " -o short.txt").status, 0);
      const Outcome verify = Run("--verify short.txt");
      EXPECT_EQ(verify.status, 0);
      EXPECT_EQ(verify.out, "short.txt: identical\n");
      // The longer run takes every setting from the short file's header except the count.
      ASSERT_EQ(Run("-q --from short.txt -n 700 -o long.txt").status, 0);
      EXPECT_EQ(Run("-q --verify long.txt").status, 0);
      const std::vector<std::string> shortRecords = Records(ReadFile(folder_.File("short.txt")));
      std::vector<std::string> longRecords = Records(ReadFile(folder_.File("long.txt")));
      ASSERT_EQ(shortRecords.size(), 300u);
      ASSERT_EQ(longRecords.size(), 700u);
      // Only the first 300 records are compared with the short file.
      longRecords.resize(300);
      // Point families draw their boxes in order, so the first 300 repeat; parcel divides the
      // whole world for the given count.
      if (family.find("parcel") == std::string::npos) {
        EXPECT_EQ(longRecords, shortRecords);
      } else {
        EXPECT_NE(longRecords, shortRecords);  // another N, another tiling
      }
    }
  }
}

// The header line of each family, and a run's boxes inside the world.
TEST_F(CommandTest, FamilyHeaderLinesRecordEveryParameter) {
  struct Case {
    const char* options;
    const char* line;
  };
  // The cases cover the default parameters (diagonal 0.5 and 0.1, parcel 0.2 and 0.2) and the
  // printing of numbers. .75 becomes 0.75, and 0.33333333333333331 is written as
  // 0.3333333333333333.
  const Case cases[] = {
      {"--distribution diagonal", "  Distribution: Diagonal (Fraction: 0.5, Width: 0.1)"},
      {"--distribution diagonal --diagonal-fraction 1 --diagonal-width 0.0125",
       "  Distribution: Diagonal (Fraction: 1, Width: 0.0125)"},
      {"--distribution bit --bit-probability .75 --bit-digits 30",
       "  Distribution: Bit (Probability: 0.75, Digits: 30)"},
      {"--distribution sierpinski", "  Distribution: Sierpinski"},
      {"--distribution clustered --clusters 100000 --cluster-sigma 0.33333333333333331",
       "  Distribution: Clustered (Clusters: 100000, Sigma: 0.3333333333333333)"},
      {"--distribution parcel", "  Distribution: Parcel (Split: 0.2, Dither: 0.2)"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Run(std::string("-q -s 2 -n 50 ") + c.options + " -o f.txt").status, 0) << c.options;
    const std::string file = ReadFile(folder_.File("f.txt"));
    // The family's line must be a whole line, directly followed by the seed line.
    EXPECT_NE(file.find("\r\n" + std::string(c.line) + "\r\n  Seed [1..65535]: 2\r\n"),
              std::string::npos)
        << c.options;
    EXPECT_EQ(Run("-q --verify f.txt").status, 0) << c.options;
  }
}

// Without dither the parcel boxes of a run tile the world exactly, also in 3D, where no box is
// moved; the high ranges do not apply (here larger than the world).
TEST_F(CommandTest, ParcelRunTilesTheWorld) {
  const Outcome csv =
      Run("-s 4 -d 3 -w 41,31,21 --high 50,50,50 -n 700 --distribution parcel "
          "--parcel-dither 0 --format csv -o -");
  ASSERT_EQ(csv.status, 0) << csv.err;
  std::istringstream rows(csv.out);
  std::string row;
  std::getline(rows, row);
  std::vector<std::array<int, 6>> boxes;
  int64_t volume = 0;
  while (std::getline(rows, row)) {
    std::array<int, 6> b;
    int id;
    ASSERT_EQ(std::sscanf(row.c_str(), "%d,%d,%d,%d,%d,%d,%d", &id, &b[0], &b[1], &b[2], &b[3],
                          &b[4], &b[5]),
              7);
    // Each box is compared with every earlier one. Two boxes are apart when they are separated on
    // some axis, and touching faces count as apart.
    for (const auto& other : boxes) {
      const bool apart = b[3] <= other[0] || other[3] <= b[0] || b[4] <= other[1] ||
                         other[4] <= b[1] || b[5] <= other[2] || other[5] <= b[2];
      ASSERT_TRUE(apart) << row;
    }
    // The volume is summed in int64_t.
    volume += int64_t{b[3] - b[0]} * (b[4] - b[1]) * (b[5] - b[2]);
    boxes.push_back(b);
  }
  EXPECT_EQ(boxes.size(), 700u);
  // The boxes do not overlap and their volumes add up to the world's, so together they fill it
  // exactly.
  EXPECT_EQ(volume, 40 * 30 * 20);
}

TEST_F(CommandTest, FamilySettingsThatCannotRunAreRefusedBeforeAnythingIsWritten) {
  WriteFile(folder_.File("Output.txt"), "earlier");
  struct Case {
    const char* arguments;
    int status;
    const char* err;
  };
  // -w 10,10 spans 9 x 9. Each side rounds down to 8, giving 64, and 65 boxes round up to 128,
  // which is more, so the run is refused. 64 boxes fit, as the run after the loop shows.
  const Case cases[] = {
      {"-d 2 -w 10,10 -n 65 --distribution parcel", 1,
       "pelmora-gen: The world is too small for 65 parcel boxes of at least one unit: it spans "
       "9 x 9 units, and parcel needs the product of its sides, each rounded down to a power of "
       "two, to reach the box count rounded up to a power of two.\n"},
      {"-d 1 -w 100 -n 100 --distribution parcel", 1,
       "pelmora-gen: The world is too small for 100 parcel boxes of at least one unit: it spans "
       "99 units, one for each box.\n"},
      {"-d 1 --distribution sierpinski", 2,
       "pelmora-gen: --distribution sierpinski: the chaos game needs a plane or space, so "
       "--dimension 2 or 3 (got 1)\nTry 'pelmora-gen --help' for more information.\n"},
      {"--distribution clustered --cluster-sigma 0", 2,
       "pelmora-gen: --cluster-sigma: expected a number greater than 0, got '0'\n"
       "Try 'pelmora-gen --help' for more information.\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.status, c.status) << c.arguments;
    EXPECT_EQ(outcome.err, c.err) << c.arguments;
    // Each refusal comes before anything is written, so the earlier file survives.
    EXPECT_EQ(ReadFile(folder_.File("Output.txt")), "earlier") << c.arguments;
  }
  // The same world holds the count that fits, and any count with zero-size boxes.
  EXPECT_EQ(Run("-q -d 2 -w 10,10 -n 64 --distribution parcel").status, 0);
  // With zero-size boxes allowed, the one-unit minimum no longer limits the count.
  EXPECT_EQ(Run("-q -d 1 -w 100 -n 100 --allow-zero-size --distribution parcel").status, 0);
}

// Every format and the picture take every family's boxes.
TEST_F(CommandTest, FamiliesInEveryFormatAndPicture) {
  for (const char* family : {"diagonal", "bit", "sierpinski", "clustered", "parcel"}) {
    SCOPED_TRACE(family);
    const std::string settings = std::string("-q -s 3 -d 2 -n 40 --distribution ") + family;
    // The dataset and its SVG picture are written by one run.
    ASSERT_EQ(Run(settings + " -o boxes.txt --picture boxes.svg").status, 0);
    const std::vector<std::string> records = Records(ReadFile(folder_.File("boxes.txt")));
    ASSERT_EQ(records.size(), 40u);
    const std::string svg = ReadFile(folder_.File("boxes.svg"));
    // A complete SVG ends with its closing tag and a line break.
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
    const Outcome csv = Run(settings + " --format csv -o -");
    const Outcome wkt = Run(settings + " --format wkt -o -");
    std::istringstream csvRows(csv.out);
    std::istringstream wktRows(wkt.out);
    std::string row;
    std::getline(csvRows, row);
    for (const std::string& record : records) {
      int id, x1, y1, x2, y2;
      ASSERT_TRUE(std::getline(csvRows, row));
      ASSERT_EQ(std::sscanf(row.c_str(), "%d,%d,%d,%d,%d", &id, &x1, &y1, &x2, &y2), 5);
      // The CSV row must rebuild the dataset record exactly, without the CRLF that Records strips.
      EXPECT_EQ(record, std::to_string(id) + ": " + std::to_string(x1) + " " + std::to_string(y1) +
                            " " + std::to_string(x2) + " " + std::to_string(y2));
      std::string geometry;
      ASSERT_TRUE(std::getline(wktRows, geometry));
      // The WKT polygon starts at the same corner as the CSV row.
      EXPECT_TRUE(geometry.starts_with(std::to_string(id) + "\tPOLYGON ((" + std::to_string(x1) +
                                       " " + std::to_string(y1) + ", "));
    }
  }
}

}  // namespace
}  // namespace pelmora

namespace pelmora {
namespace {

// The large-data formats take every family's boxes too: npy rows, GeoJSON polygons and a
// compressed dataset that --verify reads back.
TEST_F(CommandTest, FamiliesInNpyGeoJsonAndCompressedFiles) {
  for (const char* family : {"diagonal", "bit", "sierpinski", "clustered", "parcel"}) {
    SCOPED_TRACE(family);
    const std::string settings = std::string("-q -s 5 -d 2 -n 30 --distribution ") + family;
    ASSERT_EQ(Run(settings + " -o boxes.txt").status, 0);
    const std::vector<std::string> records = Records(ReadFile(folder_.File("boxes.txt")));
    ASSERT_EQ(records.size(), 30u);
    // A compressed dataset file must read back through --verify as identical, in both the .zst and
    // .gz forms.
    ASSERT_EQ(Run(settings + " -o boxes.txt.zst").status, 0);
    EXPECT_EQ(Run("--verify boxes.txt.zst").out, "boxes.txt.zst: identical\n");
    ASSERT_EQ(Run(settings + " -o boxes.txt.gz").status, 0);
    EXPECT_EQ(Run("--verify boxes.txt.gz").out, "boxes.txt.gz: identical\n");

    const Outcome geojson = Run(settings + " --format geojson -o -");
    const Outcome npy = Run(settings + " --format npy -o -");
    // 128 bytes of npy header, then 30 rows of four int32 values: 128 + 30 × 16 = 608 bytes.
    ASSERT_EQ(npy.out.size(), 128u + 30u * 4u * 4u);  // the 1.0 header, then int32 rows
    for (size_t i = 0; i < records.size(); ++i) {
      int id, x1, y1, x2, y2;
      ASSERT_EQ(std::sscanf(records[i].c_str(), "%d: %d %d %d %d", &id, &x1, &y1, &x2, &y2), 5);
      // The GeoJSON text closes the id property and then opens the polygon. Its first two vertices
      // are (x1, y1) and (x2, y1).
      const std::string polygon = "{\"id\":" + std::to_string(id) +
                                  "},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[[" +
                                  std::to_string(x1) + "," + std::to_string(y1) + "],[" +
                                  std::to_string(x2) + "," + std::to_string(y1) + "]";
      EXPECT_NE(geojson.out.find(polygon), std::string::npos) << polygon;
      int32_t row[4];
      // memcpy copies the row's bytes whatever their alignment inside the string.
      std::memcpy(row, npy.out.data() + 128 + i * sizeof row, sizeof row);  // little-endian host
      EXPECT_EQ((std::array<int32_t, 4>{row[0], row[1], row[2], row[3]}),
                (std::array<int32_t, 4>{x1, y1, x2, y2}));
    }
  }
}

}  // namespace
}  // namespace pelmora
