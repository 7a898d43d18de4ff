#include "settings/run_plan.h"

#include <cmath>
#include <optional>
#include <string>

#include "laws/distributions.h"
#include "numbers/numeric.h"
#include "numbers/str_to_float.h"
#include "settings/setting_values.h"

namespace pelmora {

Status RunRefusal(const Settings& s) {
  const auto kind = static_cast<int32_t>(s.distribution);
  std::string refusal = FamilyRefusal(kind, s.dimension, s.world.data(), s.boxes,
                                      s.allowZeroSize);
  if (refusal.empty()) return Status::Ok();
  return Status::Refused(std::move(refusal));
}

float GaussParameter(double value) {
  if (!std::isfinite(value)) return static_cast<float>(value);
  const std::optional<Extended> read = TryStrToFloat(ShortestDecimal(value), ".");
  return read ? static_cast<float>(*read) : static_cast<float>(value);
}

RunPlan PlanRun(const Settings& s, const SeedChoice& choice,
                const std::function<int32_t()>& clockSeconds) {
  // 2. The settings, of all three axes whatever the dimension.
  RunPlan plan;
  BoxRecipe& recipe = plan.recipe;
  recipe.dimension = s.dimension;
  recipe.boxCount = s.boxes;
  for (int axis = 0; axis < 3; ++axis) {
    recipe.world[axis] = s.world[axis];
    recipe.high[axis] = s.high[axis];
  }
  recipe.variableSize = s.variable;
  recipe.zeroSizeAllowed = s.allowZeroSize;

  // 5. The distribution.
  recipe.kind = static_cast<int32_t>(s.distribution);
  recipe.families = FamiliesOf(s);
  if (recipe.kind == kGauss) {
    recipe.param1 = GaussParameter(s.mean);
    recipe.param2 = GaussParameter(s.sigma);
  } else if (recipe.kind == kSkewed) {
    recipe.param1 = static_cast<float>(s.exponent);
  }

  // 6. The seed. A random one is drawn from a source of its own: Seed sets the whole state, so
  // the run's draws follow from the seed alone.
  if (!choice.random) {
    plan.seed = s.seed;
  } else {
    RandomSource random(static_cast<uint32_t>(WrapAdd(clockSeconds(), choice.lastSeed)));
    plan.seed = random.Next15() % 65535 + 1;  // 1..32768
    plan.randomSeed = true;
  }
  return plan;
}

}  // namespace pelmora
