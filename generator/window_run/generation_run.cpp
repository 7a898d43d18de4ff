#include "window_run/generation_run.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "base/quoted.h"
#include "laws/distributions.h"
#include "numbers/str_to_float.h"
#include "run/stream_run.h"

namespace pelmora {

namespace {

// Keeps each box in the pending table; the run writes its record line.
class PendingTable final : public BoxConsumer {
 public:
  PendingTable(BoxTable& pending, int32_t dimension) : pending_(pending), dimension_(dimension) {}

  bool Accept(int64_t first, std::span<const Box> boxes) override {
    int64_t number = first;
    for (const Box& box : boxes) {
      SetBoxCorners(pending_[static_cast<int32_t>(number++)], box.low[0], box.low[1], box.low[2],
                    box.high[0], box.high[1], box.high[2], dimension_);
    }
    return true;
  }

 private:
  BoxTable& pending_;
  int32_t dimension_;
};

// 1. The window's checks: the range check, X then Y then Z whatever the dimension, then a choice
// in each radio group the run reads (refused rather than guessed when a caller leaves one out),
// then the box table's capacity.
Status WindowRefusal(const Settings& s) {
  const auto kind = static_cast<int32_t>(s.distribution);
  for (int axis = 0; axis < 3; ++axis) {
    if (s.high[axis] >= s.world[axis]) return Status::InvalidSetting(kRangeMessage);
  }
  if (s.dimension < 1 || s.dimension > 3) {
    return Status::InvalidSetting("Choose a dimension: 1D, 2D or 3D.");
  }
  // The window offers the three laws; the families are pelmora-gen's and the library's.
  if (kind < kUniform || kind > kSkewed) {
    return Status::InvalidSetting("Choose a distribution: Uniform, Gauss or Skewed.");
  }
  if (kind == kSkewed && (s.exponent < 1 || s.exponent > 2)) {
    return Status::InvalidSetting(
        "Choose an exponent for the skewed distribution: p = 1 or p = 2.");
  }
  if (s.boxes > BoxTable::kCapacity) {
    return Status::InvalidSetting("Cannot create " + std::to_string(s.boxes) +
                                  " boxes: at most " + std::to_string(BoxTable::kCapacity) +
                                  " fit in the box table.");
  }
  return Status::Ok();
}

// A Gauss parameter whose value rounds to an infinite single: the header could not record it
// and no run could use it. (The largest single is about 3.4028235E38.)
std::string SingleRangeMessage(std::string_view parameter, std::string_view text) {
  return "The Gauss " + std::string(parameter) + " " + QuoteExcerpt(text) +
         " is out of range: it must lie between about -3.4E38 and 3.4E38. No dataset was written.";
}

}  // namespace

bool RefusedBeforeOpening(const Status& status) {
  return status.code() == StatusCode::kInvalidSetting;
}

StatusOr<WindowRun> GenerateDataset(const WindowRequest& request, GeneratorState& state,
                                    const RunServices& services) {
  if (Status refused = WindowRefusal(request.settings); !refused.ok()) return refused;

  // 3. Open the output. Nothing reaches the named file unless the run completes.
  const std::unique_ptr<Output> output = services.openDataset(request.outputName);
  if (!output->status().ok()) return output->status();

  // 5. The Gauss parameters, the mean first: the first text that is not a number is the one the
  // run names. A value converted in the user's format is a single: it stays itself in the plan.
  Settings settings = request.settings;
  if (settings.distribution == Distribution::kGauss) {
    for (const std::string* text : {&request.meanText, &request.sigmaText}) {
      const bool mean = text == &request.meanText;
      const std::optional<Extended> value = TryStrToFloat(*text, request.decimalSeparator);
      if (!value) {
        output->Discard();
        return Status::Unreadable(ConvertMessage(*text));
      }
      const float single = static_cast<float>(*value);
      if (!std::isfinite(single)) {
        output->Discard();
        return Status::Unreadable(SingleRangeMessage(mean ? "mean" : "sigma", *text));
      }
      (mean ? settings.mean : settings.sigma) = single;
    }
  }
  // 2. and 6.: the settings and the seed.
  const RunPlan plan = PlanRun(settings, SeedChoice{request.randomSeed, state.sceneSettings.lastSeed},
                               services.clockSeconds);
  const BoxRecipe& recipe = plan.recipe;

  // 4. to 9.: the header, the boxes, each written as it is accepted and kept in the pending
  // table, and the footer; then the file complete and in place. The run draws from a source of
  // its own, seeded as the process's would be (Seed sets the whole state), which replaces the
  // process's on completion.
  PendingTable pending(state.pendingBoxes, recipe.dimension);
  StreamOptions options;
  options.limits = services.attemptLimits;
  options.tap = &pending;
  options.outputName = request.outputName;
  const StatusOr<StreamedRun> streamed = StreamPlan(plan, *output, options);
  if (!streamed.ok()) {
    output->Discard();
    return streamed.status();
  }
  if (Status committed = output->Commit(); !committed.ok()) return committed;

  // The run completed: it now replaces the last run.
  // The pending table becomes the table; the entries above this run's count come over from
  // the table it replaces.
  const int32_t stored = recipe.boxCount > 0 ? recipe.boxCount : 0;
  state.boxTable.Swap(state.pendingBoxes);
  state.boxTable.CopyEntries(state.pendingBoxes, stored + 1, state.highestEntry);
  state.highestEntry = std::max(state.highestEntry, stored);
  state.sceneSettings.boxCount = recipe.boxCount;
  state.sceneSettings.worldX = recipe.world[0];
  state.sceneSettings.worldY = recipe.world[1];
  state.sceneSettings.worldZ = recipe.world[2];
  state.sceneSettings.lastSeed = plan.seed;
  state.randomSource = streamed->randomSource;
  return WindowRun{plan.seed, plan.randomSeed};
}

}  // namespace pelmora
