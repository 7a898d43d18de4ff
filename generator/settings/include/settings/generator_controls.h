// The settings of a run as the window's controls hold them: the snapshot every front end hands
// to the run today.
#pragma once

#include <cstdint>
#include <string>

#include "laws/families.h"

namespace pelmora {

// What a spin edit holds when the run reads it: its value and its limits.
struct SpinEditValue {
  int32_t value = 0;
  int32_t minValue = 0;
  int32_t maxValue = 0;
};

// A snapshot of the controls a run reads, by their names in the window. The defaults are the
// window's values at start. Values are as the fields read them, which may lie outside their
// limits while typed text has not yet been brought into range.
struct GeneratorControls {
  SpinEditValue spWorldX{700, 1, 100000};
  SpinEditValue spWorldY{700, 1, 100000};
  SpinEditValue spWorldZ{50, 1, 100000};
  SpinEditValue spBoxes{200, 1, 100000};
  int32_t spHighX = 20;
  int32_t spHighY = 20;
  int32_t spHighZ = 20;
  bool cbBoxSize = false;    // "Variable size of Boxes"
  bool cbVarBoxSize = true;  // "Non-zero boxes", read also while disabled
  int32_t rgDimension = 2;   // 0, 1, 2 for 1D, 2D, 3D
  int32_t rbDist = 0;        // 0 "Uniform", 1 "Gauss", 2 "Skewed"
  std::string edMean = "350.00";
  std::string edSigma = "100.00";
  int32_t rgExponent = 0;  // 0 "p = 1 (Zipf)", 1 "p = 2 (Skewed)"
  bool rbSeedConstant = false;
  int32_t spSeed = 1;
  std::string edfName = "Output.txt";
  std::string decimalSeparator = ".";  // the user's, for edMean and edSigma
  // The distribution families (kDiagonal to kParcel), which pelmora-gen and the library offer
  // beyond the window's three distributions: a family chosen here replaces rbDist's law; 0
  // chooses none. The window leaves both at their defaults.
  int32_t family = 0;
  FamilySettings families;
};

// The distribution kind a run draws with: the family when one is chosen, else rbDist's item.
inline int32_t DistributionKindOf(const GeneratorControls& c) {
  return c.family != 0 ? c.family : c.rbDist;
}

}  // namespace pelmora
