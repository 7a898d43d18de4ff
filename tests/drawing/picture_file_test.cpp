// Picture files: the format a name asks for under each front end's rule, and the writer, with a
// PNG picture that records what is drawn on it and fails where a test asks.
#include "drawing/picture_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "drawing/svg_canvas.h"
#include "tests/drawing/recording_canvas.h"
#include "tests/drawing/test_runs.h"
#include "tests/generator/temp_folder.h"

namespace pelmora {
namespace {

// ---- The format of a name ----

struct NameCase {
  std::string label;
  std::string name;
  PictureNameRule rule;
  std::optional<PictureFormat> expected;
};

void PrintTo(const NameCase& c, std::ostream* out) {
  *out << c.label;
}

class PictureFormatOfTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(PictureFormatOfTest, FollowsTheRuleOfTheFrontEnd) {
  const NameCase& c = GetParam();
  EXPECT_EQ(PictureFormatOf(c.name, c.rule), c.expected) << "'" << c.name << "'";
}

constexpr auto kExact = PictureNameRule::kExactExtension;
constexpr auto kAnyCase = PictureNameRule::kAnyCase;
constexpr auto kSvg = PictureFormat::kSvg;
constexpr auto kPng = PictureFormat::kPng;

INSTANTIATE_TEST_SUITE_P(
    Names, PictureFormatOfTest,
    ::testing::Values(
        NameCase{"ExactSvg", "plot.svg", kExact, kSvg},
        NameCase{"ExactPng", "dir/plot.png", kExact, kPng},
        NameCase{"ExactUpperCaseIsNeither", "plot.SVG", kExact, std::nullopt},
        NameCase{"ExactMixedCaseIsNeither", "plot.pNg", kExact, std::nullopt},
        NameCase{"ExactExtensionAloneIsNeither", ".svg", kExact, std::nullopt},
        NameCase{"ExactExtensionAfterAFolder", "d/.png", kExact, kPng},
        NameCase{"ExactOneCharacterBefore", "a.svg", kExact, kSvg},
        NameCase{"ExactNoExtension", "plot", kExact, std::nullopt},
        NameCase{"ExactOtherExtension", "plot.svg.txt", kExact, std::nullopt},
        NameCase{"ExactLastExtensionCounts", "plot.png.svg", kExact, kSvg},
        NameCase{"ExactWithoutDot", "plotsvg", kExact, std::nullopt},
        NameCase{"ExactTrailingSpace", "plot.png ", kExact, std::nullopt},
        NameCase{"ExactLongSIsNeither", "plot.\xC5\xBFvg", kExact, std::nullopt},
        NameCase{"ExactEmpty", "", kExact, std::nullopt},
        NameCase{"AnyCaseSvg", "plot.svg", kAnyCase, kSvg},
        NameCase{"AnyCaseUpperSvg", "plot.SVG", kAnyCase, kSvg},
        NameCase{"AnyCaseMixedPng", "plot.pNg", kAnyCase, kPng},
        NameCase{"AnyCaseExtensionAlone", ".Svg", kAnyCase, kSvg},
        NameCase{"AnyCaseLongSFoldsToS", "plot.\xC5\xBFvg", kAnyCase, kSvg},
        NameCase{"AnyCaseLongSIsNoP", "plot.\xC5\xBFng", kAnyCase, std::nullopt},
        NameCase{"AnyCaseLongSWithoutDotIsNeither", "plot\xC5\xBFvg", kAnyCase, std::nullopt},
        NameCase{"AnyCaseOtherLetterIsNeither", "plot.\xE1\xB9\xA1vg", kAnyCase, std::nullopt},
        NameCase{"AnyCaseNoExtension", "svg", kAnyCase, std::nullopt},
        NameCase{"AnyCaseOtherExtension", "plot.txt", kAnyCase, std::nullopt},
        NameCase{"AnyCaseEmpty", "", kAnyCase, std::nullopt}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.label; });

// ---- The writer ----

// Files this process writes may not grow past bytes while the guard lives. SIGXFSZ is ignored,
// so that a write past the limit fails with EFBIG, as one on a full disk fails with ENOSPC.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0) << std::strerror(errno);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = SIG_DFL;
};

// A PNG picture that hands what was drawn on it to *drawn when it is encoded; its "PNG" is a
// line naming the number of calls, or the failure it was given.
class RecordingPngPicture final : public PngPicture {
 public:
  RecordingPngPicture(std::vector<CanvasCall>* drawn, std::optional<Status> encodeFailure)
      : drawn_(drawn), encodeFailure_(std::move(encodeFailure)) {}
  Canvas& canvas() override { return canvas_; }
  Status Encode(std::string& png) override {
    *drawn_ = canvas_.calls;
    if (encodeFailure_) return *encodeFailure_;
    png = "PNG of " + std::to_string(canvas_.calls.size()) + " calls";
    return Status::Ok();
  }

