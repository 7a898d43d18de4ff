#include "cli/picture.h"

#include <functional>
#include <memory>

#include "drawing/picture_file.h"
#include "drawing/scene.h"
#ifdef PELMORA_HAS_PNG
#include "cli/picture_module.h"
#endif

namespace pelmora {

namespace {

// Feeds the redraw, then reports progress and calls afterBlock (which may stop the run by
// returning false).
class PictureFeed final : public BoxConsumer {
 public:
  PictureFeed(SceneRedraw& redraw, int32_t dimension, const std::function<bool()>& afterBlock,
              const ProgressReport& progress, int64_t total)
      : redraw_(redraw, dimension), afterBlock_(afterBlock), progress_(progress), total_(total) {}

  bool Accept(int64_t first, std::span<const Box> boxes) override {
    redraw_.Accept(first, boxes);
    if (progress_) progress_(first + static_cast<int64_t>(boxes.size()) - 1, total_);
    return !afterBlock_ || afterBlock_();
  }

 private:
  RedrawFeed redraw_;
  const std::function<bool()>& afterBlock_;
  const ProgressReport& progress_;
  int64_t total_;
};

// The redraw of the run as options ask for it, its boxes made again from its seed while they
// are drawn. The boxes fail with the stream's reason. run and progress must outlive the scene.
PictureScene RunScene(const PictureOptions& options, const CompletedRun& run,
                      const ProgressReport& progress) {
  const BoxRecipe& recipe = run.plan.recipe;
  PictureScene scene;
  scene.width = options.width;
  scene.height = options.height;
  scene.settings = options.draw;
  // As the run leaves it for the window's redraw.
  scene.scene.boxCount = recipe.boxCount;
  scene.scene.worldX = recipe.world[0];
  scene.scene.worldY = recipe.world[1];
  scene.scene.worldZ = recipe.world[2];
  scene.random = run.random;
  scene.boxes = [&run, &progress](SceneRedraw& redraw, const std::function<bool()>& afterBlock) {
    const BoxRecipe& recipe = run.plan.recipe;
    PictureFeed feed(redraw, recipe.dimension, afterBlock, progress, recipe.boxCount);
    RandomSource boxes(static_cast<uint32_t>(run.plan.seed));
    const StreamResult streamed = StreamBoxes(recipe, boxes, feed);
    if (streamed.end == StreamEnd::kAttemptLimit) return Status::Refused(streamed.message);
    if (streamed.end == StreamEnd::kStopped) return Status::Stopped("stopped");
    if (!run.overlay.empty()) {
      redraw.Finish();
      BoxRecord record;
      for (const Box& box : run.overlay) {
        SetBoxCorners(record, box.low[0], box.low[1], box.low[2], box.high[0], box.high[1],
                      box.high[2], recipe.dimension);
        redraw.DrawOverlay(record, kOverlayColour);
      }
    }
    return Status::Ok();
  };
  return scene;
}

// PNG pictures from the PNG module in the file pngModule (cli/picture_module.h), which must
// outlive the maker.
PngPictureMaker ModulePngPictures(const std::string& pngModule) {
#ifdef PELMORA_HAS_PNG
  return [&pngModule](int32_t width, int32_t height, std::string* reason) {
    return MakePngPicture(pngModule, width, height, reason);
  };
#else
  static_cast<void>(pngModule);
  return [](int32_t, int32_t, std::string* reason) -> std::unique_ptr<PngPicture> {
    *reason =
        "this build of pelmora-gen has no PNG pictures (it was built without Qt); an .svg "
        "picture works";
    return nullptr;
  };
#endif
}

}  // namespace

Status DrawPicture(const PictureOptions& options, const CompletedRun& run, Output& output,
                   const std::string& pngModule, const ProgressReport& progress) {
  return DrawPictureInto(output, RunScene(options, run, progress), options.format, options.file,
                         ModulePngPictures(pngModule));
}

Status WritePicture(const PictureOptions& options, const CompletedRun& run,
                    const std::string& pngModule) {
  return WritePictureFile(options.file, RunScene(options, run, nullptr), options.format,
                          ModulePngPictures(pngModule));
}

}  // namespace pelmora
