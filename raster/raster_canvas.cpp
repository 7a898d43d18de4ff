/*
 * Implements the canvas by choosing, call by call, between pixel routines from rasterize.h that
 * write straight into the image's Format_RGB32 words and the PainterCanvas it owns. The brush, pen
 * and MoveTo setters each update both its own copy (brush pixel, pen style, position) and the
 * painter's, so either path can draw the next call. Solid lines, polylines, rectangles and
 * polygons of at most kMaxCorners corners inside the image go through PixelWriter. Text, dashed
 * pens, other image formats and other polygons go to the painter. Between BeginUnderpaint and
 * EndUnderpaint, solid polygons go through UnderpaintWriter, which writes only pixels the
 * WrittenMask has not marked, so the first figure drawn keeps each pixel.
 */
#include "raster/raster_canvas.h"

#include <algorithm>
#include <cstring>

#include "raster/rasterize.h"

namespace pelmora {

namespace {

// The pixel of every outline and solid line, whatever the brush.
constexpr uint32_t kPenPixel = 0xFF000000u;

// Writes every pixel it is given in one colour.
struct PixelWriter {
  uint32_t* pixels;
  ptrdiff_t stride;
  uint32_t pixel;

  // stride is in pixels, so any padding at the end of a row is stepped over; callers keep (x, y)
  // inside the image.
  void Pixel(int32_t x, int32_t y) { pixels[y * stride + x] = pixel; }
  // Short runs, the rows of a face, as a few overlapping four-pixel stores: one branch by
  // length class instead of a loop whose end is mispredicted on every row.
  void Run(int32_t y, int32_t left, int32_t right) {
    uint32_t* p = pixels + y * stride + left;
    const int32_t n = right - left;
    const uint32_t four[4] = {pixel, pixel, pixel, pixel};
    // n is 1 to 3 here, since left < right: indices 0, n/2 and n-1 cover them, e.g. n = 2 writes
    // 0, 1, 1.
    if (n < 4) {
      p[0] = pixel;
      p[n >> 1] = pixel;
      p[n - 1] = pixel;
    } else if (n <= 8) {
      std::memcpy(p, four, 16);
      std::memcpy(p + n - 4, four, 16);
    } else if (n <= 16) {
      // For n = 9 the stores cover 0-3, 4-7, 1-4 and 5-8.
      std::memcpy(p, four, 16);
      std::memcpy(p + 4, four, 16);
      std::memcpy(p + n - 8, four, 16);
      std::memcpy(p + n - 4, four, 16);
    } else {
      for (int32_t x = 0; x < n; ++x) p[x] = pixel;
    }
  }
};

// Writes the pixels it is given that the mask does not hold yet, and adds them to it.
struct UnderpaintWriter {
  PixelWriter writer;
  WrittenMask& mask;

  void Pixel(int32_t x, int32_t y) {
    if (mask.Painted(x, y)) return;
    writer.Pixel(x, y);
    mask.Paint(x, y);
  }
  void Run(int32_t y, int32_t left, int32_t right) {
    // Writes only the unpainted stretches: with pixels 3-5 painted, a run from 0 to 8 writes 0-2
    // and 6-7.
    int32_t x = mask.NextOpen(y, left);
    while (x < right) {
      const int32_t end = std::min(mask.NextPainted(y, x), right);
      writer.Run(y, x, end);
      mask.Paint(y, x, end);
      x = mask.NextOpen(y, end);
    }
  }
};

// Underpaint hands ClippedFillSpans corners up to kUnderpaintReach, which must lie within the
// reach it draws as Qt does.
static_assert(kUnderpaintReach <= raster::kClippedFillReach);

}  // namespace

// pixels_ is declared before painter_, so bits() is called before the painter begins; a null image
// leaves fast_ false.
RasterCanvas::RasterCanvas(QImage& image, const QFont& font)
    : pixels_(reinterpret_cast<uint32_t*>(image.bits())),
      stride_(image.bytesPerLine() / 4),
      width_(image.width()),
      height_(image.height()),
      fast_(image.format() == QImage::Format_RGB32 && pixels_ != nullptr),
      painter_(image, font) {}

bool RasterCanvas::AllInside(std::span<const CanvasPoint> points) const {
  for (const CanvasPoint& p : points) {
    if (!Inside(p)) return false;
  }
  return true;
}

CanvasPoint RasterCanvas::RasterSize() const {
  return fast_ ? CanvasPoint{width_, height_} : CanvasPoint{};
}

void RasterCanvas::SetBrushColour(Colour colour) {
  brushPixel_ = ImagePixelOf(colour);
  painter_.SetBrushColour(colour);
}

void RasterCanvas::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!fast_) {
    painter_.FillRect(left, top, right, bottom);
    return;
  }
  // Clamped to the image; e.g. (-5, 2, 10, 4) on an 8-pixel-wide image fills columns 0-7 of rows 2
  // and 3.
  const int32_t l = std::max(left, 0);
  const int32_t t = std::max(top, 0);
  const int32_t r = std::min(right, width_);
  const int32_t b = std::min(bottom, height_);
  if (r <= l || b <= t) return;
  PixelWriter brush{pixels_, stride_, brushPixel_};
  for (int32_t y = t; y < b; ++y) brush.Run(y, l, r);
}

void RasterCanvas::SetPenStyle(PenStyle style) {
  pen_ = style;
  painter_.SetPenStyle(style);
}

