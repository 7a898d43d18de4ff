/*
 * Turns box table entries into CSV or WKT text through a DatasetWriter. BoxOf reads corner 0 as
 * the low corner and corner 6 as the high one, truncating each coordinate to a whole number.
 * WriteTableEntries writes the formatter's head, then entries 1..count one at a time through a
 * reused buffer, then the tail. The two public writers differ only in the format they pass.
 */
#include "window_run/table_formats.h"

#include <span>
#include <string>
#include <string_view>

#include "numbers/numeric.h"

namespace pelmora {

Box BoxOf(const BoxRecord& record) {
  const Point3D& low = record.corners[0];
  const Point3D& high = record.corners[6];
  Box box;
  box.low[0] = TruncToInt(low.x);
  box.low[1] = TruncToInt(low.y);
  box.low[2] = TruncToInt(low.z);
  box.high[0] = TruncToInt(high.x);
  box.high[1] = TruncToInt(high.y);
  box.high[2] = TruncToInt(high.z);
  return box;
}

namespace {

void WriteTableEntries(const BoxTable& boxes, int32_t count, int32_t dimension, BoxFormat format,
                       DatasetWriter& out) {
  // A dimension outside 1..3 writes nothing at all, not even the head or the tail.
  if (dimension < 1 || dimension > 3) return;
  const BoxFormatter formatter(format, dimension);
  out.Text(formatter.Head(count));
  // Sized once to the formatter's largest box; Format returns the end of what it wrote, so only
  // that prefix goes out.
  std::string text(formatter.MaxBoxBytes(), '\0');
  for (int32_t i = 1; i <= count; ++i) {
    const Box box = BoxOf(boxes[i]);
    const char* end = formatter.Format(i, std::span<const Box>(&box, 1), text.data());
    out.Text(std::string_view(text.data(), static_cast<size_t>(end - text.data())));
  }
  out.Text(formatter.Tail());
}

}  // namespace

void WriteBoxesCsv(const BoxTable& boxes, int32_t count, int32_t dimension, DatasetWriter& out) {
  WriteTableEntries(boxes, count, dimension, BoxFormat::kCsv, out);
}

void WriteBoxesWkt(const BoxTable& boxes, int32_t count, int32_t dimension, DatasetWriter& out) {
  WriteTableEntries(boxes, count, dimension, BoxFormat::kWkt, out);
}

}  // namespace pelmora
