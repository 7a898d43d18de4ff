// Checking a dataset file against the settings and seed its own header records.
#pragma once

#include <string>
#include <string_view>

#include "files/input_file.h"
#include "pelmora/status.h"

namespace pelmora {

// Regenerates the dataset from the header of input and compares the two byte for byte as it
// reads, in bounded memory whatever the file: it stops at the first difference, and a line
// longer than any line of a dataset ends the reading. Lines quoted in the message are shown
// escaped and cut to about 80 characters. Nothing is written anywhere.
// Ok when the file is exactly what its header's settings make ("identical"). Otherwise, in
// words to put after the file's name: kDiffers, the first line that differs, or that the file is
// truncated (what is there matches, but the footer is missing); kUnreadable, a header that does
// not read ("cannot read the header: ...") or settings that make no dataset. kIoError: the input
// itself failed, with its own message, which names the file.
Status VerifyDataset(Input& input);

// The same for a whole file held in memory.
Status VerifyDataset(std::string_view bytes);

}  // namespace pelmora