void RasterCanvas::MoveTo(int32_t x, int32_t y) {
  position_ = {x, y};
  painter_.MoveTo(x, y);
}

void RasterCanvas::LineTo(int32_t x, int32_t y) {
  const CanvasPoint from = position_;
  position_ = {x, y};
  if (fast_ && pen_ == PenStyle::kSolid) {
    SolidLine(from, position_);
  } else {
    // The fast path does not move the painter's position, so the start is set again before the
    // painter draws.
    painter_.MoveTo(from.x, from.y);
    painter_.LineTo(x, y);
  }
}

void RasterCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
  painter_.TextOut(x, y, text);
}

bool RasterCanvas::AllBeyondOneEdge(std::span<const CanvasPoint> points) const {
  auto all = [&](auto beyond) { return std::all_of(points.begin(), points.end(), beyond); };
  return all([](CanvasPoint p) { return p.x < 0; }) || all([](CanvasPoint p) { return p.y < 0; }) ||
         all([this](CanvasPoint p) { return p.x >= width_; }) ||
         all([this](CanvasPoint p) { return p.y >= height_; });
}

bool RasterCanvas::BeginUnderpaint() {
  if (!fast_) return false;
  // Reset empties the mask, so pixels painted before this call can be painted over again.
  painted_.Reset(width_, height_);
  underpainting_ = true;
  return true;
}

void RasterCanvas::EndUnderpaint() {
  underpainting_ = false;
}

void RasterCanvas::Underpaint(std::span<const CanvasPoint> points) {
  // The outline claims its pixels in the mask first, so the fill that follows cannot cover them.
  UnderpaintWriter pen{{pixels_, stride_, kPenPixel}, painted_};
  if (AllInside(points)) {
    raster::OutlinePixels(points, pen);
  } else {
    // As PainterCanvas outlines a figure that reaches outside: Qt's line along every edge,
    // then every corner inside the image.
    for (size_t i = 0; i < points.size(); ++i) {
      const CanvasPoint a = points[i];
      const CanvasPoint b = points[i + 1 == points.size() ? 0 : i + 1];
      if (a != b) raster::ClippedLinePixels(a, b, width_, height_, pen);
    }
    for (const CanvasPoint& p : points) {
      if (Inside(p)) pen.Pixel(p.x, p.y);
    }
  }
  UnderpaintWriter brush{{pixels_, stride_, brushPixel_}, painted_};
  // Clipped to the image, so every span stays within the mask's rows and columns.
  raster::ClippedFillSpans(points, raster::SpanClip{0, 0, width_, height_}, brush);
}

void RasterCanvas::Polygon(std::span<const CanvasPoint> points) {
  // A figure wholly beyond one edge of the image has no pixel in it.
  if (fast_ && AllBeyondOneEdge(points)) return;
  // Taken even when corners lie outside the image; the mask decides which figure shows.
  if (underpainting_ && pen_ == PenStyle::kSolid && points.size() <= raster::kMaxCorners) {
    Underpaint(points);
    return;
  }
  if (!fast_ || pen_ != PenStyle::kSolid || points.size() > raster::kMaxCorners ||
      !AllInside(points)) {
    painter_.Polygon(points);
    return;
  }
  // Fill before outline, so the edge pixels end in the pen colour.
  PixelWriter brush{pixels_, stride_, brushPixel_};
  raster::FillSpans(points, brush);
  PixelWriter pen{pixels_, stride_, kPenPixel};
  raster::OutlinePixels(points, pen);
}

void RasterCanvas::Polyline(std::span<const CanvasPoint> points) {
  if (!fast_ || pen_ != PenStyle::kSolid) {
    painter_.Polyline(points);
    return;
  }
  // Each segment leaves out its end, so a shared corner is written once and the last point is not
  // drawn; fewer than two points draw nothing.
  for (size_t i = 1; i < points.size(); ++i) SolidLine(points[i - 1], points[i]);
}

void RasterCanvas::SolidLine(CanvasPoint from, CanvasPoint to) {
  if (from == to) return;
  PixelWriter pen{pixels_, stride_, kPenPixel};
  if (Inside(from) && Inside(to)) {
    // Both ends inside: the start is drawn and the end left out, as LineTo promises.
    raster::LinePixels(from, to, true, false, pen);
    return;
  }
  const CanvasPoint ends[] = {from, to};
  if (AllBeyondOneEdge(ends)) return;
  // As PainterCanvas draws it: Qt's line as it is when it leaves out the end point, otherwise
  // without the end point and with the start point.
  if (raster::IsFarEnd(from, to)) {
    // to is the end Qt's clipped line already leaves out, so its pixels are used as they are.
    raster::ClippedLinePixels(from, to, width_, height_, pen);
    return;
  }
  // Otherwise to is where the stepping starts: its pixel is filtered out, and from, which the
  // stepping never reaches, is added when inside.
  struct WithoutEnd {
    PixelWriter& pen;
    CanvasPoint end;
    void Pixel(int32_t x, int32_t y) {
      if (x != end.x || y != end.y) pen.Pixel(x, y);
    }
  } withoutEnd{pen, to};
  raster::ClippedLinePixels(from, to, width_, height_, withoutEnd);
  if (Inside(from)) pen.Pixel(from.x, from.y);
}

}  // namespace pelmora
