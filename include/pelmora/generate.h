// Generating the boxes of a dataset in memory: the same boxes, in the same order, as the dataset
// file that pelmora-gen writes with the same settings.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "pelmora/box.h"
#include "pelmora/settings.h"
#include "pelmora/status.h"

namespace pelmora {

// Called once per box, in the order of the box numbers 1, 2, ... Returning false stops the run.
using BoxCallback = std::function<bool(const Box& box)>;

// Validates settings (see Validate) and generates its boxes, handing each to consumer as soon as
// it is made; nothing is kept. Returns the validation's message, or the run's when it cannot
// place its boxes within its attempt limits (boxes already handed over stay handed over), or
// "stopped by the consumer at box N" when consumer returned false. Nothing is written anywhere.
// consumer is called on the calling thread only. On a machine with more than one core, a long
// run shares the arithmetic that draws nothing (Gauss and family points) with a second thread of
// its own. Uses no state but its own: runs on several threads at once are independent.
Status Generate(const Settings& settings, const BoxCallback& consumer);

// Called with the boxes in blocks of up to a few thousand, in order: boxes[0] is box number
// first (1 for the first block). Returning false stops the run after that block.
using BlockCallback = std::function<bool(int64_t first, std::span<const Box> boxes)>;

// As Generate, for a consumer that takes the boxes a block at a time (copies them into its own
// storage, say) rather than one call per box; "stopped by the consumer after box N" when it
// returned false, N being the block's last box.
Status GenerateBlocks(const Settings& settings, const BlockCallback& consumer);

// As Generate, into *boxes (cleared first; on failure it holds the boxes made before it). The
// vector is reserved whole before the run; a count whose boxes do not fit in memory fails
// with a message saying so.
Status GenerateBoxes(const Settings& settings, std::vector<Box>* boxes);

}  // namespace pelmora
