// pelmora-gen's run: the boxes of the settings formatted straight into an output as they are
// made, with no box table, so a run of any length takes the same memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "formats/box_formats.h"
#include "run/run_services.h"
#include "pelmora/settings.h"
#include "settings/run_plan.h"
#include "settings/setting_checks.h"

namespace pelmora {

inline constexpr int32_t kMaxStreamBoxes = static_cast<int32_t>(kBoxesSetting.max);

// A completed run.
struct StreamedRun {
  RunPlan plan;               // what it made: its settings and seed
  RandomSource randomSource;  // where its last draw left the source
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
  // The file name the dataset file's header records.
  std::string outputName;
};

// The one run: the boxes of plan, drawn from a source seeded with plan.seed, into output, which
// the caller opened and commits or discards as its command decides: the dataset file (its header
// from plan and options.outputName, the records, the footer) or another format (Head, the boxes,
// Tail). Fails with the output's message (kIoError) or the attempt limits' (kRefused); a
// completed run hands back where its last draw left the source.
StatusOr<StreamedRun> StreamPlan(const RunPlan& plan, Output& output, const StreamOptions& options);

// What RunIntoOutput makes, besides its settings.
struct RunRequest {
  SeedChoice seed;                       // lastSeed 0: a fresh state, as at start
  std::string outputName = "Output.txt";  // opened with services.openDataset
  BoxFormat format = BoxFormat::kPelmora;
  ProgressReport progress;  // may be empty
  int workers = 1;
  // Null: the output is committed when the run completes. Otherwise it is only completed, and
  // handed over here, for the caller to commit with the other outputs of its command.
  std::unique_ptr<Output>* completed = nullptr;
};

// A run of settings for any box count from 1 to kMaxStreamBoxes, with no box table: the settings
// checked (Validate, then RunRefusal: kInvalidSetting or kRefused, before anything is opened),
// the output opened with services.openDataset, the plan made and streamed into it (StreamPlan);
// discarded when the run fails. The dataset file of a run with the window's settings is byte for
// byte what GenerateDataset writes.
StatusOr<StreamedRun> RunIntoOutput(const Settings& settings, const RunRequest& request,
                                    const RunServices& services = RunServices());

}  // namespace pelmora
