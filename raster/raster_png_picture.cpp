/*
 * Draws into an in-memory white RGB32 image through a RasterCanvas and encodes those pixels as
 * PNG. MakeRasterPngPicture returns null and fills *reason when either the object or its pixel
 * buffer cannot be allocated. Encode drops the canvas, so all drawing must happen before it.
 */
#include "raster/raster_png_picture.h"

#include <new>

#include "raster/png_encoder.h"

namespace pelmora {

RasterPngPicture::RasterPngPicture(int32_t width, int32_t height, const QFont& font)
    : image_(width, height, QImage::Format_RGB32) {
  // A null image means the pixels could not be allocated: canvas_ stays empty, and
  // MakeRasterPngPicture refuses the picture.
  if (image_.isNull()) return;
  image_.fill(Qt::white);
  canvas_ = std::make_unique<RasterCanvas>(image_, font);
}

Status RasterPngPicture::Encode(std::string& png) {
  // After this, canvas_ is empty, so drawing must be finished before Encode is called.
  canvas_.reset();  // the painter ends before the pixels are read
  return EncodePng(image_, png);
}

std::unique_ptr<PngPicture> MakeRasterPngPicture(int32_t width, int32_t height, const QFont& font,
                                                 std::string* reason) {
  auto picture =
      std::unique_ptr<RasterPngPicture>(new (std::nothrow) RasterPngPicture(width, height, font));
  if (!picture) {
    *reason = "there is not enough memory for a picture";
    return nullptr;
  }
  // The object itself may fit in memory while its pixel buffer does not; this second check gives
  // the size in the reason.
  if (!picture->HasPixels()) {
    *reason = "there is not enough memory for a picture of " + std::to_string(width) + " x " +
              std::to_string(height) + " pixels";
    return nullptr;
  }
  return picture;
}

}  // namespace pelmora
