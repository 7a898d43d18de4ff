// The pictures of pelmora-gen: the PNG is the raster drawing of the run, the SVG the SVG
// drawing, both the redraw that follows "Create Dataset".
#include "cli/picture.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "drawing/scene.h"
#include "drawing/svg_canvas.h"
#include "raster/painter_canvas.h"
#include "raster/png_encoder.h"
#include "raster/raster_canvas.h"
#include "tests/drawing/test_runs.h"
#include "tests/generator/temp_folder.h"

namespace pelmora {
namespace {

// Each test gets a fresh TempFolder, so the relative file names passed to the binary and the
// stderr.log that Errors reads never collide between tests.
class PictureTest : public ::testing::Test {
 protected:
  // Runs pelmora-gen in the test's folder; returns its exit status.
  int Run(const std::string& arguments, const std::string& environment = "") {
    // The shell changes into the test's folder first, so names such as "x.png" or "missing/x.png"
    // resolve there. The environment text comes before the binary, so a prefix such as "env -u
    // ..." applies to that one command. Stderr goes to stderr.log, which each run overwrites.
    const std::string command = "cd '" + folder_.path().string() + "' && " + environment + " " +
                                PELMORA_GEN " -q " + arguments + " 2>stderr.log";
    const int status = std::system(command.c_str());
    // std::system gives a wait status, not the exit code. A child that did not exit normally maps
    // to -1, which matches neither the 0 nor the 1 that the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Errors() const { return ReadFile(folder_.File("stderr.log")); }

  // The scene of the run of these settings with their seed, drawn on a RasterCanvas right after
  // the run.
  static QImage RasterPicture(const Settings& run, const DrawSettings& settings, int width,
                              int height) {
    auto state = std::make_unique<GeneratorState>();
    // This replays the run the binary makes for the same seed. The scene then draws with the
    // random source as the run left it, so random colours continue the same stream the binary
    // uses.
    CompleteRun(WindowRequest{.settings = run}, *state, run.seed);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    RasterCanvas canvas(image, PaintBoxFont());
    DrawScene(canvas, width, height, settings, state->boxTable, state->sceneSettings,
              state->randomSource);
    return image;
  }

  TempFolder folder_;
};

TEST_F(PictureTest, PngOfASeedIsTheRasterDrawingOfItsRun) {
  ASSERT_EQ(Run("--seed 1 --picture x.png"), 0) << Errors();
  const QImage png(QString::fromStdString(folder_.File("x.png")));
  ASSERT_FALSE(png.isNull());
  // With no --size the picture is 603 by 586, the size the reference is drawn at below.
  EXPECT_EQ(png.size(), QSize(603, 586));

  Settings run;
  run.seed = 1;
  // The decoded PNG is converted to RGB32 so that both images share one pixel format before QImage
  // equality compares them.
  EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32),
            RasterPicture(run, DrawSettings(), 603, 586));
}

TEST_F(PictureTest, PngWithDrawOptionsAndRandomColours) {
  ASSERT_EQ(Run("--seed 3 -d 1 --picture y.png --size 1200x900 --random-colour --percent 50 "
                "--grid-style dash --grid-lines 7"),
            0)
      << Errors();
  const QImage png(QString::fromStdString(folder_.File("y.png")));
  ASSERT_FALSE(png.isNull());

  Settings run;
  run.seed = 3;
  run.dimension = 1;
  DrawSettings settings;
  settings.rgBoxColour = 1;
  settings.spPercent = 50;
  settings.rgGridStyle = 0;
  settings.spGridLines = 7;
  EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32),
            RasterPicture(run, settings, 1200, 900));
}

TEST_F(PictureTest, PngNeedsNoDisplay) {
  // env -u removes the three display variables for the child only. Exit status 0 and the empty
  // stderr below show the PNG is written with no display and without warnings.
  ASSERT_EQ(Run("--seed 1 --picture z.png", "env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY"),
            0)
      << Errors();
  EXPECT_EQ(Errors(), "");
  EXPECT_FALSE(QImage(QString::fromStdString(folder_.File("z.png"))).isNull());
}

TEST_F(PictureTest, SvgOfASeedIsTheSvgDrawingOfItsRun) {
  ASSERT_EQ(Run("--seed 1 --picture x.svg --outline --perspective 30"), 0) << Errors();
  // The default WindowRequest with seed 1 matches --seed 1. --outline becomes cbColouredBoxes
  // false, and --perspective 30 becomes cbShow3D with spDelta 30.
  auto state = std::make_unique<GeneratorState>();
  CompleteRun(WindowRequest(), *state, 1);
  DrawSettings settings;
  settings.cbColouredBoxes = false;
  settings.cbShow3D = true;
  settings.spDelta = 30;
  SvgCanvas canvas(603, 586);
  DrawScene(canvas, 603, 586, settings, state->boxTable, state->sceneSettings, state->randomSource);
  // The whole SVG text must match byte for byte, not just describe the same picture.
  EXPECT_EQ(ReadFile(folder_.File("x.svg")), canvas.Document());
}

