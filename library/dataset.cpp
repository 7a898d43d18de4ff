#include "pelmora/dataset.h"

#include <memory>

#include "formats/dataset_header.h"
#include "run/dataset_verify.h"
#include "files/dataset_input.h"
#include "base/quoted.h"

namespace pelmora {

// Both open the file as pelmora-gen's --from and --verify do (a name ending in .gz or .zst is
// decompressed) and read it through a bounded Input, in their words.

Status ReadSettings(const std::string& path, Settings* settings) {
  const std::unique_ptr<Input> input = OpenDatasetInput(path);
  std::string consumed;
  const StatusOr<DatasetHeader> header = ReadDatasetHeaderOf(*input, &consumed, path);
  if (!header.ok()) return header.status();
  // The header's values passed pelmora-gen's checks, one by one; here they are checked together.
  if (Status valid = Validate(header->settings); !valid.ok()) {
    return Status::Unreadable(QuoteName(path) +
                              ": the header's settings cannot be used: " + valid.message());
  }
  *settings = header->settings;
  return Status::Ok();
}

FileVerification VerifyFile(const std::string& path) {
  const std::unique_ptr<Input> input = OpenDatasetInput(path);
  const Status verdict = VerifyDataset(*input);
  FileVerification result;
  result.identical = verdict.ok();
  result.message = verdict.code() == StatusCode::kIoError
                       ? verdict.message()
                       : EscapeText(path) + ": " + (verdict.ok() ? "identical" : verdict.message());
  return result;
}

}  // namespace pelmora
