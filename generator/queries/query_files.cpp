/*
 * Writes a workload's queries as CSV and their exact answers as lines through an Output. A
 * LineBuffer collects the CSV text and passes it on in blocks of about 64 KiB. WriteAnswers
 * computes the answers a batch at a time: each query's line goes into its own string, optionally
 * filled by two threads through a SharedLoop, and the batch is then written in query order. Each
 * writer returns the output's status after its last write.
 */
#include "queries/query_files.h"

#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include "laws/shared_loop.h"

namespace pelmora {

namespace {

// Collects text and hands it to the output in blocks of about kBlock bytes.
class LineBuffer {
 public:
  explicit LineBuffer(Output& out) : out_(out) { text_.reserve(kBlock + 256); }

  void Text(std::string_view s) { text_.append(s); }
  void Char(char c) { text_.push_back(c); }
  template <typename T>
  void Number(T value) {
    char digits[32];
    // For an int64 or int32 this is its decimal digits; for a double it is the shortest text that
    // reads back to the same value. Both fit in the 32 bytes here.
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text_.append(digits, end);
  }
  // Ends a line; passes the block on once it is full.
  void EndLine() {
    text_.push_back('\n');
    // The size is checked only at line ends, so a block never splits a line and can exceed kBlock
    // by up to one line.
    if (text_.size() >= kBlock) Flush();
  }
  Status Finish() {
    Flush();
    return out_.status();
  }

 private:
  static constexpr size_t kBlock = size_t{1} << 16;
  void Flush() {
    // Write is called without checking the status; a failure shows up only in the status that
    // Finish returns.
    if (!text_.empty()) out_.Write(text_);
    text_.clear();
  }
  Output& out_;
  std::string text_;
};

constexpr const char* kAxisNames[] = {"x", "y", "z"};

}  // namespace

Status WriteRangeQueries(int32_t dimension, std::span<const RangeQuery> queries, Output& out) {
  LineBuffer lines(out);
  lines.Text("query,selectivity");
  // The header is built corner by corner, all the low axes and then all the high axes (2D:
  // x1,y1,x2,y2), to match the order of the row values below.
  for (const char* corner : {"1", "2"}) {
    for (int32_t axis = 0; axis < dimension; ++axis) {
      lines.Char(',');
      lines.Text(kAxisNames[axis]);
      lines.Text(corner);
    }
  }
  lines.Text(",count");
  lines.EndLine();
  int64_t number = 0;
  for (const RangeQuery& q : queries) {
    lines.Number(++number);
    lines.Char(',');
    lines.Number(q.level);
    for (int32_t axis = 0; axis < dimension; ++axis) {
      lines.Char(',');
      lines.Number(q.box.low[axis]);
    }
    for (int32_t axis = 0; axis < dimension; ++axis) {
      lines.Char(',');
      lines.Number(q.box.high[axis]);
    }
    lines.Char(',');
    lines.Number(q.count);
    lines.EndLine();
  }
  return lines.Finish();
}

Status WriteKnnQueries(int32_t dimension, std::span<const KnnQuery> queries, Output& out) {
  LineBuffer lines(out);
  lines.Text("query,k");
  for (int32_t axis = 0; axis < dimension; ++axis) {
    lines.Char(',');
    lines.Text(kAxisNames[axis]);
  }
  lines.EndLine();
  int64_t number = 0;
  for (const KnnQuery& q : queries) {
    lines.Number(++number);
    lines.Char(',');
    lines.Number(q.k);
    for (int32_t axis = 0; axis < dimension; ++axis) {
      lines.Char(',');
      lines.Number(q.point.at[axis]);
    }
    lines.EndLine();
  }
  return lines.Finish();
}

namespace {

// Answers are made a batch of queries at a time (on two threads with workers > 1), each query's
// line into its own string, then written in order: a batch holds at most kBatchQueries lines and,
// beyond its first line, at most kBatchNumbers box numbers, so memory stays bounded.
constexpr size_t kBatchQueries = 256;
constexpr int64_t kBatchNumbers = int64_t{1} << 22;

void AppendNumber(std::string& line, int64_t value) {
  char digits[24];
  line.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// weight(i): how many numbers line i holds; make(i, line): appends the numbers of query i.
template <typename Weight, typename Make>
Status WriteAnswers(size_t count, int64_t firstNumber, Output& out, int workers, Weight weight,
                    Make make) {
  const std::unique_ptr<SharedLoop> loop = workers > 1 ? std::make_unique<SharedLoop>() : nullptr;
  std::vector<std::string> lines;
  for (size_t first = 0; first < count && out.status().ok();) {
    size_t last = first + 1;
    // The first query always joins the batch, however heavy it is. Example: with weights 3000000
    // and 2000000, adding the second makes 5000000, which is above 4194304, so the batch is the
    // first query alone.
    for (int64_t numbers = weight(first);
         last < count && last - first < kBatchQueries && numbers + weight(last) <= kBatchNumbers;
         ++last) {
      numbers += weight(last);
    }
    // Lines are indexed from the batch's first query; assign empties every string left over from
    // the previous batch.
    lines.assign(last - first, std::string());
    // Each index writes only its own string, so the threads share no output. A line's number is
    // firstNumber plus the query's position in the whole span.
    const SharedLoop::Work work = [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) {
        std::string& line = lines[i];
        AppendNumber(line, firstNumber + static_cast<int64_t>(first + i));
        line.push_back(':');
        make(first + i, line);
        line.push_back('\n');
      }
    };
    if (loop) {
      loop->Run(lines.size(), 1, work);
    } else {
      work(0, lines.size());
    }
    std::string block;
    for (const std::string& line : lines) {
      // Lines are regrouped into writes of about 64 KiB, and a line longer than that is written on
      // its own. The check after each write stops the batch at the output's first failure, and the
      // outer loop's condition then ends the remaining batches.
      if (block.size() + line.size() > (size_t{1} << 16) && !block.empty()) {
        out.Write(block);
        block.clear();
        if (!out.status().ok()) break;
      }
      block.append(line);
    }
    if (!block.empty() && out.status().ok()) out.Write(block);
    first = last;
  }
  return out.status();
}

}  // namespace

Status WriteRangeAnswers(const BoxIndex& index, std::span<const RangeQuery> queries, Output& out,
                         int workers, int64_t firstNumber) {
  return WriteAnswers(
      queries.size(), firstNumber, out, workers, [&](size_t i) { return queries[i].count + 1; },
      [&](size_t i, std::string& line) {
        for (const int32_t box : index.Intersecting(queries[i].box)) {
          line.push_back(' ');
          AppendNumber(line, box);
        }
      });
}

Status WriteKnnAnswers(const BoxIndex& index, std::span<const KnnQuery> queries, Output& out,
                       int workers, int64_t firstNumber) {
  return WriteAnswers(
      queries.size(), firstNumber, out, workers,
      [&](size_t i) { return int64_t{queries[i].k} + 1; },
      [&](size_t i, std::string& line) {
        // Nearest returns min(k, size()) neighbours, so the weight k + 1 is never below the number
        // of entries on this line.
        for (const Neighbour& n : index.Nearest(queries[i].point, queries[i].k)) {
          line.push_back(' ');
          AppendNumber(line, n.number);
        }
      });
}

}  // namespace pelmora