TEST_F(PictureTest, UnwritablePictureIsAnError) {
  // Both formats go through WritePicture directly, then the PNG case also goes through the binary.
  // Each file lies in a folder that does not exist.
  for (const auto format : {PictureFormat::kSvg, PictureFormat::kPng}) {
    PictureOptions options;
    options.format = format;
    options.file =
        folder_.File("no such folder/picture") + (format == PictureFormat::kSvg ? ".svg" : ".png");
    // The run is planned with a random seed; only the failure to create the file is checked, so
    // its boxes do not matter.
    const Status written = WritePicture(
        options, CompletedRun{PlanRun(Settings(), SeedChoice{.random = true}), RandomSource()});
    EXPECT_FALSE(written.ok());
    // rfind with position 0 only checks that the message starts with this prefix; the text after
    // ": " is left unchecked.
    EXPECT_EQ(written.message().rfind("Cannot create the picture '" + options.file + "': ", 0), 0u)
        << written.message();
  }
  // From the command line the same failure gives exit status 1 and the message, prefixed with the
  // program name and carrying the path as typed.
  ASSERT_EQ(Run("--seed 1 --picture missing/x.png"), 1);
  EXPECT_NE(Errors().find("pelmora-gen: Cannot create the picture 'missing/x.png': "),
            std::string::npos)
      << Errors();
}

// Past the window's 100000 boxes the picture goes on with the same stream: with one constant
// colour and no 1D rows (nothing drawn from where the run ends), the SVG of 250000 boxes is that
// of 100000 boxes followed by the elements of the other 150000, six faces a box. The PNG is
// drawn too.
TEST_F(PictureTest, PicturesOfMoreBoxesThanTheTableContinueTheStream) {
  const std::string settings = "--seed 4 -d 3 -w 2000,2000,100 --high 30,30,30 --variable ";
  ASSERT_EQ(Run(settings + "-n 100000 -o short.txt --picture short.svg"), 0) << Errors();
  ASSERT_EQ(Run(settings + "-n 250000 -o long.txt --picture long.svg"), 0) << Errors();
  ASSERT_EQ(Run(settings + "-n 250000 -o long2.txt --picture long.png --random-colour"), 0)
      << Errors();
  const std::string shortSvg = ReadFile(folder_.File("short.svg"));
  const std::string longSvg = ReadFile(folder_.File("long.svg"));
  // Cutting SvgCanvas::kTail off the short document leaves the elements of the first 100000 boxes.
  // The long document must begin with exactly these and end with its own tail.
  ASSERT_TRUE(shortSvg.ends_with(SvgCanvas::kTail));
  const std::string_view shared(shortSvg.data(), shortSvg.size() - SvgCanvas::kTail.size());
  EXPECT_TRUE(std::string_view(longSvg).starts_with(shared));
  EXPECT_TRUE(longSvg.ends_with(SvgCanvas::kTail));
  // Counts "<polygon" occurrences, resuming one character after each hit so every element counts
  // once.
  const auto polygons = [](const std::string& svg) {
    int64_t count = 0;
    for (size_t at = svg.find("<polygon"); at != std::string::npos;
         at = svg.find("<polygon", at + 1)) {
      ++count;
    }
    return count;
  };
  // Six polygons per box: 600000 for the short picture and 1500000 for the long one.
  EXPECT_EQ(polygons(shortSvg), 6 * 100000);
  EXPECT_EQ(polygons(longSvg), 6 * 250000);
  // The PNG of 250000 boxes with random colours is only checked to exist at the default size.
  const QImage png(QString::fromStdString(folder_.File("long.png")));
  EXPECT_EQ(png.size(), QSize(603, 586));
}

// A picture case: the run's settings, the draw settings, the paint box.
struct StreamedCase {
  // A null run or draw leaves those settings at their defaults. Width and height default to the
  // 603 by 586 paint box.
  std::string name;
  std::function<void(Settings&)> run;
  std::function<void(DrawSettings&)> draw;
  int32_t width = 603;
  int32_t height = 586;
};

class StreamedPictureTest : public ::testing::TestWithParam<StreamedCase> {};

