#include "window_run/generation_run.h"

#include <algorithm>
#include <string>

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

}  // namespace

RunResult GenerateDataset(const GeneratorControls& c, GeneratorState& state,
                          const RunServices& services) {
  if (std::string refusal = RunRefusal(c); !refusal.empty())
    return RunResult::Refused(std::move(refusal));
  if (c.spBoxes.value > BoxTable::kCapacity) {
    return RunResult::Refused("Cannot create " + std::to_string(c.spBoxes.value) +
                              " boxes: at most " + std::to_string(BoxTable::kCapacity) +
                              " fit in the box table.");
  }

  // 3. Open the output. Nothing reaches the named file unless the run completes.
  const std::unique_ptr<Output> output = services.openDataset(c.edfName);
  if (!output->status().ok()) return RunResult::Failed(output->status().message());

  // 2., 5. and 6.: the settings, the distribution parameters and the seed.
  const PlanOutcome planned = PlanRun(c, state.sceneSettings.lastSeed, services);
  if (!planned.plan) {
    output->Discard();
    return planned.failure;
  }
  const RunPlan& plan = *planned.plan;
  const BoxRecipe& recipe = plan.recipe;

  // 4. to 9.: the header, the boxes, each written as it is accepted and kept in the pending
  // table, and the footer; then the file complete and in place. The run draws from a source of
  // its own, seeded as the process's would be (Seed sets the whole state), which replaces the
  // process's on completion.
  PendingTable pending(state.pendingBoxes, recipe.dimension);
  StreamOptions options;
  options.limits = AttemptLimits{services.maxAttemptsPerBox, services.maxAttemptsPerRun};
  options.tap = &pending;
  const StreamRunResult streamed = StreamPlan(c, plan, *output, options);
  if (streamed.run.end != RunEnd::kCompleted) {
    output->Discard();
    return streamed.run;
  }
  if (const Status committed = output->Commit(); !committed.ok()) {
    return RunResult::Failed(committed.message());
  }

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
  state.randomSource = streamed.randomSource;

  RunResult result;
  result.end = RunEnd::kCompleted;
  result.seed = plan.seed;
  if (plan.randomSeed) result.seedForField = plan.seed;
  return result;
}

}  // namespace pelmora
