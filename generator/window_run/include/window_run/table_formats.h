// The boxes of the box table in the formats of a run's outputs.
#pragma once

#include <cstdint>

#include "formats/box_formats.h"
#include "formats/dataset_writer.h"
#include "pelmora/box.h"
#include "window_run/box_table.h"

namespace pelmora {

// The box of a table entry, its corners truncated to whole numbers.
Box BoxOf(const BoxRecord& record);

// CSV and WKT of table entries 1..count, through a writer: Head, the boxes, Tail.
void WriteBoxesCsv(const BoxTable& boxes, int32_t count, int32_t dimension, DatasetWriter& out);
void WriteBoxesWkt(const BoxTable& boxes, int32_t count, int32_t dimension, DatasetWriter& out);

}  // namespace pelmora
