// pelmora-gen's run: the boxes of the settings formatted straight into an output as they are
// made, with no box table, so a run of any length takes the same memory.
#pragma once

#include <cstdint>
#include <functional>

#include "formats/box_formats.h"
#include "run/run_services.h"
#include "settings/setting_checks.h"

namespace pelmora {

inline constexpr int32_t kMaxStreamBoxes = static_cast<int32_t>(kBoxesSetting.max);

struct StreamRunResult {
  RunResult run;              // as GenerateDataset reports it
  RandomSource randomSource;  // a completed run: where its last draw left the source
  int64_t boxes = 0;          // the boxes written
};

// Called now and then with the boxes written so far and the box count.
using ProgressReport = std::function<void(int64_t done, int64_t total)>;

// How a planned run streams its boxes into an output.
struct StreamOptions {
  BoxFormat format = BoxFormat::kPelmora;
  AttemptLimits limits;
  ProgressReport progress;  // may be empty
  // With workers > 1 the boxes are formatted and written on a second thread while the next are
  // drawn; the bytes are the same.
  int workers = 1;
  // Sees every block before it is written (the window's box table); with workers 1 only.
  BoxConsumer* tap = nullptr;
};

// The one run: the boxes of plan, drawn from a source seeded with plan.seed, into output, which
// the caller opened and commits or discards as its command decides: the dataset file (its header
// from controls and plan, the records, the footer) or another format (Head, the boxes, Tail).
// Ends completed, or failed with the output's message or the attempt limits' (never refused:
// the plan is made); a completed run hands back where its last draw left the source.
StreamRunResult StreamPlan(const GeneratorControls& controls, const RunPlan& plan, Output& output,
                           const StreamOptions& options);

// The run of controls as GenerateDataset makes it from a fresh state (lastSeed 0), in the same
// steps and with the same outcomes, but for any box count from 1 to kMaxStreamBoxes and with no
// box table: the output opened with services.openDataset receives the dataset file (header,
// records, footer, byte for byte what GenerateDataset writes) or another format (Head, the
// boxes, Tail). It is committed when the run completes and discarded when it does not; with
// commit false a completed output is only completed, for the caller to commit with the other
// outputs of its command (then *completed receives it).
// It is StreamPlan between the output's opening and its commit.
StreamRunResult RunIntoOutput(const GeneratorControls& controls, BoxFormat format,
                              const RunServices& services = RunServices(),
                              const ProgressReport& progress = nullptr, int workers = 1,
                              std::unique_ptr<Output>* completed = nullptr);

}  // namespace pelmora
