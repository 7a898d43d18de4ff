#include "settings/run_plan.h"

#include <optional>
#include <string>

#include "laws/distributions.h"
#include "numbers/numeric.h"
#include "numbers/str_to_float.h"
#include "settings/setting_table.h"

namespace pelmora {

std::string RunRefusal(const GeneratorControls& c) {
  const int32_t kind = DistributionKindOf(c);
  // 1. Range check, X then Y then Z, whatever the dimension. Parcel cuts the world into its
  // boxes: the high ranges do not apply to it.
  if (kind != kParcel && (c.spHighX >= c.spWorldX.value || c.spHighY >= c.spWorldY.value ||
                          c.spHighZ >= c.spWorldZ.value)) {
    return kRangeMessage;
  }
  // Refused rather than guessed when a caller leaves them out.
  if (c.rgDimension < 0 || c.rgDimension > 2) return "Choose a dimension: 1D, 2D or 3D.";
  if (c.rbDist < 0 || c.rbDist > 2 || (c.family != 0 && !IsFamily(c.family))) {
    return "Choose a distribution: Uniform, Gauss or Skewed.";
  }
  if (kind == kSkewed && (c.rgExponent < 0 || c.rgExponent > 1)) {
    return "Choose an exponent for the skewed distribution: p = 1 or p = 2.";
  }
  if (IsFamily(kind)) {
    if (const auto error = CheckFamilySettings(c.families)) {
      return "--" + error->name + ": expected " + error->accepted;
    }
  }
  const int32_t world[3] = {c.spWorldX.value, c.spWorldY.value, c.spWorldZ.value};
  return FamilyRefusal(kind, c.families, c.rgDimension + 1, world, c.spBoxes.value,
                       !c.cbVarBoxSize);
}

PlanOutcome PlanRun(const GeneratorControls& c, int32_t lastSeed, const std::function<int32_t()>& clockSeconds) {
  PlanOutcome outcome;
  if (std::string refusal = RunRefusal(c); !refusal.empty()) {
    outcome.failure = RunResult::Refused(std::move(refusal));
    return outcome;
  }
  // 2. Capture the settings.
  RunPlan plan;
  BoxRecipe& recipe = plan.recipe;
  recipe.dimension = c.rgDimension + 1;
  recipe.boxCount = c.spBoxes.value;
  recipe.world[0] = c.spWorldX.value;
  recipe.world[1] = c.spWorldY.value;
  recipe.world[2] = c.spWorldZ.value;
  recipe.high[0] = c.spHighX;
  recipe.high[1] = c.spHighY;
  recipe.high[2] = c.spHighZ;
  recipe.variableSize = c.cbBoxSize;
  recipe.zeroSizeAllowed = !c.cbVarBoxSize;

  // 5. The distribution.
  recipe.kind = DistributionKindOf(c);
  recipe.families = c.families;
  if (recipe.kind == kGauss) {
    // The mean, then the sigma: the first that is not a number is the one the run names.
    for (const std::string* text : {&c.edMean, &c.edSigma}) {
      const std::optional<Extended> value = TryStrToFloat(*text, c.decimalSeparator);
      if (!value) {
        outcome.failure = RunResult::Failed(ConvertMessage(*text));
        return outcome;
      }
      (text == &c.edMean ? recipe.param1 : recipe.param2) = static_cast<float>(*value);
    }
  } else if (recipe.kind == kSkewed) {
    recipe.param1 = static_cast<float>(c.rgExponent + 1);
  }

  // 6. The seed. A random one is drawn from a source of its own: Seed sets the whole state, so
  // the run's draws follow from the seed alone.
  if (c.rbSeedConstant) {
    plan.seed = c.spSeed;
  } else {
    RandomSource random(static_cast<uint32_t>(WrapAdd(clockSeconds(), lastSeed)));
    plan.seed = random.Next15() % 65535 + 1;  // 1..32768
    plan.randomSeed = true;
  }
  outcome.plan = plan;
  return outcome;
}

}  // namespace pelmora
