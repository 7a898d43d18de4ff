/*
 * Opens the named file for reading, through the decompressor its name's ending selects.
 */
#include "files/dataset_input.h"

#include "base/quoted.h"
#include "files/compressed_output.h"

namespace pelmora {

std::unique_ptr<Input> OpenDatasetInput(const std::string& name) {
  return DecompressingInput(OpenInputFile(name), CompressionOf(name), QuoteName(name));
}

}  // namespace pelmora
