// The settings of a query workload, one descriptor a setting: the one place that names a
// setting's pelmora-gen option, the wording of what it accepts, its help line and default, and
// the label of its line in a workload file's header.
//
// Read by pelmora-gen's options and --help, and by the workload header's writer and reader, so
// that what one run writes reads back to the settings that wrote it. A new setting of a workload
// is a row here and the code that uses its value.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include <pelmora/queries.h>
#include <pelmora/status.h>

namespace pelmora {

struct QuerySettingDescriptor {
  std::string_view option;     // --option
  std::string_view valueName;  // in --help: "K", "S1,S2,..."
  // What the setting accepts, as messages say it: "--option: expected <accepted>, got '...'".
  std::string_view accepted;
  std::string_view help;         // --help: what the setting is
  std::string_view defaultText;  // the default as --help shows it; empty: none shown
  std::string_view headerLabel;  // the workload header's line "<label>: <value>"
  // Sets the setting from text; false (settings as they were) when the text is not accepted.
  bool (*parse)(std::string_view text, QuerySettings& settings);
  // The setting as text that parse reads back to the same value (a header line's value).
  std::string (*format)(const QuerySettings& settings);
};

// Every setting of a workload, in the order of the workload header's lines.
std::span<const QuerySettingDescriptor> QuerySettingTable();

// The setting of that option name ("range-queries"), or null.
const QuerySettingDescriptor* FindQuerySetting(std::string_view option);

// Sets the setting from the text of its option's value; a text it does not accept leaves
// settings as they were and is refused (kInvalidSetting) with
// "--option: expected <accepted>, got '<text>'".
Status SetQueryFromText(const QuerySettingDescriptor& setting, std::string_view text,
                        QuerySettings& settings);

// The workload header: "Query Workload:", one "<label>: <value>" line per row of the table, in
// its order, and "Start of Queries:", each ended by LF.
std::string WriteQueryHeader(const QuerySettings& settings);

inline constexpr std::string_view kQueryWorkloadLine = "Query Workload:";
inline constexpr std::string_view kStartOfQueries = "Start of Queries:";
inline constexpr std::string_view kEndOfQueries = "End of Queries.";

// Reads the workload header from the start of text (LF or CR LF line ends); *consumed receives
// its length in bytes. Every line is checked: its label, in the table's order, and its value as
// the option takes it. A failure (kUnreadable) names the line that does not read, counted from
// firstLine ("line N: ..."), or says that the header ends early.
StatusOr<QuerySettings> ReadQueryHeader(std::string_view text, int firstLine, size_t* consumed);

}  // namespace pelmora
