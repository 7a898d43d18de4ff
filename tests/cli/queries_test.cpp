// pelmora-gen's query workloads in-process: the options reach the workload's settings, bad input
// is refused with status 2, the files of a small case are exactly what they should be, a
// workload verifies and repeats from its header, answers are checked, and every answer agrees
// with brute force over the dataset the same options make.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/options.h"
#include "queries/query_settings.h"
#include "tests/generator/temp_folder.h"

namespace pelmora {
namespace {

// Makes string_view handles into the given strings; arguments must outlive the returned vector.
std::vector<std::string_view> Views(const std::vector<std::string>& arguments) {
  return std::vector<std::string_view>(arguments.begin(), arguments.end());
}

// Runs the whole command in-process inside a temporary folder, capturing standard output and error
// in io_.
class QueriesCommandTest : public ::testing::Test {
 protected:
  int Run(const std::vector<std::string>& arguments) {
    // io_ is reset on every run, so out and err read after a Run hold only that run's text.
    io_ = CommandIo();
    // A fixed seed source makes random seeds repeatable: RandomQuerySeedIsSaidAndRepeats expects
    // the drawn seed 4243 from it.
    io_.seedSource = [] { return 4242; };
    const std::vector<std::string_view> args = Views(arguments);
    // The guard puts the run in the folder, so relative names such as w.txt are created and read
    // there while it lives.
    const WorkingFolder guard(folder_.path());
    return RunCommand(args, io_);
  }
  // Reads a file of the temporary folder by name; File and Write go through the folder, not the
  // working directory.
  std::string File(const std::string& name) const { return ReadFile(folder_.File(name)); }
  void Write(const std::string& name, const std::string& bytes) const {
    WriteFile(folder_.File(name), bytes);
  }

