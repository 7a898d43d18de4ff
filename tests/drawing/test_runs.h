// Generation runs for drawing tests: the dataset kept in memory, the state as a run leaves it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "window_run/generation_run.h"
#include "files/output_file.h"

namespace pelmora {

// Performs a run with a constant seed and fails the test unless it completes.
inline void CompleteRun(WindowRequest request, GeneratorState& state, int32_t seed = 1) {
  request.randomSeed = false;
  request.settings.seed = seed;
  std::string dataset;
  RunServices services;
  services.openDataset = [&dataset](const std::string&) {
    return std::make_unique<MemoryOutput>(&dataset);
  };
  const StatusOr<WindowRun> result = GenerateDataset(request, state, services);
  ASSERT_TRUE(result.ok()) << result.status().message();
}

}  // namespace pelmora
