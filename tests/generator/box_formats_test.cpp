/*
 * Checks that the CSV and WKT box writers, run over a 300-box table generated in 1, 2 and 3
 * dimensions, write text that parses back to each box's truncated low and high coordinates. The
 * fixture generates a dataset into memory, hands the box table left in its state to the writer
 * under test, and returns the bytes, which SplitLf cuts into LF-ended lines. Expected builds the
 * reference numbers from corners 0 and 6 of each table entry. The WKT test also checks the
 * geometry keyword for each dimension and the 2D ring order. In 3D it checks that each of six
 * faces is a closed ring of box corners whose Newell normal points outward.
 */
#include "formats/box_formats.h"
#include "window_run/table_formats.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "window_run/generation_run.h"
#include "numbers/numeric.h"

namespace pelmora {
namespace {

// The parameter is the dimension, 1 to 3.
class BoxFormatsTest : public ::testing::TestWithParam<int32_t> {
 protected:
  // Runs dimension d with variable sizes, and writes the boxes with write.
  template <typename Write>
  std::string RunAndWrite(int32_t dimension, Write write) {
    // A constant seed makes the run repeatable, and variable sizes give the boxes differing
    // extents.
    WindowRequest request;
    request.settings.dimension = dimension;
    request.randomSeed = false;
    request.settings.variable = true;
    request.settings.boxes = 300;
    RunServices services;
    std::string dataset;
    // The dataset file the run writes is collected in memory and never examined; only the box
    // table left in state_ is handed to write.
    services.openDataset = [&dataset](const std::string&) {
      return std::make_unique<MemoryOutput>(&dataset);
    };
    EXPECT_TRUE(GenerateDataset(request, *state_, services).ok());
    std::string bytes;
    MemoryOutput output(&bytes);
    // LineEnds::kLf makes the writer end lines with LF alone, which SplitLf enforces by refusing
    // any CR.
    DatasetWriter out(output, LineEnds::kLf);
    // The table is read back from entry 1 to 300 below, so the writer gets the same count the run
    // generated.
    write(state_->boxTable, 300, dimension, out);
    // Both must succeed before bytes holds the complete output.
    EXPECT_TRUE(out.Flush().ok());
    EXPECT_TRUE(output.Commit().ok());
    return bytes;
  }

  // Low and high corner of entry i, the coordinates of the dimension only.
  std::vector<int32_t> Expected(int32_t i, int32_t dimension) const {
    // Corner 0 gives the low coordinates and corner 6 the high ones of the record.
    const BoxRecord& box = state_->boxTable[i];
    const double low[3] = {box.corners[0].x, box.corners[0].y, box.corners[0].z};
    const double high[3] = {box.corners[6].x, box.corners[6].y, box.corners[6].z};
    std::vector<int32_t> values;
    // All low values come first, then all high values, matching the CSV column order
    // x1,y1,z1,x2,y2,z2; a 2D box from (3, 5) to (9, 12) gives {3, 5, 9, 12}.
    for (int axis = 0; axis < dimension; ++axis) values.push_back(TruncToInt(low[axis]));
    for (int axis = 0; axis < dimension; ++axis) values.push_back(TruncToInt(high[axis]));
    return values;
  }

  // Each test gets a fresh heap-held state, so every parameterised run starts the generator from
  // the same point.
  std::unique_ptr<GeneratorState> state_ = std::make_unique<GeneratorState>();
};

// getline drops the LF, so any CR left in a line means CR LF endings and fails the check; a last
// line without LF is still returned.
std::vector<std::string> SplitLf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);) {
    EXPECT_EQ(line.find('\r'), std::string::npos);
    lines.push_back(line);
  }
  return lines;
}

TEST_P(BoxFormatsTest, CsvParsesBackToTheBoxTable) {
  const char* headers[] = {"id,x1,x2", "id,x1,y1,x2,y2", "id,x1,y1,z1,x2,y2,z2"};
  const int32_t dimension = GetParam();
  const std::vector<std::string> lines = SplitLf(RunAndWrite(dimension, WriteBoxesCsv));
  // One header line plus one row per box.
  ASSERT_EQ(lines.size(), 301u);
  EXPECT_EQ(lines[0], headers[dimension - 1]);
  for (int32_t i = 1; i <= 300; ++i) {
    std::istringstream row(lines[static_cast<size_t>(i)]);
    std::vector<int32_t> fields;
    // Every field, the id included, is parsed as an int; the first one must be the 1-based box
    // number.
    for (std::string field; std::getline(row, field, ',');) fields.push_back(std::stoi(field));
    ASSERT_EQ(fields.front(), i);
    fields.erase(fields.begin());
    ASSERT_EQ(fields, Expected(i, dimension)) << lines[static_cast<size_t>(i)];
  }
}

