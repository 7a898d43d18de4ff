// The generation run: the settings of the window in, a dataset file and the box table out.
#pragma once

#include <cstdint>
#include <string>

#include "pelmora/settings.h"
#include "pelmora/status.h"
#include "run/run_services.h"
#include "settings/run_plan.h"
#include "window_run/box_table.h"

namespace pelmora {

// The process-wide state of the generator: one instance is made at start and passed by
// reference; tests make their own. The random source starts seeded with 1.
struct GeneratorState {
  BoxTable boxTable;
  SceneSettings sceneSettings;
  RandomSource randomSource;
  // Where a run builds its boxes; they replace the table's only when the run completes.
  BoxTable pendingBoxes;
  // The highest entry any completed run has written: entries above a run's box count keep
  // what earlier runs left there, up to this one.
  int32_t highestEntry = 0;
};

// What "Create Dataset" hands to the run: the window's fields as they read at the press.
struct WindowRequest {
  // The values of the fields, which may lie outside their limits while typed text has not yet
  // been brought into range, or name no item (a dimension of 0, a distribution of -1) when a
  // radio group has none chosen. mean and sigma are not read: the run converts the texts below.
  Settings settings;
  std::string meanText = "350.00";   // edMean, in the user's number format
  std::string sigmaText = "100.00";  // edSigma
  std::string decimalSeparator = ".";
  bool randomSeed = true;  // the seed is "Random": settings.seed is not read
  std::string outputName = "Output.txt";
};

// A run that completed.
struct WindowRun {
  int32_t seed = 0;
  bool randomSeed = false;  // the seed was made from the clock: spSeed shows it now
};

// One generation run, as pressing "Create Dataset" performs it:
//  1. the range check (every high range below the world size of its axis, all three axes),
//     and a choice in each radio group the run reads; 2. the captured settings; 3. the output
//     opened; 4.-7. the header, the distribution parameters (mean, then sigma, converted in the
//     user's number format), the seed; 8. the boxes, each written as it is accepted; 9. the
//     footer and the close.
// In 1D and 2D a box that does not fit is drawn again; the run fails when the attempt limits
// of services are reached (one box number refused attemptLimits.perBox times in a row, or
// attemptLimits.RefusedInAll(boxes) refused attempts in all, which for the table's 100000 boxes
// at most is attemptLimits.perRun), so that no settings make it run for ever.
// Ends completed; refused before anything is opened (kInvalidSetting: the range check, a radio
// group without a choice or with one the window does not offer, more boxes than the table
// holds); or failed: a Gauss text that is not a number, or whose value is infinite as a single
// (kUnreadable), the file (kIoError), the attempt limits (kRefused, after the output opened).
// Only a completed run changes the state: the box table entries 1..boxCount, the scene settings,
// the last seed and the random source (left where the run's last draw left it). A refused or
// failed run changes none of them and leaves any earlier file of that name as it was.
StatusOr<WindowRun> GenerateDataset(const WindowRequest& request, GeneratorState& state,
                                    const RunServices& services = RunServices());

// Whether a failed run was refused by its checks, before anything was opened (the window says so
// in a message box), rather than stopped on the way (shown as the window shows an error).
bool RefusedBeforeOpening(const Status& status);

}  // namespace pelmora
