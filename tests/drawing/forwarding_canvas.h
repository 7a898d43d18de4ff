// A raster canvas seen through the plain Canvas interface only: the redraw draws through it as
// through the raster canvas, but without the raster canvas's shortcuts, for the tests that hold
// a shortcut's pictures against the plain ones.
#pragma once

#include <QFont>
#include <QImage>

#include "drawing/canvas.h"
#include "raster/raster_canvas.h"

namespace pelmora {

class ForwardingCanvas final : public Canvas {
 public:
  enum class Shows {
    kNothing,      // not a raster: the redraw draws every face of every box
    kRasterSize,   // a raster (faces that later boxes cover are left out), drawn first to last
  };

  ForwardingCanvas(QImage& image, const QFont& font, Shows shows)
      : canvas_(image, font), shows_(shows) {}
  void SetBrushColour(Colour colour) override { canvas_.SetBrushColour(colour); }
  void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
    canvas_.FillRect(left, top, right, bottom);
  }
  void SetPenStyle(PenStyle style) override { canvas_.SetPenStyle(style); }
  void MoveTo(int32_t x, int32_t y) override { canvas_.MoveTo(x, y); }
  void LineTo(int32_t x, int32_t y) override { canvas_.LineTo(x, y); }
  void TextOut(int32_t x, int32_t y, std::string_view text) override {
    canvas_.TextOut(x, y, text);
  }
  void Polygon(std::span<const CanvasPoint> points) override { canvas_.Polygon(points); }
  void Polyline(std::span<const CanvasPoint> points) override { canvas_.Polyline(points); }
  CanvasPoint RasterSize() const override {
    return shows_ == Shows::kRasterSize ? canvas_.RasterSize() : CanvasPoint{};
  }

 private:
  RasterCanvas canvas_;
  Shows shows_;
};

}  // namespace pelmora
