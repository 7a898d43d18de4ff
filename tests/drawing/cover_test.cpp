// Leaving out covered faces and edges drawn twice: the redraw on a raster gives the picture of
// drawing every face.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "drawing/cover_mask.h"
#include "drawing/scene.h"
#include "raster/raster_canvas.h"
#include "tests/drawing/forwarding_canvas.h"
#include "tests/drawing/test_runs.h"

namespace pelmora {
namespace {


TEST(CoverMaskTest, HullInteriorKeepsAMarginAndCoversNothingElse) {
  CoverMask mask(40, 30);
  EXPECT_FALSE(mask.Covers(10, 10, 10, 10));
  // A box that starts at x = 40 lies wholly past the right edge of a 40-wide mask, and such a box
  // counts as covered even on an empty mask.
  EXPECT_TRUE(mask.Covers(40, 0, 50, 5)) << "outside the raster";
  const CanvasPoint square[] = {{5, 5}, {25, 5}, {25, 20}, {5, 20}};
  mask.AddHullInterior(square);
  // The square fills pixels 5..24 x 5..19; those one pixel in from that are sure.
  EXPECT_TRUE(mask.Covers(6, 6, 23, 18));
  // A flat hull (a 1D box) and a triangle far outside add nothing.
  const CanvasPoint flat[] = {{0, 25}, {39, 25}, {20, 25}};
  mask.AddHullInterior(flat);
  const CanvasPoint away[] = {{-100, -100}, {-50, -100}, {-50, -50}};
  mask.AddHullInterior(away);
  // The band of rows 24 to 26 holds the flat hull's row 25 and the square's last row 19 is not in
  // it, so nothing covers the band.
  EXPECT_FALSE(mask.Covers(0, 24, 39, 26));
  // The far triangle adds no coverage near the origin.
  EXPECT_FALSE(mask.Covers(0, 0, 1, 1));
}

// A rectangle one pixel wider than the sure interior of the square above on one side.
struct MarginCase {
  // Names the widened side and becomes the test's name.
  const char* what;
  int32_t left, top, right, bottom;
};

// Lets gtest print a failing case as its four coordinates instead of raw bytes.
void PrintTo(const MarginCase& c, std::ostream* out) {
  *out << c.left << "," << c.top << "," << c.right << "," << c.bottom;
}

class CoverMaskMarginTest : public ::testing::TestWithParam<MarginCase> {};

// The sure interior is 6..23 x 6..18; each case moves one side onto the square's own edge pixel (x
// 5 or 24, y 5 or 19), and that edge must not count as covered.
TEST_P(CoverMaskMarginTest, TheSquaresEdgePixelsAreNotSure) {
  const MarginCase& c = GetParam();
  CoverMask mask(40, 30);
  const CanvasPoint square[] = {{5, 5}, {25, 5}, {25, 20}, {5, 20}};
  mask.AddHullInterior(square);
  EXPECT_FALSE(mask.Covers(c.left, c.top, c.right, c.bottom))
      << c.left << "," << c.top << "," << c.right << "," << c.bottom;
}

INSTANTIATE_TEST_SUITE_P(Sides, CoverMaskMarginTest,
                         ::testing::Values(MarginCase{"Left", 5, 6, 23, 18},
                                           MarginCase{"Top", 6, 5, 23, 18},
                                           MarginCase{"Right", 6, 6, 24, 18},
                                           MarginCase{"Bottom", 6, 6, 23, 19}),
                         [](const ::testing::TestParamInfo<MarginCase>& info) {
                           return std::string(info.param.what);
                         });

// run edits the generator settings before the run and draw edits the drawing settings; either may
// be null, leaving the defaults. The last three fields default to seed 1 on a 603 x 586 picture.
struct CoverCase {
  std::string name;
  std::function<void(Settings&)> run;
  std::function<void(DrawSettings&)> draw;
  int32_t seed = 1;
  int width = 603;
  int height = 586;
};

class LeaveOutCoveredTest : public ::testing::TestWithParam<CoverCase> {};

// The generator runs once and its state is drawn twice. The first draw goes through a canvas that
// reports no raster size, so every face is drawn. The second goes on a raster canvas, where
// covered faces may be left out. Both the pixels and the returned colour must agree.
TEST_P(LeaveOutCoveredTest, SamePictureAsDrawingEveryFace) {
  const CoverCase& c = GetParam();
  WindowRequest request;
  // Set before run so that a case can still lower the count, as LargeVariableGaussBoxes does with
  // 3000.
  request.settings.boxes = 100000;
  if (c.run) c.run(request.settings);
  auto state = std::make_unique<GeneratorState>();
  CompleteRun(request, *state, c.seed);
  DrawSettings settings;
  if (c.draw) c.draw(settings);
  QImage every(c.width, c.height, QImage::Format_RGB32);
  QImage leftOut(c.width, c.height, QImage::Format_RGB32);
  Colour everyColour = 0;
  Colour leftOutColour = 0;
  {
    ForwardingCanvas canvas(every, PaintBoxFont(), ForwardingCanvas::Shows::kNothing);
    // Each draw takes its own copy of the run's random source. Random colours then follow the same
    // sequence in both pictures, where a shared source would shift the second picture's colours.
    RandomSource random = state->randomSource;
    everyColour = DrawScene(canvas, c.width, c.height, settings, state->boxTable,
                            state->sceneSettings, random);
  }
  {
    RasterCanvas canvas(leftOut, PaintBoxFont());
    // The raster canvas must report the image size; that size is what lets the redraw leave faces
    // out, so this draw is the one taking the shortcut.
    ASSERT_EQ(canvas.RasterSize(), (CanvasPoint{c.width, c.height}));
    RandomSource random = state->randomSource;
    leftOutColour = DrawScene(canvas, c.width, c.height, settings, state->boxTable,
                              state->sceneSettings, random);
  }
  // The colour DrawScene returns must also match, so leaving faces out may not change how the
  // colours advance.
  EXPECT_EQ(leftOutColour, everyColour);
  int differences = 0;
  for (int y = 0; y < c.height; ++y) {
    // The comparison yields a bool that adds 0 or 1 per pixel; the count gives the failure a size
    // rather than only a verdict.
    for (int x = 0; x < c.width; ++x) differences += every.pixel(x, y) != leftOut.pixel(x, y);
  }
  EXPECT_EQ(differences, 0) << c.name;
}

// Turns on the 3D view with the given spDelta. The cases use 50, 7, -40 and 2000000000, so
// negative and very large deltas are held to the same picture.
void Perspective(DrawSettings& s, int32_t delta) {
  s.cbShow3D = true;
  s.spDelta = delta;
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, LeaveOutCoveredTest,
    ::testing::Values(
        CoverCase{"Oblique", nullptr, nullptr},
        CoverCase{"ObliqueRandomColoursThirdOfTheBoxes", nullptr,
                  [](DrawSettings& s) {
                    s.rgBoxColour = 1;
                    s.spPercent = 33;
                  }},
        CoverCase{"Perspective50Seed5", nullptr, [](DrawSettings& s) { Perspective(s, 50); }, 5},
        CoverCase{"PerspectiveRandomColours", nullptr,
                  [](DrawSettings& s) {
                    Perspective(s, 7);
                    s.rgBoxColour = 1;
                  }},
        CoverCase{"PerspectiveNegativeDelta", nullptr,
                  [](DrawSettings& s) { Perspective(s, -40); }},
        CoverCase{"PerspectiveHugeDelta", nullptr,
                  [](DrawSettings& s) { Perspective(s, 2000000000); }},
        CoverCase{"TwoDimensional", [](Settings& s) { s.dimension = 2; }, nullptr},
        CoverCase{"OneDimensional", [](Settings& s) { s.dimension = 1; },
                  [](DrawSettings& s) { s.rgBoxColour = 1; }},
        CoverCase{"LargeVariableGaussBoxes",
                  [](Settings& s) {
                    s.variable = true;
                    s.distribution = Distribution::kGauss;
                    s.boxes = 3000;
                    s.high[0] = 300;
                    s.high[1] = 200;
                    s.high[2] = 45;
                  },
                  [](DrawSettings& s) { s.rgBoxColour = 1; }, 9, 1000, 700},
        CoverCase{"SkewedSmallPaintBox",
                  [](Settings& s) { s.distribution = Distribution::kSkewed; }, nullptr, 3, 57, 31},
        // Outlined boxes draw each edge once.
        CoverCase{"OutlinedOblique", nullptr, [](DrawSettings& s) { s.cbColouredBoxes = false; }},
        CoverCase{"OutlinedPerspective50Seed5", nullptr,
                  [](DrawSettings& s) {
                    Perspective(s, 50);
                    s.cbColouredBoxes = false;
                  },
                  5},
        CoverCase{"OutlinedPerspectiveNegativeDeltaRandomColours", nullptr,
                  [](DrawSettings& s) {
                    Perspective(s, -40);
                    s.cbColouredBoxes = false;
                    s.rgBoxColour = 1;
                  }},
        CoverCase{"OutlinedOneDimensional", [](Settings& s) { s.dimension = 1; },
                  [](DrawSettings& s) { s.cbColouredBoxes = false; }},
        CoverCase{"OutlinedTwoDimensionalFewBoxesSmallPaintBox",
                  [](Settings& s) {
                    s.dimension = 2;
                    s.boxes = 40;
                  },
                  [](DrawSettings& s) { s.cbColouredBoxes = false; }, 2, 57, 31},
        CoverCase{"OutlinedVariableBoxesSolidGrid",
                  [](Settings& s) {
                    s.variable = true;
                    s.boxes = 300;
                    s.high[0] = 300;
                    s.high[1] = 200;
                    s.high[2] = 45;
                  },
                  [](DrawSettings& s) {
                    s.cbColouredBoxes = false;
                    s.rgGridStyle = 5;
                  },
                  4, 160, 120}),
    [](const ::testing::TestParamInfo<CoverCase>& info) { return info.param.name; });

// More filled boxes than a redraw holds back at once: they are drawn in turns, and the picture is
// still that of every face, random colours included.
TEST(SceneRedrawTest, LongStreamsAreDrawnInTurnsWithThePictureOfEveryFace) {
  BoxRecipe recipe;
  // Two full tables plus 12345 boxes make the stream pass the table's capacity twice and end in a
  // partly filled turn.
  recipe.boxCount = 2 * BoxTable::kCapacity + 12345;
  recipe.world[2] = 700;
  recipe.high[0] = recipe.high[1] = recipe.high[2] = 60;
  recipe.variableSize = true;
  SceneSettings scene;
  scene.boxCount = recipe.boxCount;
  scene.worldX = scene.worldY = scene.worldZ = 700;
  DrawSettings settings;
  settings.rgBoxColour = 1;
  settings.spPercent = 90;
  constexpr int kWidth = 300;
  constexpr int kHeight = 200;
  // Each call makes fresh sources, colours from seed 77 and boxes from seed 5, so both canvases
  // see identical streams. It returns the last colour and the colour source as it stands
  // afterwards.
  const auto draw = [&](Canvas& canvas) {
    RandomSource colours(77);
    SceneRedraw redraw(canvas, kWidth, kHeight, settings, scene, colours);
    RedrawFeed consumer(redraw, recipe.dimension);
    RandomSource boxes(5);
    // StreamBoxes must report that every box of the recipe was delivered to the redraw.
    EXPECT_EQ(StreamBoxes(recipe, boxes, consumer).boxes, recipe.boxCount);
    // Finish ends the redraw and gives the last colour, which is compared between the two draws.
    const Colour last = redraw.Finish();
    return std::pair{last, colours};
  };
  QImage every(kWidth, kHeight, QImage::Format_RGB32);
  QImage inTurns(kWidth, kHeight, QImage::Format_RGB32);
  std::pair<Colour, RandomSource> everyEnd;
  std::pair<Colour, RandomSource> inTurnsEnd;
  {
    ForwardingCanvas canvas(every, PaintBoxFont(), ForwardingCanvas::Shows::kNothing);
    everyEnd = draw(canvas);
  }
  {
    RasterCanvas canvas(inTurns, PaintBoxFont());
    inTurnsEnd = draw(canvas);
  }
  EXPECT_EQ(inTurnsEnd.first, everyEnd.first);
  // Equal low states show that both draws took the same number of random colours, and not only
  // that they ended on the same one.
  EXPECT_EQ(inTurnsEnd.second.StateLow, everyEnd.second.StateLow);
  // QImage equality compares size, format and every pixel.
  EXPECT_TRUE(inTurns == every);
}

}  // namespace
}  // namespace pelmora
