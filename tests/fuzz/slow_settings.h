// Settings that make a run slow in a fuzz build, and how often fuzzers may run them.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>

#include "window_run/box_table.h"
#include "laws/distributions.h"
#include "window_run/generation_run.h"
#include "numbers/str_to_float.h"

namespace pelmora {

// The chance that one attempt fits on one axis, roughly, from the laws of the extent and of the
// position: 0 where no attempt can fit.
inline double AxisChance(const Settings& s, int32_t axis, const std::optional<Extended>& mean,
                         const std::optional<Extended>& sigma) {
  const double w = s.world[axis];
  const double h = s.high[axis];
  if (w <= 1) return 0.0;
  // Extents: fixed h, or (variable) 1..|h|, 1 for h = 0.
  double smallest = h;
  double largest = h;
  if (s.variable) {
    smallest = 1.0;
    largest = h == 0 ? 1.0 : std::fabs(h);
  } else if (h < 0 || (h == 0 && !s.allowZeroSize)) {
    return 0.0;  // high below low, or a zero size where none is allowed
  }
  const double fitting = std::min(largest, w - 1) - smallest + 1;
  const double extentChance = std::clamp(fitting / (largest - smallest + 1), 0.0, 1.0);
  if (s.dimension == 3) return extentChance;  // a 3D box is moved back inside instead
  const double extent = s.variable ? (1 + std::min(largest, w - 1)) / 2 : h;
  const double room = w - extent;  // positions 1..room fit
  if (room < 1) return 0.0;
  double positionChance = 1.0;
  // The families spread their positions over the world, roughly as the uniform law does.
  if (s.distribution != Distribution::kGauss && s.distribution != Distribution::kSkewed) {
    positionChance = room / w;
  }
  if (s.distribution == Distribution::kGauss && mean && sigma && Abs(*mean) < 0x1p31) {
    const double m = static_cast<double>(*mean);
    const double deviation = std::fabs(static_cast<double>(*sigma));
    positionChance = deviation == 0 ? (std::trunc(m) <= room ? 1.0 : 0.0)
                                    : 0.5 * std::erfc((m - room) / (deviation * std::sqrt(2.0)));
  }
  return extentChance * positionChance;
}

// Settings under which box 1 cannot be placed, or only after very many attempts, or whose laws
// take long to build: such a run costs up to a few seconds here (kMaxAttemptsPerBox draws of
// instrumented code) where others take a millisecond. A heuristic, not an oracle: it only
// decides how often such settings run (SlowRunBudget).
inline bool LikelySlow(const WindowRequest& r) {
  const Settings& s = r.settings;
  const auto kind = static_cast<int32_t>(s.distribution);
  // Parcel cuts the world into its boxes: it draws no positions that could miss.
  if (s.dimension < 1 || s.dimension > 3 || kind < kUniform || kind >= kParcel) return false;
  if (s.boxes <= 0 || s.boxes > BoxTable::kCapacity) return false;
  if (s.high[0] >= s.world[0] || s.high[1] >= s.world[1] || s.high[2] >= s.world[2]) {
    return false;  // refused at once
  }
  const auto mean = TryStrToFloat(r.meanText, r.decimalSeparator);
  const auto sigma = TryStrToFloat(r.sigmaText, r.decimalSeparator);
  double chance = 1.0;
  for (int32_t axis = 0; axis < s.dimension; ++axis) {
    // The skewed law of exponent 1 sums about two million terms for a world that large.
    if (kind == kSkewed && s.exponent == 1 && s.world[axis] > (1 << 20)) return true;
    chance *= AxisChance(s, axis, mean, sigma);
  }
  return chance < 1e-3;
}

// Whether likely slow settings may run now: the first time in a process always, so that any
// such input replays alone; after that only while they have taken at most a tenth of the time
// since that first run.
class SlowRunBudget {
 public:
  bool Allowed() const {
    if (!started_) return true;
    return spent_ * 10 <= Clock::now() - start_;
  }
  void Spent(std::chrono::steady_clock::duration duration) {
    if (!started_) start_ = Clock::now() - duration;
    started_ = true;
    spent_ += duration;
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool started_ = false;
  Clock::time_point start_;
  Clock::duration spent_{0};
};

}  // namespace pelmora
