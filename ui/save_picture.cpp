/*
 * Saves the last drawn scene as a picture file whose format comes from the file name's extension,
 * with PNG as the fallback. The scene is rebuilt from the last redraw's start, the scene settings
 * and the box table. Failures come back as a message naming the file.
 */
#include "ui/save_picture.h"

#include <algorithm>
#include <string>

#include "raster/raster_png_picture.h"

namespace pelmora {

QString WithPictureExtension(const QString& name) {
  // A name without a recognized extension gets ".png", so "scene" becomes "scene.png".
  if (PictureFormatOf(name.toStdString(), PictureNameRule::kAnyCase)) return name;
  return name + QStringLiteral(".png");
}

PngPictureMaker PaintBoxPngPictures(const QFont& font) {
  return [font](int32_t width, int32_t height, std::string* reason) {
    // Sizes below 1 are raised to 1, so 0 by 300 gives 1 by 300.
    return MakeRasterPngPicture(std::max(width, 1), std::max(height, 1), font, reason);
  };
}

QString SavePicture(const QString& file, const RedrawStart& start, const BoxTable& boxTable,
                    const SceneSettings& scene, const PngPictureMaker& makePng) {
  const std::string name = file.toStdString();
  const PictureFormat format =
      PictureFormatOf(name, PictureNameRule::kAnyCase).value_or(PictureFormat::kPng);
  const PictureScene picture{.width = start.width,
                             .height = start.height,
                             .settings = start.settings,
                             .scene = scene,
                             .random = start.random,
                             .boxes = TableBoxes(boxTable, scene.boxCount)};
  const Status written =
      WritePictureFile(name, picture, format, makePng, [&file](const std::string& reason) {
        return QStringLiteral("Cannot save the picture '%1': %2.")
            .arg(file, QString::fromStdString(reason))
            .toStdString();
      });
  return QString::fromStdString(written.message());
}

}  // namespace pelmora
