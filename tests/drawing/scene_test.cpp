/*
 * Tests DrawScene, which clears the paint box, rules a labelled grid and then draws six faces for
 * each box it picks from the box table. The DrawSceneTest fixture fills the table with boxes laid
 * out so that a drawn box's number can be read back from its second face. The tests check which
 * boxes a percentage picks, the order of canvas calls, and how random colours and 1D rows take
 * draws from the random source. They also cover the edge cases of world size and box count. The
 * last test completes a generation run and redraws it twice.
 */
#include "drawing/scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/drawing/recording_canvas.h"
#include "tests/drawing/test_runs.h"

namespace pelmora {
namespace {

using Op = CanvasCall::Op;

// Keeps only the first point of every polygon and polyline: enough to tell which boxes were
// drawn, for counts where a full recording would be large.
class FirstPointCanvas final : public Canvas {
 public:
  void SetBrushColour(Colour) override {}
  void FillRect(int32_t, int32_t, int32_t, int32_t) override {}
  void SetPenStyle(PenStyle) override {}
  void MoveTo(int32_t, int32_t) override {}
  void LineTo(int32_t, int32_t) override {}
  void TextOut(int32_t, int32_t, std::string_view) override {}
  // Only the first point is kept; with six faces per box, DrawnBoxes reads the box number from
  // every sixth entry.
  void Polygon(std::span<const CanvasPoint> points) override { firsts.push_back(points[0]); }
  void Polyline(std::span<const CanvasPoint> points) override { firsts.push_back(points[0]); }

  std::vector<CanvasPoint> firsts;
};

// Boxes where one world unit is one pixel: box i is the 2D box from (i, 1) to (i + 1, 2), so
// the left face (the second drawn) of a drawn box starts at x = i.
class DrawSceneTest : public ::testing::Test {
 protected:
  void MakeBoxes(int32_t count, int32_t dimension = 2) {
    // The loop stops at the table's capacity, but boxCount below keeps the count asked for, so a
    // count beyond the table can still reach DrawScene; table indices start at 1, matching box
    // numbers.
    for (int32_t i = 1; i <= count && i <= BoxTable::kCapacity; ++i) {
      // A 1D box has y = 0 at both corners and a 2D box spans y 1 to 2; only a 3D box gets a z
      // range, 3 to 5, so 1D and 2D boxes lie at z = 0.
      SetBoxCorners((*table_)[i], i, dimension == 1 ? 0 : 1, dimension == 3 ? 3 : 0, i + 1,
                    dimension == 1 ? 0 : 2, dimension == 3 ? 5 : 0, dimension);
    }
    scene_.boxCount = count;
    // The world is ten units wider than the last box and the paint box is 30 pixels larger each
    // way: 3 boxes give worldX 13, worldY 100 and a 43 x 130 paint box.
    scene_.worldX = std::min(count, BoxTable::kCapacity) + 10;
    scene_.worldY = 100;
    width_ = scene_.worldX + 30;
    height_ = scene_.worldY + 30;
  }

  Colour Draw(Canvas& canvas) {
    return DrawScene(canvas, width_, height_, settings_, *table_, scene_, random_);
  }

  // The numbers of the boxes drawn on canvas, in drawing order.
  static std::vector<int32_t> DrawnBoxes(const std::vector<CanvasPoint>& firsts) {
    // Every drawn box gives exactly six faces, so a remainder means a box was cut short.
    EXPECT_EQ(firsts.size() % 6, 0u);
    std::vector<int32_t> boxes;
    // Starting at index 1 and stepping by six takes each box's second face, whose first x is the
    // box number.
    for (size_t i = 1; i < firsts.size(); i += 6) boxes.push_back(firsts[i].x);
    return boxes;
  }
  std::vector<int32_t> DrawnBoxes() {
    FirstPointCanvas canvas;
    Draw(canvas);
    return DrawnBoxes(canvas.firsts);
  }

