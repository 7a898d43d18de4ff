// What a run takes from the world around it: the clock, the file system and its attempt limits.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "files/output_file.h"
#include "laws/box_stream.h"
#include "numbers/random_source.h"
#include "settings/run_plan.h"

namespace pelmora {

// The attempt limits of a run (AttemptLimits, where they are calibrated); see GenerateDataset.
inline constexpr int64_t kMaxAttemptsPerBox = AttemptLimits().perBox;

// The dataset file name through the output layer: "the dataset file 'name'" in messages.
inline std::unique_ptr<Output> OpenDatasetFile(const std::string& name) {
  return OpenOutputFile(name, "dataset file");
}

// The clock, the file system and the attempt limits, replaceable in tests. openDataset never
// returns null: an output that cannot be opened says so by its status.
struct RunServices {
  std::function<int32_t()> clockSeconds = ClockSeconds;
  std::function<std::unique_ptr<Output>(const std::string& name)> openDataset = OpenDatasetFile;
  AttemptLimits attemptLimits;
};

}  // namespace pelmora
