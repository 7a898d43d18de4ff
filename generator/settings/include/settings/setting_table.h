// The settings of a dataset, one descriptor a setting: the one place that names a setting's
// option, Python keyword, limits, the wording of its messages, its help and, for a family
// parameter, its header label and the field of the run that takes it.
//
// Read by validation (Validate), pelmora-gen's options and --help (and so the man page), the
// header's distribution line, and the Python module's keywords. A new setting is a row here and
// the code that uses its value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "laws/families.h"
#include "pelmora/settings.h"
#include "pelmora/status.h"

namespace pelmora {

enum class SettingType {
  kWhole,         // one whole number in [min, max]
  kTriple,        // one to three whole numbers X,Y,Z, each in [min, max]
  kReal,          // a real, digits with an optional full stop; in range when realHolds says so
  kTwoDecimals,   // a real with at most two decimals, finite as a single (the Gauss parameters)
  kFlag,          // on when given
  kDistribution,  // a distribution's name
};

struct SettingDescriptor {
  std::string_view option;  // --option; the Python keyword is the same with '_' for '-'
  char shortOption;         // -x, or 0
  SettingType type;
  std::string_view valueName;  // in --help: "N", "X,Y,Z"; empty for a flag
  // What the setting accepts, as messages say it: "--option: expected <accepted>, got '...'".
  std::string_view accepted;
  int64_t min = 0;  // kWhole and kTriple
  int64_t max = 0;
  bool (*realHolds)(double value) = nullptr;  // kReal

  // The field of Settings that holds the value: one of these, by type.
  int32_t Settings::*whole = nullptr;
  std::array<int32_t, 3> Settings::*triple = nullptr;
  double Settings::*real = nullptr;
  bool Settings::*flag = nullptr;

  // A family parameter: its family, the run's field that takes it (FamilySettings), and how
  // the header's distribution line shows it: "(<label>: value" and, in messages about that
  // line, "<noun>".
  Distribution family = Distribution::kUniform;
  double FamilySettings::*familyReal = nullptr;
  int32_t FamilySettings::*familyWhole = nullptr;
  std::string_view headerLabel;
  std::string_view headerNoun;

  // --help: what the setting is, after its option; the default follows in brackets where the
  // table's help line shows one.
  std::string_view help;
};

// Every setting of a dataset, in the order of Settings (and of Validate's checks).
std::span<const SettingDescriptor> SettingTable();

// The setting of that option name ("cluster-sigma"), or null.
const SettingDescriptor* FindSetting(std::string_view option);

// Whether the setting is a family's parameter (it has a field of FamilySettings).
bool IsFamilyParameter(const SettingDescriptor& setting);

// The parameters of one family, in the order of its header line.
std::span<const SettingDescriptor> FamilyParameters(Distribution family);

// The Python keyword of a setting: its option with underscores for dashes.
std::string KeywordOf(const SettingDescriptor& setting);

// Whether a family parameter's value lies in its range. REQUIRES: setting.family is a family.
bool FamilyValueHolds(const SettingDescriptor& setting, const FamilySettings& values);

// A setting outside its range: its option (without dashes) and what it accepts.
struct FamilySettingError {
  std::string name;
  std::string accepted;
};

// The first family parameter outside its range, in the table's order; none when all are good.
// Every parameter is checked, whatever the family (the defaults are good).
std::optional<FamilySettingError> CheckFamilySettings(const FamilySettings& settings);

// Sets the setting from the text of its option's value (a flag takes no text and is set):
// a whole number (decimal, an optional minus sign, nothing else) within the row's limits; one to
// three of them separated by commas, the axes not given keeping their values; a real as
// ParseFamilyReal reads it within the row's range; a number with at most two decimals; a
// distribution's name. A text the setting does not accept leaves settings as they were and is
// refused (kInvalidSetting) with "--option: expected <accepted>, got '<text>'".
Status SetFromText(const SettingDescriptor& setting, std::string_view text, Settings& settings);

// What the setting of that option accepts; empty for an unknown option.
std::string_view SettingAccepts(std::string_view option);

}  // namespace pelmora
