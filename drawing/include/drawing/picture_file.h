// Picture files: the format a file name asks for, and the one writer of the window's
// "Save Picture..." and pelmora-gen's --picture, which draws the scene redraw as SVG or PNG and
// writes it through the output layer (files/output_file.h). Qt-free: a PNG is drawn on the
// canvas of a PngPicture (drawing/png_picture.h) that the caller makes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "drawing/png_picture.h"
#include "drawing/scene.h"
#include "files/output_file.h"
#include "numbers/random_source.h"
#include "pelmora/status.h"
#include "window_run/box_table.h"

namespace pelmora {

enum class PictureFormat { kSvg, kPng };

// How the extension of a picture's file name is read.
enum class PictureNameRule {
  // pelmora-gen's --picture: ".svg" or ".png" exactly as written here, with at least one
  // character before it.
  kExactExtension,
  // The window: ".svg" or ".png" in any case, as Qt compares text without case (Unicode simple
  // case folding, so "ſ", U+017F, counts as an "s"); the name may be the extension alone.
  kAnyCase,
};

// The format a name (UTF-8) asks for by its extension under rule; none when it asks for
// neither. Each front end decides what a name without one means.
std::optional<PictureFormat> PictureFormatOf(std::string_view name, PictureNameRule rule);

// The boxes of a picture: feeds them to redraw in table order, calling afterBlock after each
// block of boxes. Returns Ok, Stopped when afterBlock returned false (the feeding stops there),
// or the reason the boxes could not all be made.
using PictureBoxes =
    std::function<Status(SceneRedraw& redraw, const std::function<bool()>& afterBlock)>;

// Entries 1..boxCount of boxTable (at most its capacity), as DrawScene draws them, in one block.
// The table must outlive what is returned.
PictureBoxes TableBoxes(const BoxTable& boxTable, int32_t boxCount);

// What a redraw draws (DrawScene's arguments, the canvas aside): the paint box's size, the draw
// settings, the run's scene, the random source as the redraw starts (a picture draws from a
// copy of it, so the caller's source is left alone) and the boxes.
struct PictureScene {
  int32_t width = 0;
  int32_t height = 0;
  DrawSettings settings;
  SceneSettings scene;
  RandomSource random;
  PictureBoxes boxes;
};

// Makes the PNG picture a PNG is drawn on, width x height pixels; null with *reason set when it
// cannot.
using PngPictureMaker =
    std::function<std::unique_ptr<PngPicture>(int32_t width, int32_t height, std::string* reason)>;

// The message of a failure of the picture itself (no PNG picture, boxes that could not be made,
// an encoding that failed) from its reason alone. Failures of the file come worded by the output
// layer. Empty: "Cannot write the picture 'NAME': REASON", as the output layer words its own.
using PictureFailureWording = std::function<std::string(const std::string& reason)>;

// Draws scene as format into output, and completes output without committing it (the caller
// commits it, with the other outputs of its command, or lets it be discarded). An SVG document
// is passed on to output as it is drawn, a block of boxes at a time, and the drawing stops once
// output has failed; a PNG is drawn on a picture from makePng (called only for a PNG), encoded,
// then written. file is the name the failures of the picture itself are worded with. Returns
// output's first failure, or a kIoError whose message names the file and the reason.
Status DrawPictureInto(Output& output, const PictureScene& scene, PictureFormat format,
                       const std::string& file, const PngPictureMaker& makePng,
                       const PictureFailureWording& wording = nullptr);

// The same into the file named file, opened through the output layer and replaced only once the
// picture is complete: on any failure the earlier file of that name stays as it was.
Status WritePictureFile(const std::string& file, const PictureScene& scene, PictureFormat format,
                        const PngPictureMaker& makePng,
                        const PictureFailureWording& wording = nullptr);

}  // namespace pelmora