  std::unique_ptr<BoxTable> table_ = std::make_unique<BoxTable>();
  SceneSettings scene_;
  DrawSettings settings_;
  RandomSource random_;
  int32_t width_ = 603;
  int32_t height_ = 586;
};

// A case either lists the drawn boxes one by one (prefixEnd equal to boxCount) or checks a
// repeating pattern on the first prefixEnd boxes and only the total for the rest.
struct PercentCase {
  const char* what;
  int32_t percent;
  int32_t boxCount;
  int32_t prefixEnd;                   // the boxes up to this number are checked one by one
  std::function<bool(int32_t)> drawn;  // of a box number up to prefixEnd
  size_t total;                        // of all boxCount boxes
};

void PrintTo(const PercentCase& c, std::ostream* os) {
  *os << c.percent << " percent of " << c.boxCount << " boxes";
}

class PercentTest : public DrawSceneTest, public ::testing::WithParamInterface<PercentCase> {};

TEST_P(PercentTest, PicksTheseBoxes) {
  const PercentCase& c = GetParam();
  MakeBoxes(c.boxCount);
  settings_.spPercent = c.percent;
  const std::vector<int32_t> boxes = DrawnBoxes();
  std::vector<int32_t> prefix;
  for (const int32_t box : boxes) {
    // Boxes past prefixEnd are left out here and only counted through total.
    if (box <= c.prefixEnd) prefix.push_back(box);
  }
  std::vector<int32_t> expected;
  for (int32_t i = 1; i <= c.prefixEnd; ++i) {
    if (c.drawn(i)) expected.push_back(i);
  }
  EXPECT_EQ(prefix, expected);
  EXPECT_EQ(boxes.size(), c.total);
  // In table order, each at most once.
  for (size_t i = 1; i < boxes.size(); ++i) ASSERT_LT(boxes[i - 1], boxes[i]);
}

bool IsOneOf(int32_t i, std::initializer_list<int32_t> numbers) {
  for (const int32_t n : numbers) {
    if (i == n) return true;
  }
  return false;
}

// The cases pin the picking rule from outside: 100 or more draws every box, 0 or below draws none,
// and in between the drawn boxes fall in a regular pattern, e.g. 50 draws the even boxes, 25 every
// fourth, and 1 percent of 200 boxes only box 101.
INSTANTIATE_TEST_SUITE_P(
    Table, PercentTest,
    ::testing::Values(
        PercentCase{"All", 100, 1000, 1000, [](int32_t) { return true; }, 1000},
        PercentCase{"AboveAll", 150, 1000, 1000, [](int32_t) { return true; }, 1000},
        PercentCase{"LargestPercent", 2147483647, 1000, 1000, [](int32_t) { return true; }, 1000},
        PercentCase{"NinetyNine", 99, 1000, 1000, [](int32_t i) { return i % 100 != 1; }, 990},
        PercentCase{"Ninety", 90, 1000, 100, [](int32_t i) { return i != 1 && i % 10 != 0; },
                    899},
        PercentCase{"SeventyFive", 75, 1000, 100, [](int32_t i) { return i % 4 != 1; }, 750},
        PercentCase{"Half", 50, 1000, 1000, [](int32_t i) { return i % 2 == 0; }, 500},
        PercentCase{"ThirtyThree", 33, 1000, 30, [](int32_t i) { return i > 1 && i % 3 == 1; },
                    330},
        PercentCase{"Quarter", 25, 1000, 1000, [](int32_t i) { return i % 4 == 0; }, 250},
        PercentCase{"Tenth", 10, 1000, 100, [](int32_t i) { return i % 10 == 0; }, 100},
        PercentCase{"Three", 3, 1000, 201,
                    [](int32_t i) {
                      return IsOneOf(i, {34, 67, 101, 134, 167, 201});
                    },
                    29},
        PercentCase{"OneOf200", 1, 200, 200, [](int32_t i) { return i == 101; }, 1},
        PercentCase{"OneOf100000", 1, 100000, 1000,
                    [](int32_t i) { return i % 100 == 1 && i > 1; }, 999},
        PercentCase{"None", 0, 1000, 1000, [](int32_t) { return false; }, 0},
        PercentCase{"Negative", -20, 1000, 1000, [](int32_t) { return false; }, 0}),
    [](const ::testing::TestParamInfo<PercentCase>& info) { return std::string(info.param.what); });

// The parameter is the grid style chooser's index.
class DrawSceneGridStyleTest : public DrawSceneTest,
                               public ::testing::WithParamInterface<int32_t> {};

TEST_P(DrawSceneGridStyleTest, ClearsThenRulesTheGridThenDrawsWithASolidPen) {
  const int32_t style = GetParam();
  MakeBoxes(3);
  settings_.rgGridStyle = style;
  RecordingCanvas canvas;
  Draw(canvas);
  ASSERT_GE(canvas.calls.size(), 2u);
  // Every redraw opens with a white brush and a fill reaching one pixel past each edge, (-1, -1)
  // to (width + 1, height + 1).
  EXPECT_EQ(canvas.calls[0], CanvasCall::Brush(kWhite));
  EXPECT_EQ(canvas.calls[1], CanvasCall::Rect(-1, -1, width_ + 1, height_ + 1));
  // The grid's labels, then the boxes; the last pen style set before the first box is solid.
  size_t firstBox = 0;
  // The first polygon marks where the boxes begin; every grid call must come before it.
  while (firstBox < canvas.calls.size() && canvas.calls[firstBox].op != Op::kPolygon) {
    ++firstBox;
  }
  ASSERT_LT(firstBox, canvas.calls.size());
  std::optional<PenStyle> lastPen;
  size_t texts = 0;
  for (size_t i = 0; i < firstBox; ++i) {
    if (canvas.calls[i].op == Op::kPenStyle) lastPen = canvas.calls[i].style;
    if (canvas.calls[i].op == Op::kTextOut) ++texts;
  }
  // Whatever dash style the grid used, including the unknown index 7, the pen is solid again
  // before the first box.
  EXPECT_EQ(lastPen, PenStyle::kSolid) << "style " << style;
  EXPECT_EQ(texts, 20u);
  // Three boxes, six faces each.
  EXPECT_EQ(canvas.Of(Op::kPolygon).size(), 18u);
  // No pen change or label may come between faces.
  for (size_t i = firstBox; i < canvas.calls.size(); ++i) {
    EXPECT_NE(canvas.calls[i].op, Op::kPenStyle);
    EXPECT_NE(canvas.calls[i].op, Op::kTextOut);
  }
}

std::string GridStyleName(const ::testing::TestParamInfo<int32_t>& info) {
  switch (info.param) {
    case 0: return "Dash";
    case 1: return "Dot";
    case 2: return "DashDot";
  }
  // Indices the chooser doesn't name get a generic name, such as Style7.
  return "Style" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(Styles, DrawSceneGridStyleTest, ::testing::Values(0, 1, 2, 7),
                         GridStyleName);

TEST_F(DrawSceneTest, WithoutTheGridOnlyTheClearAndTheBoxes) {
  MakeBoxes(3);
  settings_.cbShowGrid = false;
  RecordingCanvas canvas;
  Draw(canvas);
  // The clear's brush and rectangle, then per box one brush colour and six polygons: 2 + 3 x 7 =
  // 23 calls.
  ASSERT_EQ(canvas.calls.size(), 2u + 3u * 7u);
  EXPECT_EQ(canvas.calls[1], CanvasCall::Rect(-1, -1, width_ + 1, height_ + 1));
  for (size_t i = 2; i < canvas.calls.size(); ++i) {
    EXPECT_TRUE(canvas.calls[i].op == Op::kBrushColour || canvas.calls[i].op == Op::kPolygon);
  }
}

struct NothingDrawn {
  const char* what;
  int32_t percent;
  int32_t boxCount;  // after 50 boxes were made
};

void PrintTo(const NothingDrawn& c, std::ostream* os) {
  *os << c.percent << " percent of " << c.boxCount << " boxes";
}

class DrawSceneNothingTest : public DrawSceneTest,
                             public ::testing::WithParamInterface<NothingDrawn> {};

TEST_P(DrawSceneNothingTest, NothingPickedOrNoBoxesStillClearsAndRulesTheGrid) {
  MakeBoxes(50);
  RecordingCanvas reference;
  // The expected grid is what DrawGridLines records for the same world and paint box with 10 and 1
  // as its first arguments, which holds the default settings to exactly that grid.
  DrawGridLines(reference, 10, 1, scene_.worldX, scene_.worldY, width_, height_);

  settings_.spPercent = GetParam().percent;
  // boxCount is lowered after the 50 boxes are made, so the table still holds boxes that must not
  // be drawn.
  scene_.boxCount = GetParam().boxCount;
  RecordingCanvas canvas;
  Draw(canvas);
  std::vector<CanvasCall> expected = {CanvasCall::Brush(kWhite),
                                      CanvasCall::Rect(-1, -1, width_ + 1, height_ + 1)};
  expected.insert(expected.end(), reference.calls.begin(), reference.calls.end());
  // Nothing may follow the grid: no brush change and no face.
  EXPECT_EQ(canvas.calls, expected);
}

INSTANTIATE_TEST_SUITE_P(Scenes, DrawSceneNothingTest,
                         ::testing::Values(NothingDrawn{"NonePicked", 0, 50},
                                           NothingDrawn{"NoBoxes", 100, 0}),
                         [](const ::testing::TestParamInfo<NothingDrawn>& info) {
                           return std::string(info.param.what);
                         });

TEST_F(DrawSceneTest, RandomColoursAreDrawnForPickedBoxesOnly) {
  MakeBoxes(200);
  settings_.spPercent = 50;
  settings_.rgBoxColour = 1;
  settings_.cbShowGrid = false;
  RandomSource twin = random_;
  RecordingCanvas canvas;
  const Colour last = Draw(canvas);

  const std::vector<CanvasCall> brushes = canvas.Of(Op::kBrushColour);
  ASSERT_EQ(brushes.size(), 1u + 100u);  // the clear, then one per drawn box
  for (size_t box = 0; box < 100; ++box) {
    // Each drawn box takes one draw, kept to its low 24 bits; at 50 percent only the even boxes
    // are drawn, hence box number 2 x (box + 1) in the message.
    EXPECT_EQ(brushes[box + 1].colour, static_cast<Colour>(twin.Next31()) % (1u << 24))
        << "box " << 2 * (box + 1);
  }
  // DrawScene returns the colour of the last box it drew.
  EXPECT_EQ(last, brushes.back().colour);
  // Exactly one draw per drawn box, no more.
  EXPECT_EQ(random_.Next31(), twin.Next31());

  // Back to "Constant": every box in the colour of the last box drawn.
  settings_.rgBoxColour = 0;
  // With percent back to 100 all 200 boxes are drawn in the constant colour: one brush for the
  // clear and 200 for the boxes.
  settings_.boxColour = last;
  settings_.spPercent = 100;
  RecordingCanvas constant;
  EXPECT_EQ(Draw(constant), last);
  const std::vector<CanvasCall> constantBrushes = constant.Of(Op::kBrushColour);
  ASSERT_EQ(constantBrushes.size(), 201u);
  for (size_t i = 1; i < constantBrushes.size(); ++i) {
    EXPECT_EQ(constantBrushes[i].colour, last);
  }
}

TEST_F(DrawSceneTest, ConstantModeTakesNoDrawsAndRepaintsTheSamePicture) {
  MakeBoxes(30, 3);
  settings_.boxColour = 0x00FF00;
  // In constant mode the random source is never drawn from, so a repaint gives identical calls and
  // leaves both state words as they were.
  const RandomSource before = random_;
  RecordingCanvas first;
  EXPECT_EQ(Draw(first), 0x00FF00u);
  RecordingCanvas second;
  Draw(second);
  EXPECT_EQ(first.calls, second.calls);
  EXPECT_EQ(random_.StateLow, before.StateLow);
  EXPECT_EQ(random_.StateHigh, before.StateHigh);
}

TEST_F(DrawSceneTest, A1DBoxTakesItsColourBeforeItsRow) {
  MakeBoxes(1, 1);
  settings_.rgBoxColour = 1;
  settings_.cbShowGrid = false;
  RandomSource twin = random_;
  // The colour is drawn first, then the row as a draw modulo worldY; the other order would swap
  // the two values and fail both checks.
  const Colour colour = static_cast<Colour>(twin.Next31()) & 0xFFFFFFu;
  const int32_t row = twin.Next31() % scene_.worldY;
  RecordingCanvas canvas;
  EXPECT_EQ(Draw(canvas), colour);
  EXPECT_EQ(canvas.Of(Op::kBrushColour).back().colour, colour);
  const std::vector<CanvasCall> polygons = canvas.Of(Op::kPolygon);
  ASSERT_EQ(polygons.size(), 6u);
  for (const CanvasCall& polygon : polygons) {
    for (const CanvasPoint& p : polygon.points) EXPECT_EQ(p.y, row);  // one world unit a pixel
  }
}

TEST_F(DrawSceneTest, A2DBoxUnderPerspectiveIsSkippedAfterItsColourDraw) {
  MakeBoxes(4, 2);
  settings_.cbShow3D = true;
  settings_.spDelta = 50;
  settings_.cbShowGrid = false;
  settings_.rgBoxColour = 1;
  RandomSource twin = random_;
  RecordingCanvas canvas;
  const Colour last = Draw(canvas);
  // Four boxes take four colour draws though none is painted; the fourth draw is the colour
  // returned.
  for (int i = 0; i < 3; ++i) twin.Next31();
  EXPECT_EQ(last, static_cast<Colour>(twin.Next31()) & 0xFFFFFFu);
  // Perspective gives a 2D box at z = 0 no image, so only the clear's brush and fill are recorded.
  EXPECT_EQ(canvas.calls.size(), 2u);  // the clear only
  // The source has moved on by exactly those four draws.
  EXPECT_EQ(random_.Next31(), twin.Next31());
}

TEST_F(DrawSceneTest, WorldSizeZeroDrawsRowsOnTheTopEdge) {
  // Only a 1D run with its Y settings typed out of range leaves worldY = 0.
  MakeBoxes(5, 1);
  // worldY = 0 puts every row at 0 without a draw, so the source stays where it was.
  scene_.worldY = 0;
  const RandomSource before = random_;
  RecordingCanvas canvas;
  Draw(canvas);
  const std::vector<CanvasCall> polygons = canvas.Of(Op::kPolygon);
  ASSERT_EQ(polygons.size(), 30u);
  // Box 1's second face starts at (1, 0).
  EXPECT_EQ(polygons[1].points[0], (CanvasPoint{1, 0}));
  for (const CanvasCall& polygon : polygons) {
    for (const CanvasPoint& p : polygon.points) EXPECT_EQ(p.y, 0);
  }
  EXPECT_EQ(random_.StateLow, before.StateLow);  // Below(0) draws nothing
}

TEST_F(DrawSceneTest, BoxCountBeyondTheTableIsTheTable) {
  MakeBoxes(BoxTable::kCapacity);
  // A count far beyond the table draws each table box once, ending with the table's last box.
  scene_.boxCount = 2147483647;
  const std::vector<int32_t> boxes = DrawnBoxes();
  ASSERT_EQ(boxes.size(), static_cast<size_t>(BoxTable::kCapacity));
  EXPECT_EQ(boxes.back(), BoxTable::kCapacity);
}

// The redraw right after a run follows from the seed: random colours and 1D rows included.
TEST(DrawSceneAfterRunTest, SameSeedSamePictureAndRepaintsMoveTheRandomSourceOn) {
  WindowRequest request;
  request.settings.dimension = 1;  // 1D: every redraw draws the rows anew
  DrawSettings settings;
  settings.rgBoxColour = 1;

  auto redrawAfterRun = [&](RecordingCanvas& first, RecordingCanvas& second) {
    auto state = std::make_unique<GeneratorState>();
    // Each call builds a fresh state and completes a run from the same request, so the two runs
    // can be compared redraw for redraw.
    CompleteRun(request, *state);
    // Both redraws share the state's random source, so the second starts where the first's colour
    // and row draws left it.
    DrawScene(first, 603, 586, settings, state->boxTable, state->sceneSettings,
              state->randomSource);
    DrawScene(second, 603, 586, settings, state->boxTable, state->sceneSettings,
              state->randomSource);
  };
  RecordingCanvas a1, a2, b1, b2;
  redrawAfterRun(a1, a2);
  redrawAfterRun(b1, b2);
  EXPECT_EQ(a1.calls, b1.calls);
  EXPECT_EQ(a2.calls, b2.calls);
  // The second redraw differs from the first because the source moved on, yet it matches the
  // second redraw of the other run.
  EXPECT_NE(a1.calls, a2.calls);
  // The run's 200 boxes are all drawn, six faces each.
  EXPECT_EQ(a1.Of(Op::kPolygon).size(), 6u * 200u);
}

}  // namespace
}  // namespace pelmora
