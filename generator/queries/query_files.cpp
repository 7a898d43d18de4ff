#include "queries/query_files.h"

#include <charconv>
#include <string>
#include <vector>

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
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text_.append(digits, end);
  }
  // Ends a line; passes the block on once it is full.
  void EndLine() {
    text_.push_back('\n');
    if (text_.size() >= kBlock) Flush();
  }
  Status Finish() {
    Flush();
    return out_.status();
  }

 private:
  static constexpr size_t kBlock = size_t{1} << 16;
  void Flush() {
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

Status WriteRangeAnswers(const BoxIndex& index, std::span<const RangeQuery> queries, Output& out) {
  LineBuffer lines(out);
  int64_t number = 0;
  for (const RangeQuery& q : queries) {
    lines.Number(++number);
    lines.Char(':');
    for (const int32_t box : index.Intersecting(q.box)) {
      lines.Char(' ');
      lines.Number(box);
    }
    lines.EndLine();
    if (!out.status().ok()) break;
  }
  return lines.Finish();
}

Status WriteKnnAnswers(const BoxIndex& index, std::span<const KnnQuery> queries, Output& out) {
  LineBuffer lines(out);
  int64_t number = 0;
  for (const KnnQuery& q : queries) {
    lines.Number(++number);
    lines.Char(':');
    for (const Neighbour& n : index.Nearest(q.point, q.k)) {
      lines.Char(' ');
      lines.Number(n.number);
    }
    lines.EndLine();
    if (!out.status().ok()) break;
  }
  return lines.Finish();
}

}  // namespace pelmora