// The picture drawn as the boxes are made again equals, byte for byte, the one drawn from the
// window's box table right after the same run, as PNG (through the PNG module) and as SVG.
TEST_P(StreamedPictureTest, EqualsThePictureOfTheBoxTable) {
  const StreamedCase& c = GetParam();
  WindowRequest request;
  if (c.run) c.run(request.settings);
  // Both are set after c.run, so no case can change the seed; every case redraws the run of seed
  // 7.
  request.randomSeed = false;
  request.settings.seed = 7;
  PictureOptions options;
  options.width = c.width;
  options.height = c.height;
  if (c.draw) c.draw(options.draw);

  auto state = std::make_unique<GeneratorState>();
  CompleteRun(request, *state, request.settings.seed);
  // The plan carries the settings and is paired with the state's random source as it stands after
  // the run. DrawPicture continues from that state when it makes the boxes again.
  const CompletedRun run{PlanRun(request.settings, SeedChoice{}), state->randomSource};

  std::string expectedPng;
  {
    QImage image(c.width, c.height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      RasterCanvas canvas(image, PaintBoxFont());
      // A copy, so that the SVG drawing below starts from the same random state as this PNG
      // drawing.
      RandomSource random = state->randomSource;
      DrawScene(canvas, c.width, c.height, options.draw, state->boxTable, state->sceneSettings,
                random);
    }
    // The expected PNG bytes come from EncodePng, so the comparison covers the encoding as well as
    // the pixels.
    ASSERT_TRUE(EncodePng(image, expectedPng).ok());
  }
  SvgCanvas svg(c.width, c.height);
  DrawScene(svg, c.width, c.height, options.draw, state->boxTable, state->sceneSettings,
            state->randomSource);

  // Each format gets fresh bytes and its own MemoryOutput. Both DrawPicture and Commit must
  // succeed before the bytes are compared.
  for (const auto& [format, expected] : {std::pair{PictureFormat::kPng, expectedPng},
                                         std::pair{PictureFormat::kSvg, svg.Document()}}) {
    options.format = format;
    std::string bytes;
    MemoryOutput output(&bytes);
    const Status drawn = DrawPicture(options, run, output, PELMORA_PNG_MODULE);
    ASSERT_TRUE(drawn.ok()) << drawn.message();
    ASSERT_TRUE(output.Commit().ok());
    // Using EXPECT_TRUE instead of EXPECT_EQ keeps a failure message to the case, the format and
    // both sizes, rather than printing the full byte strings.
    EXPECT_TRUE(bytes == expected)
        << c.name << (format == PictureFormat::kPng ? " PNG" : " SVG") << ": " << bytes.size()
        << " bytes, expected " << expected.size();
  }
}

// The cases cover the default run, a full table of BoxTable::kCapacity boxes, Gauss boxes with
// perspective and outlines, one-dimensional rows in a 1000 by 700 box, skewed variable boxes in a
// 57 by 31 box with no grid, and a two-dimensional run under perspective. The last argument names
// each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Runs, StreamedPictureTest,
    ::testing::Values(
        StreamedCase{"StartSettings", nullptr, nullptr},
        StreamedCase{"FullTableFilled",
                     [](Settings& s) { s.boxes = BoxTable::kCapacity; }, nullptr},
        StreamedCase{"FullTableRandomColoursOutlinedPerspective",
                     [](Settings& s) {
                       s.boxes = BoxTable::kCapacity;
                       s.distribution = Distribution::kGauss;
                     },
                     [](DrawSettings& s) {
                       s.rgBoxColour = 1;
                       s.cbColouredBoxes = false;
                       s.cbShow3D = true;
                       s.spDelta = 40;
                     }},
        StreamedCase{"OneDimensionalRowsAndColoursThirdOfTheBoxes",
                     [](Settings& s) {
                       s.dimension = 1;
                       s.boxes = 5000;
                     },
                     [](DrawSettings& s) {
                       s.rgBoxColour = 1;
                       s.spPercent = 33;
                       s.rgGridStyle = 2;
                     },
                     1000, 700},
        StreamedCase{"TwoDimensionalSkewedVariableNoGrid",
                     [](Settings& s) {
                       s.dimension = 2;
                       s.distribution = Distribution::kSkewed;
                       s.variable = true;
                       s.boxes = 20000;
                     },
                     [](DrawSettings& s) {
                       s.cbShowGrid = false;
                       s.boxColour = 0x00A050;
                     },
                     57, 31},
        StreamedCase{"TwoDimensionalUnderPerspectiveDrawsOnlyTheGrid",
                     [](Settings& s) { s.dimension = 2; },
                     [](DrawSettings& s) {
                       s.cbShow3D = true;
                       s.rgBoxColour = 1;
                     }}),
    [](const ::testing::TestParamInfo<StreamedCase>& info) { return info.param.name; });

}  // namespace
}  // namespace pelmora