 private:
  RecordingCanvas canvas_;
  std::vector<CanvasCall>* drawn_;
  std::optional<Status> encodeFailure_;
};

// The scene after a run in random colours, so that a picture drawn from anything but a copy of
// the random source at its start shows other colours.
class PictureWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowRequest request;
    request.settings.boxes = 40;
    CompleteRun(request, *state_, 5);
    scene_.width = 320;
    scene_.height = 240;
    scene_.settings.rgBoxColour = 1;
    scene_.scene = state_->sceneSettings;
    scene_.random = state_->randomSource;
    scene_.boxes = TableBoxes(state_->boxTable, state_->sceneSettings.boxCount);
    WriteFile(folder_.File("picture.svg"), kEarlier);
    WriteFile(folder_.File("picture.png"), kEarlier);
  }

  // The redraw of the scene on canvas, as the window draws it.
  void DrawSceneOn(Canvas& canvas) const {
    RandomSource random = scene_.random;
    DrawScene(canvas, scene_.width, scene_.height, scene_.settings, state_->boxTable, scene_.scene,
              random);
  }

  // Makes RecordingPngPictures that fail to encode with encodeFailure when it is set.
  PngPictureMaker Recording(std::optional<Status> encodeFailure = std::nullopt) {
    return [this, encodeFailure](int32_t width, int32_t height, std::string*) {
      madeWidth_ = width;
      madeHeight_ = height;
      return std::unique_ptr<PngPicture>(
          std::make_unique<RecordingPngPicture>(&drawn_, encodeFailure));
    };
  }

  std::string File(PictureFormat format) const {
    return folder_.File(format == PictureFormat::kSvg ? "picture.svg" : "picture.png");
  }

  static constexpr const char* kEarlier = "the earlier picture";
  std::unique_ptr<GeneratorState> state_ = std::make_unique<GeneratorState>();
  PictureScene scene_;
  TempFolder folder_;
  std::vector<CanvasCall> drawn_;  // on the last picture made, once encoded
  int32_t madeWidth_ = 0;
  int32_t madeHeight_ = 0;
};

TEST_F(PictureWriterTest, SvgIsTheDocumentOfTheRedraw) {
  const Status written =
      WritePictureFile(File(PictureFormat::kSvg), scene_, PictureFormat::kSvg, Recording());
  ASSERT_TRUE(written.ok()) << written.message();
  SvgCanvas canvas(scene_.width, scene_.height);
  DrawSceneOn(canvas);
  EXPECT_EQ(ReadFile(File(PictureFormat::kSvg)), canvas.Document());
  EXPECT_EQ(madeWidth_, 0) << "a PNG picture was made for an SVG";
}

TEST_F(PictureWriterTest, PngIsTheRedrawOnAPictureOfTheSceneSizeEncoded) {
  const Status written =
      WritePictureFile(File(PictureFormat::kPng), scene_, PictureFormat::kPng, Recording());
  ASSERT_TRUE(written.ok()) << written.message();
  EXPECT_EQ(madeWidth_, 320);
  EXPECT_EQ(madeHeight_, 240);
  RecordingCanvas expected;
  DrawSceneOn(expected);
  ASSERT_GT(expected.Of(CanvasCall::Op::kPolygon).size(), 0u);
  EXPECT_EQ(drawn_, expected.calls);
  EXPECT_EQ(ReadFile(File(PictureFormat::kPng)),
            "PNG of " + std::to_string(expected.calls.size()) + " calls");
}

// Where a picture fails, and whether the caller words the failures of the picture itself.
enum class Fault { kNoPicture, kEncode, kBoxes, kFileTooLarge };

struct FailureCase {
  std::string label;
  PictureFormat format;
  Fault fault;
  bool worded = false;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.label;
}

class PictureWriterFailureTest : public PictureWriterTest,
                                 public ::testing::WithParamInterface<FailureCase> {};

