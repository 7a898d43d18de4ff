// A run's settings checked and its seed chosen: everything a run knows before its first box,
// and how a run ends.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "laws/box_stream.h"
#include "numbers/random_source.h"
#include "settings/generator_controls.h"

namespace pelmora {

// The application's title: the caption of its message boxes and the first line of its files.
inline constexpr const char* kApplicationTitle = "Pelmora 1.0";

inline constexpr const char* kRangeMessage = "High ranges for boxes out of world range!";

enum class RunEnd {
  kCompleted,  // the file is written and closed; the table and scene settings hold the run
  kRefused,    // the settings were refused before anything was written
  kFailed,     // the run stopped: the number did not convert, the file failed, or the boxes
               // did not fit within the attempt limits
};

struct RunResult {
  RunEnd end = RunEnd::kFailed;
  std::string message;                  // for the user; empty when completed
  int32_t seed = 0;                     // the seed of a completed run
  std::optional<int32_t> seedForField;  // a completed random-seed run: what spSeed shows now

  // A run that ended before completing, with its message.
  static RunResult Refused(std::string message) {
    return Ended(RunEnd::kRefused, std::move(message));
  }
  static RunResult Failed(std::string message) {
    return Ended(RunEnd::kFailed, std::move(message));
  }

 private:
  static RunResult Ended(RunEnd end, std::string message) {
    RunResult result;
    result.end = end;
    result.message = std::move(message);
    return result;
  }
};

// A run's settings checked and its seed chosen: everything a run knows before its first box.
struct RunPlan {
  BoxRecipe recipe;
  int32_t seed = 0;         // the seed the boxes are drawn from
  bool randomSeed = false;  // the seed was made from the clock
};

struct PlanOutcome {
  std::optional<RunPlan> plan;  // set when the run can go ahead
  RunResult failure;            // otherwise: refused (the settings) or failed (the conversion)
};


// Step 1, the range check, and the choices the window always holds (a dimension, a
// distribution, an exponent): the message of the refusal, or empty.
std::string RunRefusal(const GeneratorControls& controls);

// Steps 1, 2, 5 and 6 of a run, writing nothing: the range check and the choices (refused),
// the captured settings, the Gauss parameters converted in the user's number format (failed),
// and the seed, made from clockSeconds plus lastSeed when it is random. Any box count
// is planned; the box table's limit is GenerateDataset's.
PlanOutcome PlanRun(const GeneratorControls& controls, int32_t lastSeed,
                    const std::function<int32_t()>& clockSeconds = ClockSeconds);

}  // namespace pelmora
