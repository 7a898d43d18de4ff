/*
 * Builds query workloads for a dataset, writes them with their answers, and checks them against
 * files. MakeWorkload generates the dataset's boxes again from its seed and indexes them in a
 * BoxIndex. It then draws range or window queries and kNN queries from a separate query seed, and
 * keeps the index in the Workload so answers can be written or checked later. Queries are numbered
 * with range queries first and kNN queries after, in the workload file, the answers and the check
 * alike. The readers fill a byte buffer from an Input in 64 KiB reads, and the comparisons report
 * the first difference as a Differs status.
 */
#include "cli/workload.h"

#include <algorithm>
#include <charconv>
#include <new>
#include <string_view>

#include "base/quoted.h"
#include "formats/dataset_writer.h"
#include "laws/families.h"
#include "laws/box_stream.h"
#include "queries/query_files.h"
#include "queries/query_settings.h"

namespace pelmora {

namespace {

// A dataset file's header is 16 lines, the last one empty.
constexpr int kDatasetHeaderLines = 16;
// More than any workload header takes: its lines are short.
constexpr size_t kWorkloadHeaderBytes = size_t{1} << 16;
// The longest line of an answers file read: a range query over every box of the largest dataset
// (2147483647 numbers of up to 11 bytes) does not fit in memory anyway; this is a bound that a
// damaged file cannot pass.
constexpr size_t kMaxAnswerLine = size_t{1} << 30;

// Reads more of input onto bytes; false at the end. A failed read is *status.
bool ReadMore(Input& input, std::string* bytes, Status* status) {
  // A 64 KiB buffer on the stack; only the bytes actually read are appended.
  char buffer[1 << 16];
  size_t got = 0;
  *status = input.Read(buffer, sizeof buffer, &got);
  // False means either a clean end (ok status, nothing read) or a failed read; callers tell them
  // apart through *status.
  if (!status->ok() || got == 0) return false;
  bytes->append(buffer, got);
  return true;
}

size_t CountLines(std::string_view text) {
  // Only LF characters are counted, so a last line without a line end is not counted.
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A whole number of an answers file: digits only.
std::optional<int64_t> Number(std::string_view text) {
  // from_chars for a signed type accepts a leading '-', so the minus is refused separately. Empty
  // text, a '+', a space, trailing characters and overflow are refused too, so "7x" or " 7" is not
  // a number.
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || text[0] == '-' || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// Reads an input a line at a time (LF or CR LF).
class LineReader {
 public:
  // A line ends at LF; a CR right before the LF is dropped, and a last line without an LF is still
  // returned.
  explicit LineReader(Input& input) : input_(input) {}
  // The next line without its end; none at the end of the input or when it fails (status()).
  std::optional<std::string> Next() {
    while (true) {
      // The search starts at at_, the first byte not yet returned; lines already handed out stay
      // in the buffer until the next read.
      const size_t end = buffer_.find('\n', at_);
      if (end != std::string::npos) {
        std::string line = buffer_.substr(at_, end - at_);
        at_ = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      // Consumed bytes are dropped before reading more, so the buffer then holds only the
      // unfinished line.
      buffer_.erase(0, at_);
      at_ = 0;
      // The size is checked before each read, so a line can reach a little over the limit plus one
      // 64 KiB read before it is refused.
      if (buffer_.size() > kMaxAnswerLine) {
        status_ = Status::Unreadable("a line longer than any answer");
        return std::nullopt;
      }
      if (!ReadMore(input_, &buffer_, &status_)) {
        // A failed read and a clean end with nothing left both return none; status() tells them
        // apart.
        if (!status_.ok() || buffer_.empty()) return std::nullopt;
        // The final line needs no line end: an input ending in "3: 1 2" still yields that line.
        std::string line = std::move(buffer_);  // the last line, without a line end
        buffer_.clear();
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
    }
  }
  const Status& status() const { return status_; }

 private:
  Input& input_;
  std::string buffer_;
  size_t at_ = 0;
  Status status_;
};

Status QueryDiffers(int64_t query, const std::string& why) {
  return Status::Differs("query " + std::to_string(query) + " differs: " + why);
}

// The first difference between the answer given and the exact one of a range query, both
// ascending; empty when they are the same set.
std::string RangeDifference(const std::vector<int32_t>& exact, const std::vector<int64_t>& given) {
  // The caller sorts the given numbers first, so duplicates sit next to each other: "4: 7 7"
  // reports box 7 named twice.
  for (size_t i = 1; i < given.size(); ++i) {
    if (given[i] == given[i - 1]) return "box " + std::to_string(given[i]) + " is named twice";
  }
  size_t a = 0, b = 0;
  // The two ascending lists are merged, and the first box in only one of them is reported.
  // Example: exact {2, 5} and given {2, 7} match on 2, then 5 < 7, so box 5 is reported missing.
  while (a < exact.size() || b < given.size()) {
    if (b == given.size() || (a < exact.size() && exact[a] < given[b])) {
      return "box " + std::to_string(exact[a]) + " intersects it but is not in the answer";
    }
    if (a == exact.size() || given[b] < exact[a]) {
      return "box " + std::to_string(given[b]) + " is in the answer but does not intersect it";
    }
    ++a;
    ++b;
  }
  return {};
}

// Keeps the boxes of a run.
class KeptBoxes final : public BoxConsumer {
 public:
  explicit KeptBoxes(std::vector<Box>& boxes) : boxes_(boxes) {}
  // Every block is appended and the stream is never stopped.
  bool Accept(int64_t, std::span<const Box> boxes) override {
    boxes_.insert(boxes_.end(), boxes.begin(), boxes.end());
    return true;
  }

 private:
  std::vector<Box>& boxes_;
};

}  // namespace

// The boxes are in query order, range boxes first, then each kNN point as a zero-size box set on
// all three axes.
std::vector<Box> QueryBoxes(const Workload& workload) {
  std::vector<Box> boxes;
  boxes.reserve(workload.range.queries.size() + workload.knn.size());
  for (const RangeQuery& query : workload.range.queries) boxes.push_back(query.box);
  for (const KnnQuery& query : workload.knn) {
    Box point;
    for (int axis = 0; axis < 3; ++axis) {
      point.low[axis] = point.high[axis] = query.point.at[axis];
    }
    boxes.push_back(point);
  }
  return boxes;
}

StatusOr<Workload> MakeWorkload(const Settings& dataset, const QuerySettings& settings,
                                int workers) {
  // Settings that fail validation or that a run refuses stop here, before any box is generated.
  if (Status valid = Validate(dataset); !valid.ok()) return valid;
  if (Status refused = RunRefusal(dataset); !refused.ok()) return refused;
  Workload workload;
  workload.plan = PlanRun(dataset, SeedChoice());
  std::vector<Box> boxes;
  // For a large box count the reservation can throw, and that becomes a refusal instead of ending
  // the process.
  try {
    boxes.reserve(static_cast<size_t>(dataset.boxes));
  } catch (const std::bad_alloc&) {
    return Status::Refused("not enough memory for " + std::to_string(dataset.boxes) + " boxes");
  }
  {
    // The boxes as pelmora-gen's run draws them, and where they leave the source.
    workload.afterBoxes = RandomSource(static_cast<uint32_t>(workload.plan.seed));
    KeptBoxes kept(boxes);
    // Only the attempt limit can end the stream early, because KeptBoxes never stops it;
    // afterBoxes is left in the state the boxes leave it in.
    const StreamResult streamed = StreamBoxes(workload.plan.recipe, workload.afterBoxes, kept,
                                              AttemptLimits(), workers);
    if (streamed.end == StreamEnd::kAttemptLimit) return Status::Refused(streamed.message);
  }
  workload.settings = settings;
  const int32_t dimension = dataset.dimension;
  StatusOr<BoxIndex> index = BoxIndex::Build(dimension, boxes);
  if (!index.ok()) return index.status();
  workload.index = std::make_unique<BoxIndex>(std::move(*index));
  QueryWorld world;
  world.dimension = dimension;
  for (int axis = 0; axis < 3; ++axis) world.size[axis] = dataset.world[static_cast<size_t>(axis)];
  const CentreLaw centres =
      settings.centres == QueryCentres::kData ? CentreLaw::kData : CentreLaw::kUniform;
  // The queries draw from their own seed, so the same dataset can get different workloads.
  RandomSource random(static_cast<uint32_t>(settings.querySeed));
  if (settings.rangeQueries > 0) {
    // With no areas, range queries are chosen by selectivity and use the tolerance and the
    // workers. With areas, window queries are chosen by area fraction.
    StatusOr<RangeWorkload> range = [&]() -> StatusOr<RangeWorkload> {
      if (settings.areas.empty()) {
        RangeSettings range_settings;
        range_settings.selectivities = settings.selectivities;
        range_settings.queriesPerLevel = settings.rangeQueries;
        range_settings.tolerance = settings.tolerance;
        range_settings.aspect = settings.aspect;
        range_settings.centres = centres;
        return MakeRangeQueries(*workload.index, boxes, world, range_settings, random, workers);
      }
      WindowSettings windows;
      windows.fractions = settings.areas;
      windows.queriesPerLevel = settings.rangeQueries;
      windows.aspect = settings.aspect;
      windows.centres = centres;
      return MakeWindowQueries(*workload.index, boxes, world, windows, random);
    }();
    if (!range.ok()) return range.status();
    workload.range = std::move(*range);
  }
  if (settings.knnQueries > 0) {
    // Each k draws knnQueries queries in turn from the same source as the range queries, so the
    // kNN points depend on how many range queries came first.
    for (const int32_t k : settings.k) {
      const StatusOr<std::vector<KnnQuery>> knn = MakeKnnQueries(
          *workload.index, boxes, world, KnnSettings{settings.knnQueries, k, centres}, random);
      if (!knn.ok()) return knn.status();
      workload.knn.insert(workload.knn.end(), knn->begin(), knn->end());
    }
  }
  return workload;
}

// The query lines follow the dataset header and the query header, one numbered line per query. A
// range line holds its level, the low corners, the high corners and the count; a kNN line holds k
// and the point. A blank line and kEndOfQueries close the file.
Status WriteWorkloadFile(const Workload& workload, std::string_view outputName, Output& out) {
  DatasetWriter writer(out, LineEnds::kLf);
  WriteDatasetHeader(writer, workload.plan, outputName);
  writer.Text(WriteQueryHeader(workload.settings)).LineEnd();
  const int32_t dimension = workload.plan.recipe.dimension;
  int64_t number = 0;
  for (const RangeQuery& query : workload.range.queries) {
    writer.Int64(++number).Text(": range ").Text(FormatFamilyReal(query.level));
    // Only the dataset's dimension axes are written, lows first, then highs.
    for (int axis = 0; axis < dimension; ++axis) writer.Text(" ").Int(query.box.low[axis]);
    for (int axis = 0; axis < dimension; ++axis) writer.Text(" ").Int(query.box.high[axis]);
    writer.Text(" ").Int64(query.count).LineEnd();
  }
  for (const KnnQuery& query : workload.knn) {
    writer.Int64(++number).Text(": knn ").Int(query.k);
    for (int axis = 0; axis < dimension; ++axis) writer.Text(" ").Int(query.point.at[axis]);
    writer.LineEnd();
  }
  writer.LineEnd().Text(kEndOfQueries).LineEnd();
  return writer.Flush();
}

Status WriteWorkloadCsv(const Workload& workload, Output& out) {
  const int32_t dimension = workload.plan.recipe.dimension;
  // A CSV file holds one kind of query: range queries when there are any, otherwise kNN queries;
  // the option checks refuse having both.
  if (!workload.range.queries.empty()) {
    return WriteRangeQueries(dimension, workload.range.queries, out);
  }
  return WriteKnnQueries(dimension, workload.knn, out);
}

Status WriteWorkloadAnswers(const Workload& workload, Output& out, int workers) {
  if (Status written = WriteRangeAnswers(*workload.index, workload.range.queries, out, workers);
      !written.ok()) {
    return written;
  }
  // The kNN answers are numbered after the range answers: with 10 range queries, the first kNN
  // answer is number 11.
  return WriteKnnAnswers(*workload.index, workload.knn, out, workers,
                         static_cast<int64_t>(workload.range.queries.size()) + 1);
}

// A workload file is a dataset file whose seventeenth line starts with kQueryWorkloadLine; bytes
// with fewer than 16 line ends are not one.
bool IsWorkloadFile(std::string_view bytes) {
  size_t at = 0;
  for (int line = 0; line < kDatasetHeaderLines; ++line) {
    at = bytes.find('\n', at);
    if (at == std::string_view::npos) return false;
    ++at;
  }
  return bytes.substr(at).starts_with(kQueryWorkloadLine);
}

StatusOr<FileHeaders> ReadFileHeaders(Input& input, const std::string& name, std::string* bytes) {
  bytes->clear();
  StatusOr<DatasetHeader> dataset = ReadDatasetHeaderOf(input, bytes, name);
  if (!dataset.ok()) return dataset.status();
  FileHeaders headers{*dataset, std::nullopt};
  size_t at = 0;
  // This leaves at just past the dataset header's sixteenth line end.
  for (int line = 0; line < kDatasetHeaderLines; ++line) at = bytes->find('\n', at) + 1;
  Status read;
  // Reading continues until enough bytes follow the header to compare with the marker, or until
  // the input ends.
  while (bytes->size() - at < kQueryWorkloadLine.size() && ReadMore(input, bytes, &read)) {
  }
  if (!read.ok()) return read;
  // A plain dataset file returns headers whose queries are empty.
  if (!std::string_view(*bytes).substr(at).starts_with(kQueryWorkloadLine)) return headers;
  // The query header is read as one line per query setting plus two. Reading stops at that many
  // lines, at 64 KiB past the dataset header, or at the end of the input.
  const size_t lines = QuerySettingTable().size() + 2;
  while (CountLines(std::string_view(*bytes).substr(at)) < lines &&
         bytes->size() - at < kWorkloadHeaderBytes && ReadMore(input, bytes, &read)) {
  }
  if (!read.ok()) return read;
  size_t consumed = 0;
  const StatusOr<QuerySettings> queries =
      ReadQueryHeader(std::string_view(*bytes).substr(at), kDatasetHeaderLines + 1, &consumed);
  if (!queries.ok()) {
    return Status::Unreadable(QuoteName(name) +
                              ": cannot read the header: " + queries.status().message());
  }
  headers.queries = *queries;
  return headers;
}

// Appends everything left in input to bytes.
Status ReadRest(Input& input, std::string* bytes) {
  Status read;
  while (ReadMore(input, bytes, &read)) {
  }
  return read;
}

// The first differing byte is found and reported by its line, numbered from 1.
Status CompareWorkload(std::string_view expected, std::string_view found) {
  const size_t common = std::min(expected.size(), found.size());
  const size_t at = static_cast<size_t>(
      std::mismatch(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(common),
                    found.begin())
          .first -
      expected.begin());
  if (at == expected.size() && at == found.size()) return Status::Ok();
  // This is the start of the line holding the first difference.
  const size_t start = at == 0 ? 0 : expected.rfind('\n', at - 1) + 1;  // npos + 1 is 0
  const std::string line = std::to_string(CountLines(expected.substr(0, start)) + 1);
  // The file is a correct prefix of the expected text but stops early.
  if (at == found.size()) {
    return Status::Differs("truncated: the file stops in line " + line +
                           " without \"End of Queries.\"; what is there matches its header");
  }
  // The expected text is all there, and the file has more after it.
  if (at == expected.size()) {
    return Status::Differs("line " + line + " differs: the file goes on after \"End of Queries.\"");
  }
  auto lineAt = [start](std::string_view text) {
    const std::string_view rest = text.substr(start);
    return rest.substr(0, rest.find('\n'));
  };
  return Status::Differs("line " + line + " differs: expected " + QuoteExcerpt(lineAt(expected)) +
                         ", found " + QuoteExcerpt(lineAt(found)));
}

// There must be one answer line per query, in query order. The first missing, malformed or wrong
// answer ends the check.
Status CheckAnswers(const Workload& workload, Input& input) {
  LineReader reader(input);
  const int64_t total = workload.Queries();
  const int64_t ranges = static_cast<int64_t>(workload.range.queries.size());
  for (int64_t query = 1; query <= total; ++query) {
    const std::optional<std::string> line = reader.Next();
    if (!line) {
      if (!reader.status().ok()) return reader.status();
      return Status::Differs("the answers end after " + std::to_string(query - 1) + " of " +
                             std::to_string(total) + " queries");
    }
    // "Q:" and " n" for each box.
    const std::string prefix = std::to_string(query) + ":";
    // Query 12's line must start with "12:".
    if (!line->starts_with(prefix)) {
      return Status::Differs("the answer of query " + std::to_string(query) +
                             " should start with " + QuoteExcerpt(prefix) + ", found " +
                             QuoteExcerpt(*line));
    }
    std::vector<int64_t> given;
    std::string_view rest = std::string_view(*line).substr(prefix.size());
    while (!rest.empty()) {
      // Each number must come after exactly one space. A double space gives an empty number, which
      // is refused, and "5:" with nothing after it is an empty answer.
      const size_t next = rest.find(' ', 1);
      const std::optional<int64_t> number =
          rest[0] == ' ' ? Number(rest.substr(1, next == std::string_view::npos ? next : next - 1))
                         : std::nullopt;
      if (!number) {
        return Status::Differs("the answer of query " + std::to_string(query) +
                               " is not a list of box numbers: " + QuoteExcerpt(*line));
      }
      given.push_back(*number);
      rest.remove_prefix(next == std::string_view::npos ? rest.size() : next);
    }
    if (query <= ranges) {
      const RangeQuery& range = workload.range.queries[static_cast<size_t>(query - 1)];
      // Range answers are compared as sets, so they are sorted here and any order is accepted.
      std::sort(given.begin(), given.end());
      const std::string why = RangeDifference(workload.index->Intersecting(range.box), given);
      if (!why.empty()) return QueryDiffers(query, why);
      continue;
    }
    const KnnQuery& knn = workload.knn[static_cast<size_t>(query - ranges - 1)];
    const std::vector<Neighbour> exact = workload.index->Nearest(knn.point, knn.k);
    // kNN answers must match in order. Example: 3 exact neighbours against 2 given fails at i = 2
    // with "expected 3 boxes, found 2".
    for (size_t i = 0; i < std::max(exact.size(), given.size()); ++i) {
      if (i == exact.size() || i == given.size()) {
        return QueryDiffers(query, "expected " + std::to_string(exact.size()) + " boxes, found " +
                                       std::to_string(given.size()));
      }
      if (exact[i].number != given[i]) {
        return QueryDiffers(query, "neighbour " + std::to_string(i + 1) + " is box " +
                                       std::to_string(exact[i].number) + " (squared distance " +
                                       std::to_string(exact[i].distance) + "), found box " +
                                       std::to_string(given[i]));
      }
    }
  }
  // Empty lines after the last answer are allowed, but any other line is not.
  while (const std::optional<std::string> line = reader.Next()) {
    if (!line->empty()) {
      return Status::Differs("the answers go on after the last of the " + std::to_string(total) +
                             " queries");
    }
  }
  // A read failure after the last answer is still reported through the reader's status.
  return reader.status();
}

}  // namespace pelmora
