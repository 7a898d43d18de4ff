// The picture file of pelmora-gen.
#pragma once

#include <string>
#include <vector>

#include "cli/options.h"
#include "run/run_services.h"
#include "files/output_file.h"
#include "run/stream_run.h"

namespace pelmora {

// A run that has just completed, as its picture needs it: the plan its boxes came from, and the
// random source where the run's last draw left it.
struct CompletedRun {
  RunPlan plan;
  RandomSource random;
  // Boxes drawn in outline over the run's, in kOverlayColour: a workload's queries (a kNN
  // point as a box of no size).
  std::vector<Box> overlay;
};

inline constexpr Colour kOverlayColour = 0xFF0000;  // blue (a Colour keeps red in its low byte)

// Draws the scene of run as options.format (SVG or PNG), as the window redraws right after
// "Create Dataset" (random colours and 1D rows continue from run.random), into output, which it
// completes but does not commit: the caller commits it with the other outputs of its command.
// The boxes are made again from the plan's seed while they are drawn, so a run of any length
// takes the same memory; the picture is the one drawn from the window's box table.
// A PNG is drawn by the PNG module in the file pngModule, or by the one installed with
// pelmora-gen when that is empty (cli/picture_module.h). progress, when given, hears of the
// boxes drawn so far.
Status DrawPicture(const PictureOptions& options, const CompletedRun& run, Output& output,
                   const std::string& pngModule = "", const ProgressReport& progress = nullptr);

// The same into the picture file options.file, replaced once complete.
Status WritePicture(const PictureOptions& options, const CompletedRun& run,
                    const std::string& pngModule = "");

}  // namespace pelmora