// No failure replaces the earlier file or leaves a temporary one, and every message names the
// file: the output layer's failures in its own words, the picture's own in the caller's.
TEST_P(PictureWriterFailureTest, KeepsTheEarlierFileAndNamesIt) {
  const FailureCase& c = GetParam();
  const std::string file = File(c.format);
  PngPictureMaker makePng = Recording();
  std::string reason;
  switch (c.fault) {
    case Fault::kNoPicture:
      reason = "there is not enough memory for a picture of 320 x 240 pixels";
      makePng = [&reason](int32_t, int32_t, std::string* why) {
        *why = reason;
        return std::unique_ptr<PngPicture>();
      };
      break;
    case Fault::kEncode:
      reason = "it could not be encoded as PNG (no pixels)";
      makePng = Recording(Status::IoError(reason));
      break;
    case Fault::kBoxes:
      reason = "the boxes do not fit in the world";
      scene_.boxes = [&reason](SceneRedraw&, const std::function<bool()>&) {
        return Status::Refused(reason);
      };
      break;
    case Fault::kFileTooLarge:
      break;
  }
  const PictureFailureWording wording = [](const std::string& why) {
    return "Cannot save that: " + why + ".";
  };
  Status written;
  {
    // Smaller than the SVG's head and the recorded PNG: the first write fails.
    std::optional<FileSizeLimit> limit;
    if (c.fault == Fault::kFileTooLarge) limit.emplace(8);
    written = WritePictureFile(file, scene_, c.format, makePng, c.worded ? wording : nullptr);
  }

  EXPECT_EQ(written.code(), StatusCode::kIoError);
  if (c.fault == Fault::kFileTooLarge) {
    EXPECT_EQ(written.message(), "Cannot write the picture '" + file + "': File too large");
  } else if (c.worded) {
    EXPECT_EQ(written.message(), "Cannot save that: " + reason + ".");
  } else {
    EXPECT_EQ(written.message(), "Cannot write the picture '" + file + "': " + reason);
  }
  EXPECT_EQ(ReadFile(file), kEarlier);
  EXPECT_EQ(CountEntries(folder_.path()), 2);  // the two earlier pictures
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PictureWriterFailureTest,
    ::testing::Values(
        FailureCase{"PngPictureCannotBeMade", kPng, Fault::kNoPicture},
        FailureCase{"PngCannotBeEncoded", kPng, Fault::kEncode},
        FailureCase{"PngCannotBeEncodedWordedByTheCaller", kPng, Fault::kEncode, true},
        FailureCase{"SvgBoxesCannotBeMade", kSvg, Fault::kBoxes},
        FailureCase{"PngBoxesCannotBeMade", kPng, Fault::kBoxes},
        FailureCase{"SvgCannotBeWritten", kSvg, Fault::kFileTooLarge},
        FailureCase{"PngCannotBeWritten", kPng, Fault::kFileTooLarge},
        FailureCase{"SvgCannotBeWrittenWordedByTheOutput", kSvg, Fault::kFileTooLarge, true}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.label; });

// An SVG is written as it is drawn: once the file cannot take more, no more boxes are drawn.
TEST_F(PictureWriterTest, SvgDrawingStopsOnceTheFileCannotBeWritten) {
  int blocks = 0;
  scene_.boxes = [this, &blocks](SceneRedraw& redraw, const std::function<bool()>& afterBlock) {
    while (blocks < 100) {
      DrawTableBoxes(redraw, state_->boxTable, state_->sceneSettings.boxCount);
      ++blocks;
      if (!afterBlock()) return Status::Stopped("stopped");
    }
    return Status::Ok();
  };
  constexpr rlim_t kLimit = 1024;
  ASSERT_LT(SvgCanvas(scene_.width, scene_.height).Head().size(), kLimit);
  Status written;
  {
    FileSizeLimit limit(kLimit);
    written = WritePictureFile(File(PictureFormat::kSvg), scene_, PictureFormat::kSvg, nullptr);
  }
  EXPECT_EQ(written.message(),
            "Cannot write the picture '" + File(PictureFormat::kSvg) + "': File too large");
  EXPECT_EQ(blocks, 1);
  EXPECT_EQ(ReadFile(File(PictureFormat::kSvg)), kEarlier);
}

}  // namespace
}  // namespace pelmora
