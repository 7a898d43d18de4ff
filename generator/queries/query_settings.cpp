/*
 * Parses, formats and validates the query settings through one fixed table of nine descriptors.
 * Each descriptor pairs an option name, its accepted form, a default, a header label, a parser
 * that writes into QuerySettings and a formatter that reads the same field back. Options from the
 * command line go through FindQuerySetting and SetQueryFromText. WriteQueryHeader emits the table
 * in order between a workload line and a start-of-queries line, and ReadQueryHeader expects
 * exactly that order, so reordering the table changes the header format. Every parser leaves its
 * field untouched when it rejects the text.
 */
#include "queries/query_settings.h"

#include <array>
#include <charconv>
#include <optional>
#include <vector>

#include "base/quoted.h"
#include "laws/families.h"

namespace pelmora {

namespace {

// Bounds both the range and kNN query counts; it fits in int32_t, so SetWhole's narrowing keeps
// the value.
constexpr int64_t kMaxQueriesPerLevel = 10'000'000;

// A whole number: decimal digits only, within [min, max].
std::optional<int64_t> Whole(std::string_view text, int64_t min, int64_t max) {
  int64_t value = 0;
  // from_chars skips no whitespace and reads digits only up to the first other character, so " 5"
  // fails outright and "12x" stops early and is caught by the end check below.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Rejects empty text, trailing characters, overflow and out-of-range values; "070" is accepted
  // as 70.
  if (text.empty() || text[0] == '+' || error != std::errc() ||
      end != text.data() + text.size() || value < min || value > max) {
    return std::nullopt;
  }
  return value;
}

// Comma-separated items, none empty; each through item, all or nothing.
template <typename T, typename Item>
std::optional<std::vector<T>> List(std::string_view text, Item item) {
  std::vector<T> values;
  // An empty string is one empty item, passed to item like any other; a trailing comma likewise
  // yields a final empty item.
  while (true) {
    const size_t comma = text.find(',');
    // substr(0, npos) takes the whole rest, so the last item is everything after the final comma.
    const std::optional<T> value = item(text.substr(0, comma));
    // One bad item rejects the whole list, so callers never see a partial vector.
    if (!value) return std::nullopt;
    values.push_back(*value);
    if (comma == std::string_view::npos) return values;
    text.remove_prefix(comma + 1);
  }
}

std::optional<double> Fraction(std::string_view text) {
  const std::optional<double> value = ParseFamilyReal(text);
  // The negated comparison also rejects NaN, because every comparison with NaN is false.
  if (!value || !(*value > 0.0 && *value <= 1.0)) return std::nullopt;
  return value;
}

template <typename T>
std::string Joined(const std::vector<T>& values, std::string (*format)(T)) {
  std::string text;
  for (const T& value : values) {
    if (!text.empty()) text += ',';
    text += format(value);
  }
  return text;
}

std::string RealText(double value) { return FormatFamilyReal(value); }
std::string WholeText(int32_t value) { return std::to_string(value); }

// The value is narrowed to int32_t, so max must fit in int32_t; the callers here pass at most
// 10000000.
bool SetWhole(std::string_view text, int64_t min, int64_t max, int32_t& field) {
  const std::optional<int64_t> value = Whole(text, min, max);
  if (value) field = static_cast<int32_t>(*value);
  return value.has_value();
}

constexpr std::array<QuerySettingDescriptor, 9> kTable = {{
    {"query-seed", "S", "a whole number from 1 to 65535",
     "seed of the queries, 1..65535 (a random one when absent)", "", "Query Seed",
     [](std::string_view t, QuerySettings& s) { return SetWhole(t, 1, 65535, s.querySeed); },
     [](const QuerySettings& s) { return std::to_string(s.querySeed); }},
    {"range-queries", "K", "a whole number from 0 to 10000000",
     "range queries per level, 0..10000000", "0", "Range Queries",
     [](std::string_view t, QuerySettings& s) {
       return SetWhole(t, 0, kMaxQueriesPerLevel, s.rangeQueries);
     },
     [](const QuerySettings& s) { return std::to_string(s.rangeQueries); }},
    {"selectivity", "S,...",
     "fractions of the box count, each above 0 and at most 1, separated by commas",
     "levels of range queries: their target counts as fractions\nof the box count",
     "0.0001,0.001,0.01",
     "Selectivity",
     [](std::string_view t, QuerySettings& s) {
       // The field is replaced only when every item parses, keeping the earlier list otherwise.
       auto values = List<double>(t, Fraction);
       if (values) s.selectivities = std::move(*values);
       return values.has_value();
     },
     [](const QuerySettings& s) { return Joined(s.selectivities, RealText); }},
    {"tolerance", "T", "a fraction from 0 to 1",
     "a count lies within max(T x target, 1) of its target", "0.01", "Tolerance",
     [](std::string_view t, QuerySettings& s) {
       const std::optional<double> value = ParseFamilyReal(t);
       if (!value || *value > 1.0) return false;
       s.tolerance = *value;
       return true;
     },
     [](const QuerySettings& s) { return FormatFamilyReal(s.tolerance); }},
    {"query-area", "A,...",
     "fractions of the world's area, each above 0 and at most 1, separated by commas, or none",
     "levels of windows of a fixed share of the world's area\n(length, volume), in place of "
     "the selectivities",
     "none", "Query Area",
     [](std::string_view t, QuerySettings& s) {
       // "none" is matched before List, so it is never read as a number and it empties the list.
       if (t == "none") {
         s.areas.clear();
         return true;
       }
       auto values = List<double>(t, Fraction);
       if (values) s.areas = std::move(*values);
       return values.has_value();
     },
     [](const QuerySettings& s) {
       // An empty list is written back as "none", so a written header reads back to the same
       // setting.
       return s.areas.empty() ? std::string("none") : Joined(s.areas, RealText);
     }},
    {"query-aspect", "A", "a number from 0.001 to 1000",
     "x extent : y extent (: z extent) of a query, 0.001..1000", "1", "Query Aspect",
     [](std::string_view t, QuerySettings& s) {
       const std::optional<double> value = ParseFamilyReal(t);
       if (!value || !(*value >= 0.001 && *value <= 1000.0)) return false;
       s.aspect = *value;
       return true;
     },
     [](const QuerySettings& s) { return FormatFamilyReal(s.aspect); }},
    {"query-centres", "C", "data or uniform",
     "centres (kNN points) from the data (a random box's centre) or\nuniform over the world",
     "data", "Query Centres",
     [](std::string_view t, QuerySettings& s) {
       // Only these two exact words are accepted; any other text, such as "Data", is rejected and
       // leaves centres unchanged.
       if (t == "data") {
         s.centres = QueryCentres::kData;
       } else if (t == "uniform") {
         s.centres = QueryCentres::kUniform;
       } else {
         return false;
       }
       return true;
     },
     [](const QuerySettings& s) {
       return std::string(s.centres == QueryCentres::kData ? "data" : "uniform");
     }},
    {"knn-queries", "K", "a whole number from 0 to 10000000",
     "k-nearest-neighbour queries per k, 0..10000000", "0", "kNN Queries",
     [](std::string_view t, QuerySettings& s) {
       return SetWhole(t, 0, kMaxQueriesPerLevel, s.knnQueries);
     },
     [](const QuerySettings& s) { return std::to_string(s.knnQueries); }},
    {"k", "K,...", "whole numbers of at least 1, separated by commas",
     "neighbours of each kNN query, each 1..the box count", "10", "k",
     [](std::string_view t, QuerySettings& s) {
       // Items are capped at INT32_MAX, so the cast below is exact.
       auto values = List<int32_t>(t, [](std::string_view item) -> std::optional<int32_t> {
         const std::optional<int64_t> value = Whole(item, 1, INT32_MAX);
         if (!value) return std::nullopt;
         return static_cast<int32_t>(*value);
       });
       if (values) s.k = std::move(*values);
       return values.has_value();
     },
     [](const QuerySettings& s) { return Joined(s.k, WholeText); }},
}};

}  // namespace

std::span<const QuerySettingDescriptor> QuerySettingTable() { return kTable; }

// A linear search over the nine entries; option is matched without the "--" that SetQueryFromText
// adds to its messages, and an unknown option yields nullptr.
const QuerySettingDescriptor* FindQuerySetting(std::string_view option) {
  for (const QuerySettingDescriptor& setting : kTable) {
    if (setting.option == option) return &setting;
  }
  return nullptr;
}

Status SetQueryFromText(const QuerySettingDescriptor& setting, std::string_view text,
                        QuerySettings& settings) {
  if (setting.parse(text, settings)) return Status::Ok();
  // For example, a rejected "-3" for range-queries reads: --range-queries: expected a whole number
  // from 0 to 10000000, got the quoted text.
  return Status::InvalidSetting("--" + std::string(setting.option) + ": expected " +
                                std::string(setting.accepted) + ", got " + QuoteExcerpt(text));
}

std::string WriteQueryHeader(const QuerySettings& settings) {
  // The header is the workload line, one "Label: value" line per descriptor in table order, then
  // the start-of-queries line, 11 lines in all.
  std::string text = std::string(kQueryWorkloadLine) + "\n";
  for (const QuerySettingDescriptor& setting : kTable) {
    text += std::string(setting.headerLabel) + ": " + setting.format(settings) + "\n";
  }
  return text + std::string(kStartOfQueries) + "\n";
}

StatusOr<QuerySettings> ReadQueryHeader(std::string_view text, int firstLine, size_t* consumed) {
  size_t at = 0;
  int line = firstLine;
  // 9 descriptor lines plus the opening and closing lines give 11.
  const int lines = static_cast<int>(kTable.size()) + 2;
  auto failure = [&](std::string why) {
    return Status::Unreadable("line " + std::to_string(line) + ": " + std::move(why));
  };
  // The next line without its line end; none at the end of text.
  auto next = [&]() -> std::optional<std::string_view> {
    // A line counts only if a '\n' ends it, so a header whose last line lacks one is reported as
    // ending early.
    const size_t end = text.find('\n', at);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view found = text.substr(at, end - at);
    // Stripping a trailing '\r' lets headers with CR LF line ends read the same.
    if (found.ends_with('\r')) found.remove_suffix(1);
    at = end + 1;
    return found;
  };
  QuerySettings settings;
  // line advances with i, so failures name the line within the whole file, counting from
  // firstLine.
  for (int i = 0; i < lines; ++i, ++line) {
    const std::optional<std::string_view> found = next();
    if (!found) {
      return Status::Unreadable("the workload header ends after " + std::to_string(i) + " of its " +
                                std::to_string(lines) + " lines");
    }
    if (i == 0 || i == lines - 1) {
      const std::string_view wanted = i == 0 ? kQueryWorkloadLine : kStartOfQueries;
      if (*found != wanted) {
        return failure("expected " + QuoteExcerpt(wanted) + ", found " + QuoteExcerpt(*found));
      }
      continue;
    }
    const QuerySettingDescriptor& setting = kTable[static_cast<size_t>(i - 1)];
    const std::string label = std::string(setting.headerLabel) + ": ";
    if (!found->starts_with(label)) {
      return failure("expected " + QuoteExcerpt(label + "...") + ", found " +
                     QuoteExcerpt(*found));
    }
    const std::string_view value = found->substr(label.size());
    // Every field is parsed from its own line into a default QuerySettings; after all nine lines
    // each field has been set from the header.
    if (!setting.parse(value, settings)) {
      return failure(std::string(setting.headerLabel) + ": expected " +
                     std::string(setting.accepted) + ", found " + QuoteExcerpt(value));
    }
  }
  *consumed = at;
  // Before returning, consumed has been set to the offset just past the start-of-queries line,
  // where the queries themselves begin.
  return settings;
}

}  // namespace pelmora
