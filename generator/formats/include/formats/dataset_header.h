// The header of a dataset file, written by a run and read back by --from, --verify and the
// library: its 16 lines record the settings and seed that made the file, from the banner
// "Pelmora 1.0" down to the empty line after "Start of Dataset:".
//
// Writer and reader live here side by side and share every text of those lines (the line
// texts, the ranges in brackets, the distribution and family names and their parameters), so
// what one run writes reads back to the settings that wrote it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <pelmora/status.h>
#include "formats/dataset_writer.h"
#include "pelmora/settings.h"
#include "settings/run_plan.h"
#include "files/input_file.h"

namespace pelmora {

// Writes the header of a run as plan holds it (Gauss's parameters as the single-precision
// numbers of the run, "%.2f"), naming outputName as the file. The limits in brackets are those
// of the window's fields: 1..100000 for the world sizes, 1..99999 for the high ranges, and for
// the box count 1..BoxCountLimit(count).
void WriteDatasetHeader(DatasetWriter& out, const RunPlan& plan, std::string_view outputName);

// What a header records: the settings that reproduce the file, its seed among them, and the
// name it was written as. World sizes and high ranges of axes the dimension does not use keep
// the defaults of Settings; the Gauss mean and sigma are the doubles nearest their printed texts.
struct DatasetHeader {
  Settings settings;
  std::string outputName;
};

// Reads the 16 header lines of a dataset file (CR LF or LF line ends). Every value a run can
// write reads back to the setting that wrote it; a value pelmora-gen's options refuse is
// refused. A failure (kUnreadable) names the line that does not read ("line N: ..."), or says
// "the header ends after N of its 16 lines".
StatusOr<DatasetHeader> ReadDatasetHeader(std::string_view bytes);

// No line of a dataset file is longer than this, line end included: the longest, the output
// name's, holds a name of at most kMaxOutputName bytes.
inline constexpr size_t kMaxOutputName = 4096;
inline constexpr size_t kMaxLineBytes = kMaxOutputName + 64;

// Reads the header from input in bounded memory: at most its 16 lines of at most kMaxLineBytes
// each. *consumed receives every byte taken from input (the header and perhaps the start of what
// follows it), for a reader that goes on. A line longer than any a dataset has fails the reading
// as a line that does not read; an input that fails fails it with its own status (watch the
// input, WatchedInput, to tell the two apart).
StatusOr<DatasetHeader> ReadDatasetHeader(Input& input, std::string* consumed);

// ReadDatasetHeader of the input of the file name, with messages that stand alone: the input's
// own, or "'name': cannot read the header: line ...".
StatusOr<DatasetHeader> ReadDatasetHeaderOf(Input& input, std::string* consumed,
                                            const std::string& name);

}  // namespace pelmora
