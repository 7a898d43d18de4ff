// The generation run: the settings of the window in, a dataset file and the box table out.
#pragma once

#include <cstdint>

#include "run/run_services.h"
#include "settings/generator_controls.h"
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

// One generation run, as pressing "Create Dataset" performs it:
//  1. the range check (every high range below the world size of its axis, all three axes);
//  2. the captured settings; 3. the output opened; 4.-7. the header, the distribution
//  parameters (mean, then sigma, converted in the user's number format), the seed;
//  8. the boxes, each written as it is accepted; 9. the footer and the close.
// In 1D and 2D a box that does not fit is drawn again; the run fails when the attempt limits
// of services are reached (one box number refused maxAttemptsPerBox times in a row, or
// maxAttemptsPerRun refused attempts in all), so that no settings make it run for ever.
// Only a completed run changes the state: the box table entries 1..boxCount, the scene settings,
// the last seed and the random source (left where the run's last draw left it). A refused or
// failed run changes none of them and leaves any earlier file of that name as it was.
RunResult GenerateDataset(const GeneratorControls& controls, GeneratorState& state,
                          const RunServices& services = RunServices());

}  // namespace pelmora
