// Saving the picture the Drawing Area shows.
#pragma once

#include <QFont>
#include <QString>
#include <cstdint>

#include "drawing/picture_file.h"
#include "drawing/scene.h"
#include "numbers/random_source.h"
#include "window_run/box_table.h"

namespace pelmora {

// What a redraw started from: the random source before its first draw, the draw settings and
// the paint box's size. Drawing the same boxes again from a copy of this gives the same picture,
// random colours and 1D rows included, and leaves the real random source alone.
struct RedrawStart {
  RandomSource random;
  DrawSettings settings;
  int32_t width = 0;
  int32_t height = 0;
};

// The name with ".png" added when it does not end in ".png" or ".svg" (in any case): the file
// dialog has already added the extension of the chosen kind to a name typed without any.
QString WithPictureExtension(const QString& name);

// PNG pictures as the paint box draws its own (RasterCanvas in font, at least 1 x 1 pixel), so
// that a picture drawn again has the pixels of the one on screen.
PngPictureMaker PaintBoxPngPictures(const QFont& font);

// Writes the picture of the redraw that start describes, over the boxes of the last run, to
// file, as SVG when its name ends in ".svg" (in any case), else as PNG drawn on a picture from
// makePng, through the encoder of pelmora-gen's PNG pictures, so the same picture has the same
// bytes. Both are drawn from a copy of start. The file is replaced only once complete. Returns
// an empty string, or a message naming the file and the reason.
QString SavePicture(const QString& file, const RedrawStart& start, const BoxTable& boxTable,
                    const SceneSettings& scene, const PngPictureMaker& makePng);

}  // namespace pelmora
