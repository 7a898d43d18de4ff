// The PNG picture of the raster canvas: RasterCanvas over a white QImage, encoded by
// EncodePng. The window makes its own for "Save Picture..."; the PNG module makes pelmora-gen's.
#pragma once

#include <QFont>
#include <QImage>
#include <cstdint>
#include <memory>
#include <string>

#include "drawing/png_picture.h"
#include "raster/raster_canvas.h"

namespace pelmora {

class RasterPngPicture final : public PngPicture {
 public:
  // A picture of width x height pixels (Format_RGB32) drawn in font. Needs a QGuiApplication
  // for the font.
  RasterPngPicture(int32_t width, int32_t height, const QFont& font);

  // False when there was not enough memory for the pixels; nothing can be drawn then.
  bool HasPixels() const { return canvas_ != nullptr; }

  // REQUIRES: HasPixels().
  Canvas& canvas() override { return *canvas_; }
  Status Encode(std::string& png) override;

 private:
  QImage image_;
  std::unique_ptr<RasterCanvas> canvas_;
};

// A RasterPngPicture of width x height pixels in font; null with *reason set when there is not
// enough memory for it.
std::unique_ptr<PngPicture> MakeRasterPngPicture(int32_t width, int32_t height, const QFont& font,
                                                 std::string* reason);

}  // namespace pelmora