  TempFolder folder_;
  CommandIo io_;
};

// ---- Options reach QuerySettings -------------------------------------------------------------

struct OptionRow {
  const char* name;
  std::vector<std::string> arguments;
  // Holds the assertions for one row; a plain function pointer works because the lambdas below
  // capture nothing.
  void (*check)(const CliOptions& options);
};

class WorkloadOptionsTest : public ::testing::TestWithParam<OptionRow> {};

TEST_P(WorkloadOptionsTest, ReachTheSettings) {
  // Every row shares -o, which a workload needs, and a dataset of 5000 boxes, then adds its own
  // options after them.
  std::vector<std::string> arguments = {"-o", "w.txt", "-n", "5000"};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  const std::vector<std::string_view> args = Views(arguments);
  const StatusOr<CliOptions> parsed = ParseCommandLine(args);
  ASSERT_TRUE(parsed.ok()) << parsed.status().message();
  // Asking for range or kNN queries makes the parse a workload.
  EXPECT_TRUE(parsed->IsWorkload());
  GetParam().check(*parsed);
}

INSTANTIATE_TEST_SUITE_P(
    Options, WorkloadOptionsTest,
    ::testing::Values(
        OptionRow{"Defaults",
                  {"--range-queries", "7"},
                  [](const CliOptions& o) {
                    // With only --range-queries given, the rest must keep their defaults; the same
                    // defaults appear in kSmallWorkloadFile's header (Tolerance 0.01, Query Aspect
                    // 1, Query Centres data).
                    EXPECT_EQ(o.queries.rangeQueries, 7);
                    EXPECT_EQ(o.queries.selectivities, (std::vector<double>{0.0001, 0.001, 0.01}));
                    EXPECT_EQ(o.queries.tolerance, 0.01);
                    EXPECT_TRUE(o.queries.areas.empty());
                    EXPECT_EQ(o.queries.aspect, 1.0);
                    EXPECT_EQ(o.queries.centres, QueryCentres::kData);
                    EXPECT_EQ(o.queries.knnQueries, 0);
                    EXPECT_TRUE(o.randomQuerySeed);
                    EXPECT_FALSE(o.answersFile);
                  }},
        OptionRow{"RangeSettings",
                  {"--range-queries=3", "--selectivity", "0.5,0.25", "--tolerance", "0.1",
                   "--query-aspect", "2.5", "--query-centres", "uniform", "--query-seed", "65535",
                   "--answers", "a.txt"},
                  [](const CliOptions& o) {
                    // The =value and separate-value forms both reach the settings, and 65535 is
                    // the top of the query seed range.
                    EXPECT_EQ(o.queries.selectivities, (std::vector<double>{0.5, 0.25}));
                    EXPECT_EQ(o.queries.tolerance, 0.1);
                    EXPECT_EQ(o.queries.aspect, 2.5);
                    EXPECT_EQ(o.queries.centres, QueryCentres::kUniform);
                    EXPECT_EQ(o.queries.querySeed, 65535);
                    EXPECT_FALSE(o.randomQuerySeed);
                    EXPECT_EQ(o.answersFile, "a.txt");
                  }},
        OptionRow{"Areas",
                  {"--range-queries", "1", "--query-area", "1,0.001"},
                  [](const CliOptions& o) {
                    EXPECT_EQ(o.queries.areas, (std::vector<double>{1.0, 0.001}));
                  }},
        OptionRow{"Knn",
                  {"--knn-queries", "12", "--k", "1,100,5000", "--tolerance", "0"},
                  [](const CliOptions& o) {
                    EXPECT_EQ(o.queries.knnQueries, 12);
                    EXPECT_EQ(o.queries.k, (std::vector<int32_t>{1, 100, 5000}));
                    // Tolerance 0 is accepted, so the lower end of 0..1 is inclusive.
                    EXPECT_EQ(o.queries.tolerance, 0.0);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// Every row of the table is an option of --help, and its header line reads back to the value
// written, away from the defaults.
TEST(QuerySettingTableTest, HelpListsEveryRowAndTheHeaderReadsBack) {
  const std::string help = HelpText();
  for (const QuerySettingDescriptor& setting : QuerySettingTable()) {
    EXPECT_NE(help.find("--" + std::string(setting.option) + " "), std::string::npos)
        << setting.option;
  }
  // The written values sit at range ends (seed 65535, 10000000 range queries, tolerance 0, aspect
  // 0.001, k up to 2147483647), so any narrowing while writing or reading would show.
  QuerySettings written;
  written.querySeed = 65535;
  written.rangeQueries = 10000000;
  written.selectivities = {1.0, 0.000123};
  written.tolerance = 0.0;
  written.areas = {0.5, 0.001};
  written.aspect = 0.001;
  written.centres = QueryCentres::kUniform;
  written.knnQueries = 3;
  written.k = {1, 2147483647};
  // A first query line follows the header so the reader must stop at its end; consumed then leaves
  // out exactly the 8 characters of "1: range".
  const std::string header = WriteQueryHeader(written) + "1: range";
  size_t consumed = 0;
  const StatusOr<QuerySettings> read = ReadQueryHeader(header, 17, &consumed);
  ASSERT_TRUE(read.ok()) << read.status().message();
  EXPECT_EQ(consumed, header.size() - 8);
  EXPECT_EQ(read->querySeed, written.querySeed);
  EXPECT_EQ(read->rangeQueries, written.rangeQueries);
  EXPECT_EQ(read->selectivities, written.selectivities);
  EXPECT_EQ(read->tolerance, written.tolerance);
  EXPECT_EQ(read->areas, written.areas);
  EXPECT_EQ(read->aspect, written.aspect);
  EXPECT_EQ(read->centres, written.centres);
  EXPECT_EQ(read->knnQueries, written.knnQueries);
  EXPECT_EQ(read->k, written.k);
  // A header cut short says how far it got.
  const StatusOr<QuerySettings> cut = ReadQueryHeader(header.substr(0, 40), 17, &consumed);
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.status().message(), "the workload header ends after 2 of its 11 lines");
}

// ---- Bad input: status 2 and a message ------------------------------------------------------

struct BadRow {
  const char* name;
  std::vector<std::string> arguments;
  const char* message;  // the first line on standard error, after "pelmora-gen: "
};

class WorkloadBadInputTest : public QueriesCommandTest,
                             public ::testing::WithParamInterface<BadRow> {};

TEST_P(WorkloadBadInputTest, IsRefusedWithStatus2) {
  // Every row starts from a 2D dataset of 100 boxes with seed 1, so limits tied to the box count
  // read 100. For example, selectivity 0.005 of 100 boxes is 0.5, below one box, and k 101 exceeds
  // 100.
  std::vector<std::string> arguments = {"-d", "2", "-n", "100", "-s", "1"};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  EXPECT_EQ(Run(arguments), kExitBadUsage);
  // The message is followed by the usage hint, and nothing else is written to standard error.
  EXPECT_EQ(io_.err, "pelmora-gen: " + std::string(GetParam().message) +
                         "\nTry 'pelmora-gen --help' for more information.\n");
  // Refusal comes before any writing: nothing on standard output and no entry in the folder, not
  // even a temporary file.
  EXPECT_EQ(io_.out, "");
  EXPECT_EQ(CountEntries(folder_.path()), 0);
}

// AnswersNamesTheWorkload spells the file as ./w.txt, so the clash is found though the two strings
// differ. CheckWithoutSeeds gets -s from the shared arguments but has no --query-seed.
INSTANTIATE_TEST_SUITE_P(
    Refused, WorkloadBadInputTest,
    ::testing::Values(
        BadRow{"SelectivityZero",
               {"--range-queries", "1", "--selectivity", "0", "-o", "w.txt"},
               "--selectivity: expected fractions of the box count, each above 0 and at most 1, "
               "separated by commas, got '0'"},
        BadRow{"SelectivityAboveOne",
               {"--range-queries", "1", "--selectivity", "0.5,1.01", "-o", "w.txt"},
               "--selectivity: expected fractions of the box count, each above 0 and at most 1, "
               "separated by commas, got '0.5,1.01'"},
        BadRow{"SelectivityBelowOneBox",
               {"--range-queries", "1", "--selectivity", "0.005", "-o", "w.txt"},
               "selectivity 0.005 of 100 boxes targets fewer than one box (0.5)"},
        BadRow{"KAboveTheBoxCount",
               {"--knn-queries", "1", "--k", "101", "-o", "w.txt"},
               "k must be 1..100, the number of boxes (got 101)"},
        BadRow{"ToleranceAboveOne",
               {"--range-queries", "1", "--tolerance", "1.5", "-o", "w.txt"},
               "--tolerance: expected a fraction from 0 to 1, got '1.5'"},
        BadRow{"ToleranceNegative",
               {"--range-queries", "1", "--tolerance", "-0.1", "-o", "w.txt"},
               "--tolerance: expected a fraction from 0 to 1, got '-0.1'"},
        BadRow{"QueriesAboveTheLimit",
               {"--range-queries", "10000001", "-o", "w.txt"},
               "--range-queries: expected a whole number from 0 to 10000000, got '10000001'"},
        BadRow{"QuerySeedZero",
               {"--knn-queries", "1", "--query-seed", "0", "-o", "w.txt"},
               "--query-seed: expected a whole number from 1 to 65535, got '0'"},
        BadRow{"CentresUnknown",
               {"--knn-queries", "1", "--query-centres", "middle", "-o", "w.txt"},
               "--query-centres: expected data or uniform, got 'middle'"},
        BadRow{"AspectOutOfRange",
               {"--range-queries", "1", "--query-aspect", "1001", "-o", "w.txt"},
               "--query-aspect: expected a number from 0.001 to 1000, got '1001'"},
        BadRow{"CsvWithBothKinds",
               {"--range-queries", "1", "--knn-queries", "1", "--format", "csv", "-o", "w.csv"},
               "--format csv: a CSV file holds range queries or kNN queries, not both (write them "
               "with two commands, or in the default format, which holds both)"},
        BadRow{"FormatWkt",
               {"--range-queries", "1", "--format", "wkt", "-o", "w.wkt"},
               "--format: a workload is written as pelmora (its own header) or csv"},
        BadRow{"NoOutput",
               {"--range-queries", "1"},
               "a workload needs -o FILE for its queries (it writes no dataset file)"},
        BadRow{"QueryOptionWithoutQueries",
               {"--selectivity", "0.5", "-o", "w.txt"},
               "the query options, --answers and --check-answers need queries: --range-queries K "
               "or --knn-queries K"},
        BadRow{"AnswersNamesTheWorkload",
               {"--range-queries", "1", "--selectivity", "0.5", "-o", "w.txt", "--answers",
                "./w.txt"},
               "-o and --answers name the same file './w.txt'"},
        BadRow{"CheckWithoutSeeds",
               {"--range-queries", "1", "--check-answers", "a.txt"},
               "--check-answers needs the workload the answers are for: --from WORKLOAD, or "
               "--seed and --query-seed"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The files of a small case ----------------------------------------------------------------

// Six 1D boxes in a world of 30 (seed 5): 1 [11,14], 2 [21,24], 3 [13,16], 4 [7,10], 5 [8,11],
// 6 [23,26]. The queries, checked by hand: [16,28] meets 2, 3 (at 16, closed) and 6; [14,14]
// meets 1 (at 14) and 3; from 12 the nearest are 1 (inside) and, of 3 and 5 both at distance 1,
// the smaller number 3; from 22, 2 (inside) and 6 (distance 1).
const std::vector<std::string> kSmall = {"-d", "1", "-n", "6", "--world", "30", "--high", "3",
                                         "-s", "5", "--query-seed", "3"};

// Takes base by value, so the constant vectors passed to it stay unchanged, and returns the
// extended copy.
std::vector<std::string> With(std::vector<std::string> base, const std::vector<std::string>& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

// Selectivity 0.5 of 6 boxes aims at 3 boxes per range query; the file shows the counts reached, 3
// and 2.
const std::vector<std::string> kSmallWorkload = With(
    kSmall, {"--range-queries", "2", "--selectivity", "0.5", "--knn-queries", "2", "--k", "2"});

// The dataset header comes first, then "Start of Dataset:" with no boxes after it, then the
// workload header that ReadQueryHeader reads back, then one line per query. Range lines give
// selectivity, low, high and count; knn lines give k and the point.
constexpr const char* kSmallWorkloadFile =
    "Pelmora 1.0\n"
    "\n"
    "World Settings:\n"
    "  Dimensions [1..3]: 1\n"
    "  Size [1..100000]: 30\n"
    "Generator Settings:\n"
    "  Boxes created [1..100000]: 6\n"
    "  High ranges for the box size [1..99999]: 3\n"
    "  Variable size of boxes: No\n"
    "  Non-zero size of boxes: Yes\n"
    "  Distribution: Uniform\n"
    "  Seed [1..65535]: 5\n"
    "  Output Filename: w.txt\n"
    "\n"
    "Start of Dataset:\n"
    "\n"
    "Query Workload:\n"
    "Query Seed: 3\n"
    "Range Queries: 2\n"
    "Selectivity: 0.5\n"
    "Tolerance: 0.01\n"
    "Query Area: none\n"
    "Query Aspect: 1\n"
    "Query Centres: data\n"
    "kNN Queries: 2\n"
    "k: 2\n"
    "Start of Queries:\n"
    "\n"
    "1: range 0.5 16 28 3\n"
    "2: range 0.5 14 14 2\n"
    "3: knn 2 12\n"
    "4: knn 2 22\n"
    "\n"
    "End of Queries.\n";

// Answers list the box numbers of each query: range answers in ascending order, kNN answers
// nearest first, as traced in the comment above kSmall.
TEST_F(QueriesCommandTest, SmallWorkloadAndAnswersAreExactly) {
  ASSERT_EQ(Run(With(kSmallWorkload, {"-o", "w.txt", "--answers", "a.txt"})), kExitCompleted)
      << io_.err;
  EXPECT_EQ(File("w.txt"), kSmallWorkloadFile);
  EXPECT_EQ(File("a.txt"), "1: 2 3 6\n2: 1 3\n3: 1 3\n4: 2 6\n");
  EXPECT_EQ(io_.out,
            "w.txt: 2 range queries, 2 kNN queries over 6 boxes, seed 5, query seed 3\n");
  EXPECT_EQ(CountEntries(folder_.path()), 2);  // no temporary file stays
}

struct CsvRow {
  const char* name;
  std::vector<std::string> arguments;
  const char* bytes;
};

class WorkloadCsvTest : public QueriesCommandTest, public ::testing::WithParamInterface<CsvRow> {};

// The CSV form of the same small case has one header row, then one row per query.
TEST_P(WorkloadCsvTest, HasOneRowPerQuery) {
  ASSERT_EQ(Run(With(With(kSmall, GetParam().arguments), {"--format", "csv", "-o", "w.csv"})),
            kExitCompleted)
      << io_.err;
  EXPECT_EQ(File("w.csv"), GetParam().bytes);
}

// The range rows carry the same numbers as the first two query lines of kSmallWorkloadFile.
INSTANTIATE_TEST_SUITE_P(
    Csv, WorkloadCsvTest,
    ::testing::Values(
        CsvRow{"Range",
               {"--range-queries", "2", "--selectivity", "0.5"},
               "query,selectivity,x1,x2,count\n1,0.5,16,28,3\n2,0.5,14,14,2\n"},
        // Without the range queries before them, the kNN points are the first draws.
        CsvRow{"Knn", {"--knn-queries", "2", "--k", "2"}, "query,k,x\n1,2,22\n2,2,14\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Verify and from --------------------------------------------------------------------------

struct VerifyRow {
  const char* name;
  // Takes the written bytes and returns them changed; the lambdas capture nothing, so a function
  // pointer holds them.
  std::string (*edit)(std::string bytes);
  int status;
  const char* said;  // after "w.txt: "
};

class WorkloadVerifyTest : public QueriesCommandTest,
                           public ::testing::WithParamInterface<VerifyRow> {};

// Replaces only the first occurrence. The text must occur, because std::string::replace throws
// out_of_range for the npos a failed find returns.
std::string Replaced(std::string bytes, const std::string& from, const std::string& to) {
  bytes.replace(bytes.find(from), from.size(), to);
  return bytes;
}

TEST_P(WorkloadVerifyTest, ComparesWithWhatItsHeaderMakes) {
  ASSERT_EQ(Run(With(kSmallWorkload, {"-o", "w.txt"})), kExitCompleted) << io_.err;
  Write("w.txt", GetParam().edit(File("w.txt")));
  EXPECT_EQ(Run({"--verify", "w.txt"}), GetParam().status);
  EXPECT_EQ(io_.out, "w.txt: " + std::string(GetParam().said) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Verify, WorkloadVerifyTest,
    ::testing::Values(
        VerifyRow{"Identical", [](std::string b) { return b; }, kExitCompleted, "identical"},
        VerifyRow{"QueryChanged",
                  [](std::string b) { return Replaced(b, "3: knn 2 12", "3: knn 2 13"); },
                  kExitFailed, "line 31 differs: expected '3: knn 2 12', found '3: knn 2 13'"},
        VerifyRow{"CountChanged",
                  [](std::string b) { return Replaced(b, "14 14 2", "14 14 3"); }, kExitFailed,
                  "line 30 differs: expected '2: range 0.5 14 14 2', found '2: range 0.5 14 14 3'"},
        VerifyRow{"Truncated", [](std::string b) { return b.substr(0, b.find("4: knn")); },
                  kExitFailed,
                  "truncated: the file stops in line 32 without \"End of Queries.\"; what is "
                  "there matches its header"},
        VerifyRow{"GoesOn", [](std::string b) { return b + "5: knn 2 1\n"; }, kExitFailed,
                  "line 35 differs: the file goes on after \"End of Queries.\""},
        VerifyRow{"SettingChanged",
                  [](std::string b) { return Replaced(b, "k: 2\n", "k: 1\n"); }, kExitFailed,
                  "line 31 differs: expected '3: knn 1 12', found '3: knn 2 12'"},
        VerifyRow{"DamagedWorkloadHeader",
                  [](std::string b) { return Replaced(b, "Tolerance: 0.01", "Tolerance: 2"); },
                  kExitFailed,
                  "cannot read the header: line 21: Tolerance: expected a fraction from 0 to 1, "
                  "found '2'"},
        VerifyRow{"LabelMissing",
                  [](std::string b) { return Replaced(b, "Query Aspect: 1\n", ""); }, kExitFailed,
                  "cannot read the header: line 23: expected 'Query Aspect: ...', found 'Query "
                  "Centres: data'"},
        VerifyRow{"DamagedDatasetHeader",
                  [](std::string b) { return Replaced(b, "Seed [1..65535]: 5", "Seed: 5"); },
                  kExitFailed,
                  "cannot read the header: line 12: expected '  Seed [1..65535]: ' in "
                  "'  Seed: 5'"}),
    [](const auto& info) { return std::string(info.param.name); });

// --from takes every setting from the header, so the rerun is byte-identical apart from the Output
// Filename line, and its answers equal the first run's.
TEST_F(QueriesCommandTest, FromAWorkloadTakesItsSettingsAndOptionsOverride) {
  ASSERT_EQ(Run(With(kSmallWorkload, {"-o", "w.txt"})), kExitCompleted) << io_.err;
  ASSERT_EQ(Run({"--from", "w.txt", "-o", "again.txt", "--answers", "a.txt"}), kExitCompleted)
      << io_.err;
  EXPECT_EQ(File("again.txt"),
            Replaced(kSmallWorkloadFile, "Output Filename: w.txt", "Output Filename: again.txt"));
  EXPECT_EQ(File("a.txt"), "1: 2 3 6\n2: 1 3\n3: 1 3\n4: 2 6\n");
  // --k 1 overrides just that setting; the new file carries it in its header, so it verifies on
  // its own.
  ASSERT_EQ(Run({"--from", "w.txt", "-o", "k1.txt", "--k", "1"}), kExitCompleted) << io_.err;
  const std::string k1 = File("k1.txt");
  EXPECT_NE(k1.find("k: 1\n"), std::string::npos);
  EXPECT_NE(k1.find("3: knn 1 12\n4: knn 1 22\n"), std::string::npos);
  EXPECT_EQ(Run({"--verify", "k1.txt"}), kExitCompleted);
  // A damaged workload header is refused by --from as by --verify.
  Write("bad.txt", Replaced(File("w.txt"), "Query Centres: data", "Query Centres: edge"));
  EXPECT_EQ(Run({"--from", "bad.txt", "-o", "x.txt"}), kExitFailed);
  // The failure is prefixed with the quoted file name, and the status is kExitFailed rather than
  // bad usage.
  EXPECT_EQ(io_.err,
            "pelmora-gen: 'bad.txt': cannot read the header: line 24: Query Centres: expected "
            "data or uniform, found 'edge'\n");
}

// A random query seed is drawn from the seed source and said, as a dataset's is.
TEST_F(QueriesCommandTest, RandomQuerySeedIsSaidAndRepeats) {
  ASSERT_EQ(Run({"-d", "2", "-n", "500", "-s", "2", "--knn-queries", "3", "-o", "w.txt"}),
            kExitCompleted);
  // 1 + 4242 % 65535
  EXPECT_EQ(io_.out,
            "w.txt: 0 range queries, 3 kNN queries over 500 boxes, seed 2, random query seed "
            "4243 (repeat with --query-seed 4243)\n");
  const std::string first = File("w.txt");
  // Passing the reported seed back must reproduce the file byte for byte.
  ASSERT_EQ(Run({"-d", "2", "-n", "500", "-s", "2", "--knn-queries", "3", "--query-seed", "4243",
                 "-o", "w.txt"}),
            kExitCompleted);
  EXPECT_EQ(File("w.txt"), first);
}

// An output that fails when it is completed, as a full disk would at its last write.
class FailsToComplete final : public Output {
 public:
  explicit FailsToComplete(std::unique_ptr<Output> inner) : inner_(std::move(inner)) {}
  void Write(std::string_view bytes) override { inner_->Write(bytes); }
  // Reports the inner status until Complete has failed; after that the recorded failure is what
  // callers see.
  const Status& status() const override { return failed_.ok() ? inner_->status() : failed_; }
  // Completing always fails: the error is recorded and the inner output discarded, which the test
  // sees as no temporary file left behind.
  Status Complete() override {
    failed_ = Status::IoError("Cannot write the answers file: No space left on device");
    inner_->Discard();
    return failed_;
  }
  // Commit fails in the same way, so the command meets the failure whichever of the two it calls.
  Status Commit() override { return Complete(); }
  void Discard() noexcept override { inner_->Discard(); }

 private:
  std::unique_ptr<Output> inner_;
  Status failed_;
};

// The workload and its answers are one transaction: when the answers cannot be completed, the
// earlier workload stays as it was and no temporary file is left.
TEST_F(QueriesCommandTest, AFailedAnswersFileLeavesTheWorkloadAsItWas) {
  Write("w.txt", "earlier");
  // The test calls RunCommand itself instead of Run, because Run resets io_ and would drop the
  // openOutput set here.
  io_ = CommandIo();
  // Only the output opened as "answers file" is wrapped. The workload goes through the real
  // opener, so its file must be rolled back because of a failure in the other file.
  io_.openOutput = [](const std::string& name, std::string_view kind) -> std::unique_ptr<Output> {
    std::unique_ptr<Output> real = OpenOutputFile(name, kind);
    if (kind != "answers file") return real;
    return std::make_unique<FailsToComplete>(std::move(real));
  };
  const std::vector<std::string> arguments =
      With(kSmallWorkload, {"-o", "w.txt", "--answers", "a.txt"});
  const std::vector<std::string_view> args = Views(arguments);
  const WorkingFolder guard(folder_.path());
  EXPECT_EQ(RunCommand(args, io_), kExitFailed);
  // The earlier content survives the failed run.
  EXPECT_EQ(File("w.txt"), "earlier");
  // One entry means only the earlier w.txt: no a.txt and no temporary file.
  EXPECT_EQ(CountEntries(folder_.path()), 1);
  EXPECT_EQ(io_.err, "pelmora-gen: Cannot write the answers file: No space left on device\n");
}

// Compressed by their names, and read back by --verify and --check-answers the same way.
TEST_F(QueriesCommandTest, CompressedWorkloadAndAnswersVerifyAndCheck) {
  ASSERT_EQ(Run(With(kSmallWorkload, {"-o", "w.txt.gz", "--answers", "a.txt.zst"})),
            kExitCompleted)
      << io_.err;
  // Only the leading bytes are compared, since compressed output is not readable text; whether the
  // files read back is shown by --verify and --check-answers below.
  EXPECT_EQ(File("w.txt.gz").substr(0, 2), "\x1f\x8b");
  EXPECT_EQ(File("a.txt.zst").substr(0, 4), "\x28\xb5\x2f\xfd");
  EXPECT_EQ(Run({"--verify", "w.txt.gz"}), kExitCompleted);
  EXPECT_EQ(io_.out, "w.txt.gz: identical\n");
  EXPECT_EQ(Run({"--from", "w.txt.gz", "--check-answers", "a.txt.zst"}), kExitCompleted);
  EXPECT_EQ(io_.out, "a.txt.zst: all 4 answers agree\n");
}

#ifdef PELMORA_HAS_PICTURE
// The picture of a workload is its dataset's picture (random colours continuing from the same
// place) with a frame in blue, four bars, around each query.
TEST_F(QueriesCommandTest, PictureDrawsTheQueriesOverTheData) {
  // Both runs use the same dataset options, so the workload picture must match the dataset picture
  // byte for byte up to the overlay.
  const std::vector<std::string> dataset = {"-d", "2", "-n", "300", "-s", "8", "--random-colour"};
  ASSERT_EQ(Run(With(dataset, {"-o", "d.txt", "--picture", "d.svg"})), kExitCompleted) << io_.err;
  ASSERT_EQ(Run(With(dataset, {"--range-queries", "3", "--selectivity", "0.05", "--knn-queries",
                               "2", "--k", "1", "--query-seed", "4", "-o", "w.txt", "--picture",
                               "w.svg"})),
            kExitCompleted)
      << io_.err;
  const std::string data = File("d.svg");
  const std::string work = File("w.svg");
  // The last "</g>" of the dataset picture marks where the workload picture's overlay begins.
  const size_t end = data.rfind("</g>");
  ASSERT_NE(end, std::string::npos);
  ASSERT_EQ(work.substr(0, end), data.substr(0, end));
  const std::string overlay = work.substr(end);
  size_t frames = 0;
  // Each search resumes one past the last hit, so every blue fill is counted once.
  for (size_t at = 0; (at = overlay.find("fill=\"#0000ff\"", at)) != std::string::npos; ++at) {
    ++frames;
  }
  // 3 range and 2 kNN queries make 5 queries; at four bars each, 20 blue fills.
  EXPECT_EQ(frames, 4u * 5u);
  // --picture together with --check-answers is refused as bad usage.
  EXPECT_EQ(Run({"--from", "w.txt", "--check-answers", "a.txt", "--picture", "p.svg"}),
            kExitBadUsage);
}
#endif

// ---- Checking answers -------------------------------------------------------------------------

struct CheckRow {
  const char* name;
  const char* answers;
  int status;
  const char* said;  // after "b.txt: "
};

class CheckAnswersTest : public QueriesCommandTest,
                         public ::testing::WithParamInterface<CheckRow> {};

// The answers are checked against the workload read with --from, and again against the same
// workload made from its options.
TEST_P(CheckAnswersTest, ComparesWithTheExactAnswers) {
  ASSERT_EQ(Run(With(kSmallWorkload, {"-o", "w.txt"})), kExitCompleted) << io_.err;
  Write("b.txt", GetParam().answers);
  EXPECT_EQ(Run({"--from", "w.txt", "--check-answers", "b.txt"}), GetParam().status) << io_.err;
  EXPECT_EQ(io_.out, "b.txt: " + std::string(GetParam().said) + "\n");
  // The same workload given by its options instead of --from.
  EXPECT_EQ(Run(With(kSmallWorkload, {"--check-answers", "b.txt"})), GetParam().status);
}

// Range answers may list boxes in any order and end lines with CR LF, but may not name a box
// twice. kNN answers must keep the exact order, with ties going to the smaller box number, so box
// 5 in place of box 3 (both at squared distance 1 from 12) is refused.
INSTANTIATE_TEST_SUITE_P(
    Check, CheckAnswersTest,
    ::testing::Values(
        CheckRow{"Exact", "1: 2 3 6\n2: 1 3\n3: 1 3\n4: 2 6\n", kExitCompleted,
                 "all 4 answers agree"},
        CheckRow{"RangeInAnyOrderCrLf", "1: 6 2 3\r\n2: 3 1\r\n3: 1 3\r\n4: 2 6\r\n",
                 kExitCompleted, "all 4 answers agree"},
        CheckRow{"RangeMissesABox", "1: 2 6\n2: 1 3\n3: 1 3\n4: 2 6\n", kExitFailed,
                 "query 1 differs: box 3 intersects it but is not in the answer"},
        CheckRow{"RangeHasAnotherBox", "1: 2 3 6\n2: 1 3 5\n3: 1 3\n4: 2 6\n", kExitFailed,
                 "query 2 differs: box 5 is in the answer but does not intersect it"},
        CheckRow{"RangeNamesABoxTwice", "1: 2 3 3 6\n2: 1 3\n3: 1 3\n4: 2 6\n", kExitFailed,
                 "query 1 differs: box 3 is named twice"},
        CheckRow{"KnnTieBrokenTheOtherWay", "1: 2 3 6\n2: 1 3\n3: 1 5\n4: 2 6\n", kExitFailed,
                 "query 3 differs: neighbour 2 is box 3 (squared distance 1), found box 5"},
        CheckRow{"KnnOutOfOrder", "1: 2 3 6\n2: 1 3\n3: 1 3\n4: 6 2\n", kExitFailed,
                 "query 4 differs: neighbour 1 is box 2 (squared distance 0), found box 6"},
        CheckRow{"KnnTooFew", "1: 2 3 6\n2: 1 3\n3: 1\n4: 2 6\n", kExitFailed,
                 "query 3 differs: expected 2 boxes, found 1"},
        CheckRow{"MissingLine", "1: 2 3 6\n2: 1 3\n3: 1 3\n", kExitFailed,
                 "the answers end after 3 of 4 queries"},
        CheckRow{"ExtraLine", "1: 2 3 6\n2: 1 3\n3: 1 3\n4: 2 6\n5: 1\n", kExitFailed,
                 "the answers go on after the last of the 4 queries"},
        CheckRow{"WrongNumber", "1: 2 3 6\n3: 1 3\n", kExitFailed,
                 "the answer of query 2 should start with '2:', found '3: 1 3'"},
        CheckRow{"NotNumbers", "1: 2 x 6\n", kExitFailed,
                 "the answer of query 1 is not a list of box numbers: '1: 2 x 6'"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Against brute force, in every dimension --------------------------------------------------

struct BruteRow {
  const char* name;
  std::vector<std::string> arguments;
};

class WorkloadBruteForceTest : public QueriesCommandTest,
                               public ::testing::WithParamInterface<BruteRow> {};

// Turns each line into whole numbers. The separator becomes a space, fields starting with a letter
// are dropped, and a field with a decimal point becomes -1 so its column stays in place. Traced:
// "1: range 0.5 16 28 3" with ':' gives {1, -1, 16, 28, 3}.
std::vector<std::vector<int64_t>> Numbers(const std::string& text, char separator) {
  std::vector<std::vector<int64_t>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::replace(line.begin(), line.end(), separator, ' ');
    std::istringstream fields(line);
    std::vector<int64_t> row;
    for (std::string field; fields >> field;) {
      if (std::isalpha(static_cast<unsigned char>(field[0]))) continue;  // a word, a CSV name
      row.push_back(field.find('.') != std::string::npos ? -1 : std::stoll(field));
    }
    rows.push_back(row);
  }
  return rows;
}

TEST_P(WorkloadBruteForceTest, AnswersAndCountsAreExactAndWithinTheTolerance) {
  const std::vector<std::string> dataset = GetParam().arguments;
  int dimension = 0;
  // The dimension is read from the row's -d value; every row gives one.
  for (size_t i = 0; i + 1 < dataset.size(); ++i) {
    if (dataset[i] == "-d") dimension = std::stoi(dataset[i + 1]);
  }
  // Writing the dataset as CSV lets its boxes be read back as number, low corner, high corner.
  ASSERT_EQ(Run(With(dataset, {"--format", "csv", "-o", "d.csv"})), kExitCompleted) << io_.err;
  // 20 range queries at each of two selectivities give 40 range lines, and 10 kNN queries at each
  // of two k give 20 kNN lines, 60 in all.
  ASSERT_EQ(Run(With(dataset, {"--range-queries", "20", "--selectivity", "0.005,0.05",
                               "--tolerance", "0.05", "--knn-queries", "10", "--k", "1,7",
                               "--query-seed", "11", "-o", "w.txt", "--answers", "a.txt"})),
            kExitCompleted)
      << io_.err;
  std::vector<std::vector<int64_t>> boxes = Numbers(File("d.csv"), ',');
  // The CSV header is all words, so Numbers turned it into an empty row, which is dropped.
  boxes.erase(boxes.begin());  // the header row
  std::string workload = File("w.txt");
  // 19 is the length of "Start of Queries:" plus its two line breaks; the slice then ends before
  // the blank line that precedes "End of Queries.".
  workload = workload.substr(workload.find("Start of Queries:\n\n") + 19);
  workload = workload.substr(0, workload.find("\nEnd of Queries."));
  const std::vector<std::vector<int64_t>> queries = Numbers(workload, ':');
  const std::vector<std::vector<int64_t>> answers = Numbers(File("a.txt"), ':');
  ASSERT_EQ(queries.size(), 60u);
  ASSERT_EQ(answers.size(), 60u);
  const double n = static_cast<double>(boxes.size());
  for (size_t q = 0; q < queries.size(); ++q) {
    const std::vector<int64_t>& query = queries[q];
    std::vector<int64_t> exact;
    if (q < 40) {  // number, level, low corner, high corner, count
      // The first 20 range queries use 0.005 and the next 20 use 0.05; with 3000 boxes that
      // targets 15 and 150 boxes.
      const double target = (q < 20 ? 0.005 : 0.05) * n;
      for (int axis = 0; axis < dimension; ++axis) {
        EXPECT_GE(query[2 + axis], 1);
        EXPECT_LE(query[2 + axis], query[2 + dimension + axis]);
      }
      for (const std::vector<int64_t>& b : boxes) {
        bool meets = true;
        for (int axis = 0; axis < dimension; ++axis) {
          // Closed intervals meet when, on every axis, each low end is at most the other's high
          // end, so boxes that only touch count.
          meets = meets && query[2 + axis] <= b[1 + dimension + axis] &&
                  b[1 + axis] <= query[2 + dimension + axis];
        }
        if (meets) exact.push_back(b[0]);
      }
      EXPECT_EQ(query.back(), static_cast<int64_t>(exact.size())) << "query " << q + 1;
      // The count may miss the target by 5 percent of it or by one box, whichever is more; for a
      // target of 15 that allows 14 to 16.
      EXPECT_LE(std::fabs(static_cast<double>(exact.size()) - target),
                std::max(0.05 * target, 1.0))
          << "query " << q + 1;
    } else {  // number, k, point
      std::vector<std::pair<int64_t, int64_t>> byDistance;
      for (const std::vector<int64_t>& b : boxes) {
        int64_t distance = 0;
        for (int axis = 0; axis < dimension; ++axis) {
          const int64_t p = query[2 + axis];
          // Per axis the gap is zero when the point lies within the box, otherwise the distance to
          // the nearer face; squared and summed, it stays in whole numbers.
          const int64_t off = std::max<int64_t>({b[1 + axis] - p, 0, p - b[1 + dimension + axis]});
          distance += off * off;
        }
        byDistance.emplace_back(distance, b[0]);
      }
      // Pairs sort by distance first, then by box number, which is the tie rule the kNN answers
      // must follow.
      std::sort(byDistance.begin(), byDistance.end());
      // query[1] is k, and the first k boxes are the expected neighbours in order.
      for (int64_t i = 0; i < query[1]; ++i) exact.push_back(byDistance[i].second);
    }
    // The leading query number is dropped before the box lists are compared.
    std::vector<int64_t> given(answers[q].begin() + 1, answers[q].end());
    EXPECT_EQ(answers[q][0], static_cast<int64_t>(q + 1));
    EXPECT_EQ(given, exact) << "query " << q + 1;
  }
  // The answers that brute force confirmed must also pass the command's own checks.
  EXPECT_EQ(Run({"--from", "w.txt", "--check-answers", "a.txt"}), kExitCompleted);
  EXPECT_EQ(Run({"--verify", "w.txt"}), kExitCompleted);
}

// ZeroSize2D combines --allow-zero-size and --variable with a high of 3, so boxes of zero size can
// occur and must still meet queries and have distances as closed boxes.
INSTANTIATE_TEST_SUITE_P(
    Datasets, WorkloadBruteForceTest,
    ::testing::Values(
        BruteRow{"Uniform1D", {"-d", "1", "-n", "3000", "--world", "5000", "-s", "3"}},
        BruteRow{"Gauss2D",
                 {"-d", "2", "-n", "3000", "--distribution", "gauss", "--world", "400,400", "-s",
                  "4"}},
        BruteRow{"ZeroSize2D",
                 {"-d", "2", "-n", "2000", "--world", "300,300", "--high", "3,3",
                  "--allow-zero-size", "--variable", "-s", "6"}},
        BruteRow{"Uniform3D", {"-d", "3", "-n", "3000", "--world", "200,200,200", "-s", "5"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelmora
