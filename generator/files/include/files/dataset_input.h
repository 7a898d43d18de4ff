// Opening a dataset file for reading: the one way every reader of Pelmora's files opens one,
// pelmora-gen's --verify and --from and the library's ReadSettings and VerifyFile (and so
// Python's read_settings and verify), so that they read the same bytes and fail in the same
// words.
#pragma once

#include <memory>
#include <string>

#include "files/input_file.h"

namespace pelmora {

// The file name as OpenInputFile opens it, decompressed as CompressionOf chooses by the end of
// the name alone: "NAME.gz" through zlib, "NAME.zst" through libzstd, any other name as it is.
// The bytes are never looked at to choose: gzip or Zstandard bytes under another name are read
// as they are, and plain text under a ".gz" or ".zst" name fails as a damaged stream.
// Failures name the file as QuoteName shows it ("Cannot read 'boxes.txt.gz': the gzip stream
// is damaged"). Never null.
std::unique_ptr<Input> OpenDatasetInput(const std::string& name);

}  // namespace pelmora
