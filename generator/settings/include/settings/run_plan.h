// A run's settings checked and its seed chosen: everything a run knows before its first box.
#pragma once

#include <cstdint>
#include <functional>

#include "laws/box_stream.h"
#include "numbers/random_source.h"
#include "pelmora/settings.h"
#include "pelmora/status.h"

namespace pelmora {

// The application's title: the caption of its message boxes and the first line of its files.
inline constexpr const char* kApplicationTitle = "Pelmora 1.0";

inline constexpr const char* kRangeMessage = "High ranges for boxes out of world range!";

// How a run's seed is chosen: the seed of its settings, or a random one made from the clock
// plus the last seed (the window's "Random" seed, pelmora-gen without --seed).
struct SeedChoice {
  bool random = false;
  int32_t lastSeed = 0;
};

// A run's settings checked and its seed chosen: everything a run knows before its first box.
struct RunPlan {
  BoxRecipe recipe;
  int32_t seed = 0;         // the seed the boxes are drawn from
  bool randomSeed = false;  // the seed was made from the clock
};

// What a distribution family refuses of settings that are each within their limits: too many
// boxes for parcel's tree, say. Refused, or ok.
Status RunRefusal(const Settings& settings);

// The single-precision number a Gauss parameter is drawn with: the float nearest the shortest
// decimal that reads back as value, so a value read from a header or typed as text gives the
// float that text gives, and a value that is a float gives itself.
float GaussParameter(double value);

// The plan of settings that passed their front end's checks and RunRefusal: the settings as the
// boxes are drawn from them, and the seed, made from clockSeconds plus choice.lastSeed when it is
// random (1..32768). Any box count is planned.
RunPlan PlanRun(const Settings& settings, const SeedChoice& choice,
                const std::function<int32_t()>& clockSeconds = ClockSeconds);

}  // namespace pelmora