TEST_P(BoxFormatsTest, WktParsesBackToTheBoxTable) {
  // The whole line must be the id, a tab, the geometry keyword, a space and a parenthesised
  // coordinate body, captured as groups 1, 2 and 3.
  const std::regex line(R"((\d+)\t(LINESTRING|POLYGON|POLYHEDRALSURFACE Z) (\(.*\)))");
  const std::regex number(R"(-?\d+)");
  const int32_t dimension = GetParam();
  const std::vector<std::string> lines = SplitLf(RunAndWrite(dimension, WriteBoxesWkt));
  // WKT has no header line, so box i is on line i - 1.
  ASSERT_EQ(lines.size(), 300u);
  for (int32_t i = 1; i <= 300; ++i) {
    std::smatch match;
    const std::string& text = lines[static_cast<size_t>(i - 1)];
    ASSERT_TRUE(std::regex_match(text, match, line)) << text;
    EXPECT_EQ(std::stoi(match[1]), i);
    // The points of the geometry, as (x, y[, z]) tuples.
    std::vector<std::vector<int32_t>> points;
    const std::string body = match[3];
    size_t start = 0;
    // Cuts the body at each ',' or ')' and takes the integers in each piece as one point, skipping
    // pieces without numbers; "((1 2,3 4))" gives pieces "((1 2", "3 4" and "", so points {1,2}
    // and {3,4}.
    while (start < body.size()) {
      const size_t end = body.find_first_of(",)", start);
      const std::string point = body.substr(start, end - start);
      std::vector<int32_t> coords;
      for (auto it = std::sregex_iterator(point.begin(), point.end(), number);
           it != std::sregex_iterator(); ++it) {
        coords.push_back(std::stoi(it->str()));
      }
      if (!coords.empty()) points.push_back(coords);
      start = end == std::string::npos ? body.size() : end + 1;
    }
    const std::vector<int32_t> e = Expected(i, dimension);
    if (dimension == 1) {
      EXPECT_EQ(match[2], "LINESTRING");
      // A 1D box is a line along x from its low to its high end, with y 0.
      EXPECT_EQ(points, (std::vector<std::vector<int32_t>>{{e[0], 0}, {e[1], 0}}));
    } else if (dimension == 2) {
      EXPECT_EQ(match[2], "POLYGON");
      // The ring runs low-low, high-low, high-high, low-high and back to its start,
      // counter-clockwise in x-y.
      EXPECT_EQ(points,
                (std::vector<std::vector<int32_t>>{
                    {e[0], e[1]}, {e[2], e[1]}, {e[2], e[3]}, {e[0], e[3]}, {e[0], e[1]}}));
    } else {
      EXPECT_EQ(match[2], "POLYHEDRALSURFACE Z");
      ASSERT_EQ(points.size(), 30u);  // six closed rings of five points
      for (size_t face = 0; face < 6; ++face) {
        const auto& first = points[face * 5];
        // A closed ring repeats its first point as its fifth.
        EXPECT_EQ(first, points[face * 5 + 4]) << "ring " << face << " is not closed";
        // Every point is a corner of the box.
        for (size_t k = 0; k < 5; ++k) {
          const auto& p = points[face * 5 + k];
          ASSERT_EQ(p.size(), 3u);
          for (int axis = 0; axis < 3; ++axis) {
            // Each coordinate is the low or the high value of its own axis.
            EXPECT_TRUE(p[axis] == e[axis] || p[axis] == e[axis + 3]) << text;
          }
        }
        // The ring's normal (Newell's method) points away from the box's centre.
        long long n[3] = {0, 0, 0};
        for (size_t k = 0; k < 4; ++k) {
          const auto& a = points[face * 5 + k];
          const auto& b = points[face * 5 + k + 1];
          // Newell's sums over the four edges; the differences and sums are taken in int, the
          // products and totals in long long.
          n[0] += static_cast<long long>(a[1] - b[1]) * (a[2] + b[2]);
          n[1] += static_cast<long long>(a[2] - b[2]) * (a[0] + b[0]);
          n[2] += static_cast<long long>(a[0] - b[0]) * (a[1] + b[1]);
        }
        // Outward: the normal points from the box's centre to the face's centre (both
        // scaled by 4 to stay in whole numbers).
        long long outward = 0;
        for (int axis = 0; axis < 3; ++axis) {
          long long faceSum = 0;
          for (size_t k = 0; k < 4; ++k) faceSum += points[face * 5 + k][axis];
          // boxSum is four times the box centre, as faceSum is four times the face centre; for x
          // from 10 to 20, boxSum is 60 and the face at x = 20 has faceSum 80, a difference of 20.
          const long long boxSum = 2LL * (e[axis] + e[axis + 3]);
          // The dot product of the normal with the centre-to-face vector is positive only when the
          // normal points outward.
          outward += n[axis] * (faceSum - boxSum);
        }
        EXPECT_GT(outward, 0) << "ring " << face << " faces inward: " << text;
      }
    }
  }
}

// Rows are named In1D, In2D and In3D.
INSTANTIATE_TEST_SUITE_P(Dimensions, BoxFormatsTest, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return "In" + std::to_string(info.param) + "D";
                         });

}  // namespace
}  // namespace pelmora
