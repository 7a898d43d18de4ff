/*
 * Checks the text written by the query-file writers. It covers the CSV of range and kNN queries in
 * each dimension, answer lines computed from an index, long answers written with one or two
 * workers, and a failing output that stops the writing with its status. Each writer runs into a
 * string through Written, which also expects the writer and the commit to succeed.
 */
#include "queries/query_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/output_file.h"
#include "laws/distributions.h"
#include "query_testing.h"

namespace pelmora {
namespace {

// Failures are recorded with EXPECT, so the text is still returned and compared.
std::string Written(const std::function<Status(Output&)>& write) {
  std::string text;
  MemoryOutput out(&text);
  const Status status = write(out);
  EXPECT_TRUE(status.ok()) << status.message();
  EXPECT_TRUE(out.Commit().ok());
  return text;
}

// Each query holds a box, a selectivity and a count. The expected rows show the selectivity
// printed in shortest form, such as 1e-05.
const std::vector<RangeQuery> kRangeQueries = {
    {Box{{1, 2, 3}, {40, 50, 60}}, 0.001, 12},
    {Box{{0, 0, 0}, {7, 8, 9}}, 1e-05, 0},
    {Box{{5, 5, 5}, {5, 5, 5}}, 0.25, 3},
};

struct QueriesFileRow {
  const char* name;
  int32_t dimension;
  const char* range;
  const char* knn;
};

void PrintTo(const QueriesFileRow& row, std::ostream* os) {
  *os << row.name;
}

class QueriesFileTest : public ::testing::TestWithParam<QueriesFileRow> {};

TEST_P(QueriesFileTest, HasTheColumnsOfTheDimension) {
  const int32_t d = GetParam().dimension;
  EXPECT_EQ(Written([&](Output& out) { return WriteRangeQueries(d, kRangeQueries, out); }),
            GetParam().range);
  // Only the first d coordinates of each point are written, so these same two queries give one,
  // two or three columns.
  const std::vector<KnnQuery> knn = {{QueryPoint{{3, 4, 5}}, 10}, {QueryPoint{{0, 100000, 7}}, 1}};
  EXPECT_EQ(Written([&](Output& out) { return WriteKnnQueries(d, knn, out); }), GetParam().knn);
}

INSTANTIATE_TEST_SUITE_P(Dimensions, QueriesFileTest,
                         ::testing::Values(QueriesFileRow{"OneD", 1,
                                                          "query,selectivity,x1,x2,count\n"
                                                          "1,0.001,1,40,12\n"
                                                          "2,1e-05,0,7,0\n"
                                                          "3,0.25,5,5,3\n",
                                                          "query,k,x\n1,10,3\n2,1,0\n"},
                                           QueriesFileRow{"TwoD", 2,
                                                          "query,selectivity,x1,y1,x2,y2,count\n"
                                                          "1,0.001,1,2,40,50,12\n"
                                                          "2,1e-05,0,0,7,8,0\n"
                                                          "3,0.25,5,5,5,5,3\n",
                                                          "query,k,x,y\n1,10,3,4\n2,1,0,100000\n"},
                                           QueriesFileRow{
                                               "ThreeD", 3,
                                               "query,selectivity,x1,y1,z1,x2,y2,z2,count\n"
                                               "1,0.001,1,2,3,40,50,60,12\n"
                                               "2,1e-05,0,0,0,7,8,9,0\n"
                                               "3,0.25,5,5,5,5,5,5,3\n",
                                               "query,k,x,y,z\n1,10,3,4,5\n2,1,0,100000,7\n"}),
                         [](const ::testing::TestParamInfo<QueriesFileRow>& info) {
                           return std::string(info.param.name);
                         });

TEST(AnswersFileTest, ListsAscendingForRangesAndNearestFirstForKnn) {
  const std::vector<Box> boxes = {Box{{10, 10, 0}, {20, 20, 0}}, Box{{0, 0, 0}, {2, 2, 0}},
                                  Box{{10, 10, 0}, {20, 20, 0}}, Box{{21, 21, 0}, {21, 21, 0}}};
  const BoxIndex index = BuildIndex(2, boxes);
  const std::vector<RangeQuery> range = {{Box{{2, 2, 0}, {10, 10, 0}}, 0.5, 3},
                                         {Box{{3, 3, 0}, {9, 9, 0}}, 0.5, 0},
                                         {Box{{20, 20, 0}, {21, 21, 0}}, 0.5, 3}};
  // Boxes 1 and 3 are equal, and box 4 is a point at (21,21). The first query touches box 1 at
  // (10,10) and box 2 at (2,2). The second lies strictly between them and gives a bare "2:". The
  // third meets boxes 1 and 3 at (20,20), and also box 4.
  EXPECT_EQ(Written([&](Output& out) { return WriteRangeAnswers(index, range, out); }),
            "1: 1 2 3\n2:\n3: 1 3 4\n");
  const std::vector<KnnQuery> knn = {{QueryPoint{{22, 22, 0}}, 3}, {QueryPoint{{15, 5, 0}}, 2}};
  // From (22,22), box 4 is at squared distance 2, and boxes 1 and 3 tie at 8, listed by number.
  // From (15,5), boxes 1 and 3 tie at 25, and box 2, at 178, is cut off by k = 2.
  EXPECT_EQ(Written([&](Output& out) { return WriteKnnAnswers(index, knn, out); }),
            "1: 4 1 3\n2: 1 3\n");
  // The last argument asks for two workers; the text must not change.
  EXPECT_EQ(Written([&](Output& out) { return WriteKnnAnswers(index, knn, out, 2); }),
            "1: 4 1 3\n2: 1 3\n");
}

// Answers longer than one block of the writer, in several batches, arrive whole and in order.
TEST(AnswersFileTest, LongAnswersAreWrittenWhole) {
  // 20000 boxes in a world of 300 with extents up to 12, so each 150 by 120 query lists about a
  // fifth of them.
  const DatasetRow row{"", 2, kUniform, 0.0f, 0.0f, false, 20000, 300};
  const std::vector<Box> boxes = MakeDataset(row);
  const BoxIndex index = BuildIndex(2, boxes);
  std::vector<RangeQuery> range;
  std::string expected;
  for (int32_t i = 0; i < 300; ++i) {  // more than one batch of the writer
    // Query i starts at (i mod 150, i mod 130), so the windows shift from one query to the next.
    const Box q{{i % 150, i % 130, 0}, {i % 150 + 150, i % 130 + 120, 0}};
    range.push_back({q, 0.1, 0});
    expected.append(std::to_string(i + 1)).append(":");
    for (const int32_t n : BruteIntersecting(2, boxes, q)) {
      expected.append(" ").append(std::to_string(n));
    }
    expected.append("\n");
  }
  // Makes sure the expected text really is long, over 2^18 bytes, before comparing.
  ASSERT_GT(expected.size(), size_t{1} << 18);
  EXPECT_EQ(Written([&](Output& out) { return WriteRangeAnswers(index, range, out); }), expected);
  EXPECT_EQ(Written([&](Output& out) { return WriteRangeAnswers(index, range, out, 2); }),
            expected);
}

// An output that fails at its first write, as a full disk does.
class FailingOutput final : public Output {
 public:
  // Only the first write sets the error. Every write is still counted, and the test reads that
  // count.
  void Write(std::string_view) override {
    if (status_.ok())
      status_ = Status::IoError("the answers file 'a.txt': No space left on device");
    ++writes;
  }
  const Status& status() const override { return status_; }
  // Complete and Commit return the same error, so ending the output cannot hide it.
  Status Complete() override { return status_; }
  Status Commit() override { return status_; }
  void Discard() noexcept override {}
  int writes = 0;

 private:
  Status status_;
};

TEST(AnswersFileTest, AFailingOutputStopsTheWritingWithItsStatus) {
  const DatasetRow row{"", 2, kUniform, 0.0f, 0.0f, false, 20000, 300};
  const std::vector<Box> boxes = MakeDataset(row);
  const BoxIndex index = BuildIndex(2, boxes);
  // More queries than one batch holds.
  const std::vector<RangeQuery> range(300, RangeQuery{Box{{0, 0, 0}, {300, 300, 0}}, 1.0, 0});
  for (const int workers : {1, 2}) {
    FailingOutput out;
    const Status status = WriteRangeAnswers(index, range, out, workers);
    EXPECT_EQ(status.code(), StatusCode::kIoError);
    EXPECT_EQ(status.message(), "the answers file 'a.txt': No space left on device");
    // Exactly one write for each worker count: after the failing write, the writer must stop and
    // return the output's status.
    EXPECT_EQ(out.writes, 1);  // nothing is written after the failure
  }
  FailingOutput csv;
  // The query CSV writer reports the same failure.
  EXPECT_EQ(WriteRangeQueries(2, range, csv).code(), StatusCode::kIoError);
}

}  // namespace
}  // namespace pelmora
