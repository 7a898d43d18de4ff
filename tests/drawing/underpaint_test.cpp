// Underpainting: RasterCanvas drawing the figures last first over what is painted already gives
// the picture of drawing them first to last.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "drawing/scene.h"
#include "raster/painter_canvas.h"
#include "raster/raster_canvas.h"
#include "raster/written_mask.h"
#include "tests/drawing/forwarding_canvas.h"
#include "tests/drawing/test_runs.h"

namespace pelmora {
namespace {

QImage WhiteImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// The pixel where two pictures first differ, "none" when they agree.
std::string FirstDifference(const QImage& a, const QImage& b) {
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) {
        return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  return "none";
}


struct OverlapCase {
  std::string name;
  int32_t dimension;
  std::array<int32_t, 3> high;
  bool variable;
  bool filled;
  bool randomColours;
  int32_t boxes;
  // The paint box the scene is scaled to, against the image's 211 x 173: larger puts the
  // boxes partly off the raster.
  int32_t paintWidth;
  int32_t paintHeight;
  bool perspective = false;

  friend void PrintTo(const OverlapCase& c, std::ostream* out) { *out << c.name; }
};

class UnderpaintSceneTest : public ::testing::TestWithParam<OverlapCase> {};

// Many large boxes over each other: every pixel as the first-to-last redraw paints it.
TEST_P(UnderpaintSceneTest, SamePixelsAsFirstToLast) {
  const OverlapCase& c = GetParam();
  constexpr int kWidth = 211;
  constexpr int kHeight = 173;
  WindowRequest request;
  request.settings.dimension = c.dimension;
  request.settings.high = c.high;
  request.settings.variable = c.variable;
  request.settings.boxes = c.boxes;
  auto state = std::make_unique<GeneratorState>();
  CompleteRun(request, *state, 7);
  DrawSettings settings;
  settings.cbColouredBoxes = c.filled;
  settings.rgBoxColour = c.randomColours ? 1 : 0;
  settings.cbShow3D = c.perspective;
  settings.spDelta = 40;
  auto draw = [&](Canvas& canvas) {
    RandomSource random = state->randomSource;
    return DrawScene(canvas, c.paintWidth, c.paintHeight, settings, state->boxTable,
                     state->sceneSettings, random);
  };
  QImage reference = WhiteImage(kWidth, kHeight);
  QImage underpainted = WhiteImage(kWidth, kHeight);
  Colour referenceColour = 0;
  Colour underpaintedColour = 0;
  {
    // A canvas that cannot underpaint: the redraw as it is drawn first to last.
    ForwardingCanvas canvas(reference, PaintBoxFont(), ForwardingCanvas::Shows::kRasterSize);
    referenceColour = draw(canvas);
  }
  {
    RasterCanvas canvas(underpainted, PaintBoxFont());
    underpaintedColour = draw(canvas);
  }
  EXPECT_EQ(FirstDifference(reference, underpainted), "none");
  EXPECT_EQ(referenceColour, underpaintedColour);
  // The scene is not white or one colour only: the boxes were drawn.
  EXPECT_NE(reference.pixel(kWidth / 3, kHeight / 3), qRgb(255, 255, 255));
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, UnderpaintSceneTest,
    ::testing::Values(
        OverlapCase{"NearlyWholeWorld3D", 3, {699, 699, 49}, false, true, true, 400, 211, 173},
        OverlapCase{"NearlyWholeWorld3DOffTheRaster", 3, {699, 699, 49}, false, true, true, 400,
                    700, 500},
        OverlapCase{"Variable3DOffTheRaster", 3, {600, 500, 49}, true, true, true, 1500, 340, 260},
        OverlapCase{"Variable3DConstantColour", 3, {400, 400, 40}, true, true, false, 1500, 211,
                    173},
        OverlapCase{"Variable3DOutlined", 3, {600, 600, 49}, true, false, true, 600, 300, 200},
        OverlapCase{"Variable3DPerspective", 3, {600, 600, 49}, true, true, true, 800, 211, 173,
                    true},
        OverlapCase{"Variable2D", 2, {600, 600, 0}, true, true, true, 1500, 211, 173},
        OverlapCase{"Variable2DOffTheRaster", 2, {600, 600, 0}, true, true, true, 1500, 400, 90},
        OverlapCase{"Wide1D", 1, {600, 0, 0}, true, true, true, 1500, 300, 173},
        OverlapCase{"Wide1DOutlined", 1, {600, 0, 0}, true, false, true, 1500, 211, 173}),
    [](const ::testing::TestParamInfo<OverlapCase>& info) { return info.param.name; });

// Random quadrilaterals, many reaching outside the image, in random colours: painted last first
// under underpainting they give plain QPainter's picture of them first to last (its fill and
// Qt's lines for figures that reach outside).
TEST(UnderpaintTest, RandomFiguresReachingOutsideGiveThePaintersPixels) {
  std::mt19937 random(20261213);
  const int sizes[][2] = {{1, 1}, {7, 5}, {64, 48}, {130, 65}};
  for (int round = 0; round < 300; ++round) {
    const auto& size = sizes[round % 4];
    const int width = size[0];
    const int height = size[1];
    auto coordinate = [&](int extent) {
      return static_cast<int32_t>(random() % (4 * extent + 41)) - 2 * extent - 20;
    };
    struct Figure {
      std::array<CanvasPoint, 4> corners;
      Colour colour;
    };
    std::vector<Figure> figures(1 + random() % 40);
    for (Figure& f : figures) {
      for (CanvasPoint& p : f.corners) p = {coordinate(width), coordinate(height)};
      // Some axis-aligned rectangles, which take a path of their own.
      if (random() % 4 == 0) {
        f.corners[1] = {f.corners[2].x, f.corners[0].y};
        f.corners[3] = {f.corners[0].x, f.corners[2].y};
      }
      f.colour = random() & 0xFFFFFF;
    }
    QImage reference = WhiteImage(width, height);
    QImage underpainted = WhiteImage(width, height);
    {
      PainterCanvas canvas(reference, PaintBoxFont());
      for (const Figure& f : figures) {
        canvas.SetBrushColour(f.colour);
        canvas.Polygon(f.corners);
      }
    }
    {
      RasterCanvas canvas(underpainted, PaintBoxFont());
      ASSERT_TRUE(canvas.BeginUnderpaint());
      for (auto f = figures.rbegin(); f != figures.rend(); ++f) {
        canvas.SetBrushColour(f->colour);
        canvas.Polygon(f->corners);
      }
      canvas.EndUnderpaint();
    }
    ASSERT_EQ(FirstDifference(reference, underpainted), "none")
        << "round " << round << ", " << width << " x " << height;
  }
}

TEST(UnderpaintTest, ImagesDrawnThroughQPainterCannotUnderpaint) {
  QImage image(20, 20, QImage::Format_ARGB32);
  RasterCanvas canvas(image, PaintBoxFont());
  EXPECT_FALSE(canvas.BeginUnderpaint());
}

// WrittenMask against a plain set of pixels, on widths around its word and summary sizes.
TEST(WrittenMaskTest, NextOpenAndNextPaintedFollowThePaintedRuns) {
  std::mt19937 random(5);
  for (const int32_t width : {1, 63, 64, 65, 200, 4096, 4159, 8300}) {
    constexpr int32_t kRows = 3;
    WrittenMask mask;
    mask.Reset(width, kRows);
    std::vector<std::vector<bool>> model(kRows, std::vector<bool>(width));
    for (int step = 0; step < 60; ++step) {
      const int32_t y = static_cast<int32_t>(random() % kRows);
      int32_t left = static_cast<int32_t>(random() % width);
      // Mostly short runs, some long: long ones fill whole words and summaries.
      const int32_t length = 1 + static_cast<int32_t>(random() % (step % 3 == 0 ? width : 70));
      const int32_t right = std::min(width, left + length);
      mask.Paint(y, left, right);
      for (int32_t x = left; x < right; ++x) model[y][x] = true;
      for (int probe = 0; probe < 20; ++probe) {
        const int32_t py = static_cast<int32_t>(random() % kRows);
        const int32_t from = static_cast<int32_t>(random() % (width + 1));
        int32_t open = from;
        while (open < width && model[py][open]) ++open;
        int32_t painted = from;
        while (painted < width && !model[py][painted]) ++painted;
        ASSERT_EQ(mask.NextOpen(py, from), open) << width << " row " << py << " from " << from;
        ASSERT_EQ(mask.NextPainted(py, from), painted)
            << width << " row " << py << " from " << from;
        if (from < width) ASSERT_EQ(mask.Painted(from, py), model[py][from]);
      }
    }
  }
}

}  // namespace
}  // namespace pelmora
