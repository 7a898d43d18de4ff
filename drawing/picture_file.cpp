/*
 * Reads a picture's format from its file name and draws a scene redraw into an output as SVG or
 * PNG. DrawPictureInto makes the canvas for the format, runs the redraw on it through DrawSceneOn
 * from a copy of the scene's random source, and completes the output without committing it.
 * WritePictureFile opens the file's output, calls DrawPictureInto and commits only when every step
 * succeeded. An SVG is streamed a block of boxes at a time, while a PNG is drawn whole, encoded
 * and then written in one piece.
 */
#include "drawing/picture_file.h"

#include <utility>

#include "base/quoted.h"
#include "drawing/svg_canvas.h"

namespace pelmora {

namespace {

// Whether name ends in extension ('.' and lower-case ASCII letters) under rule kAnyCase: the
// '.' as it is, each letter in either case, and an 's' also as "ſ" (U+017F, two bytes in
// UTF-8), the one character outside ASCII that Qt's comparison without case takes for one of
// these letters.
bool EndsWithAnyCase(std::string_view name, std::string_view extension) {
  constexpr std::string_view kLongS = "\xC5\xBF";
  // Matches from the extension's last character back, trimming one byte per letter, or two for
  // "ſ". For example, "A.SVG" against ".svg" trims G, V, S and '.', then returns true, so a name
  // that is only the extension matches too.
  for (size_t i = extension.size(); i-- > 0;) {
    const char wanted = extension[i];
    if (!name.empty() && (name.back() == wanted ||
                          (wanted >= 'a' && wanted <= 'z' && name.back() == wanted - 'a' + 'A'))) {
      name.remove_suffix(1);
    } else if (wanted == 's' && name.ends_with(kLongS)) {
      name.remove_suffix(kLongS.size());
    } else {
      return false;
    }
  }
  return true;
}

bool EndsWith(std::string_view name, std::string_view extension, PictureNameRule rule) {
  switch (rule) {
    case PictureNameRule::kExactExtension:
      // Strictly longer, so ".svg" alone asks for no format under this rule.
      return name.size() > extension.size() && name.ends_with(extension);
    case PictureNameRule::kAnyCase:
      return EndsWithAnyCase(name, extension);
  }
  return false;
}

// The redraw of scene on canvas, from a copy of its random source. Fails as scene.boxes does.
Status DrawSceneOn(Canvas& canvas, const PictureScene& scene,
                   const std::function<bool()>& afterBlock) {
  RandomSource random = scene.random;
  SceneRedraw redraw(canvas, scene.width, scene.height, scene.settings, scene.scene, random);
  // Without a boxes function only the cleared area and the grid are drawn. Finish runs even when
  // feeding failed or stopped, so the held-back boxes still reach the canvas.
  const Status fed = scene.boxes ? scene.boxes(redraw, afterBlock) : Status::Ok();
  redraw.Finish();
  return fed;
}

}  // namespace

std::optional<PictureFormat> PictureFormatOf(std::string_view name, PictureNameRule rule) {
  if (EndsWith(name, ".svg", rule)) return PictureFormat::kSvg;
  if (EndsWith(name, ".png", rule)) return PictureFormat::kPng;
  return std::nullopt;
}

PictureBoxes TableBoxes(const BoxTable& boxTable, int32_t boxCount) {
  // The table is captured by reference. All boxes form one block, so afterBlock runs once, after
  // the last box.
  return [&boxTable, boxCount](SceneRedraw& redraw, const std::function<bool()>& afterBlock) {
    DrawTableBoxes(redraw, boxTable, boxCount);
    if (afterBlock && !afterBlock()) return Status::Stopped("stopped");
    return Status::Ok();
  };
}

Status DrawPictureInto(Output& output, const PictureScene& scene, PictureFormat format,
                       const std::string& file, const PngPictureMaker& makePng,
                       const PictureFailureWording& wording) {
  const auto failure = [&file, &wording](const std::string& reason) {
    return Status::IoError(wording ? wording(reason)
                                   : "Cannot write the picture " + QuoteName(file) + ": " + reason);
  };
  switch (format) {
    case PictureFormat::kSvg: {
      SvgCanvas canvas(scene.width, scene.height);
      output.Write(canvas.Head());
      // After each block the elements drawn so far are written and dropped from the canvas.
      // Returning false once output has failed makes the boxes stop.
      const Status drawn = DrawSceneOn(canvas, scene, [&output, &canvas] {
        output.Write(canvas.TakeElements());
        return output.status().ok();
      });
      // Checked before drawn, so a stop caused by the output is reported as the output's own
      // failure rather than worded as a picture failure.
      if (!output.status().ok()) return output.status();
      if (!drawn.ok()) return failure(drawn.message());
      // Whatever Finish drew after the last block, such as the held-back boxes, is still in the
      // canvas.
      output.Write(canvas.TakeElements());
      output.Write(SvgCanvas::kTail);
      return output.Complete();
    }
    case PictureFormat::kPng: {
      std::string reason;
      std::unique_ptr<PngPicture> picture;
      if (makePng) {
        picture = makePng(scene.width, scene.height, &reason);
      } else {
        reason = "nothing here draws PNG pictures";
      }
      if (!picture) return failure(reason);
      if (const Status drawn = DrawSceneOn(picture->canvas(), scene, nullptr); !drawn.ok()) {
        return failure(drawn.message());
      }
      std::string png;
      if (const Status encoded = picture->Encode(png); !encoded.ok()) {
        return failure(encoded.message());
      }
      output.Write(png);
      return output.Complete();
    }
  }
  return failure("unknown picture format");
}

Status WritePictureFile(const std::string& file, const PictureScene& scene, PictureFormat format,
                        const PngPictureMaker& makePng, const PictureFailureWording& wording) {
  const std::unique_ptr<Output> output = OpenOutputFile(file, "picture");
  Status written = output->status();
  if (written.ok()) written = DrawPictureInto(*output, scene, format, file, makePng, wording);
  // Commit happens only after a complete picture; on any earlier failure the output stays
  // uncommitted.
  if (written.ok()) written = output->Commit();
  return written;
}

}  // namespace pelmora
