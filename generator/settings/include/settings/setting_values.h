// The settings' values as messages and headers show them, and the family parameters of Settings
// gathered as the laws take them. Internal: not installed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "laws/families.h"
#include "pelmora/settings.h"

namespace pelmora {

// "--option: expected <what the option accepts>, got '<got>'", as pelmora-gen says it for the
// options of Settings ("dimension", "world", "boxes", "high", "distribution", "mean", "sigma",
// "exponent", "seed").
std::string ExpectedMessage(std::string_view option, std::string_view got);

// The shortest decimal with a full stop (no exponent) that reads back as the same double:
// "350", "0.25", "-0"; "nan", "inf" or "-inf" for those.
std::string ShortestDecimal(double value);

// The double nearest a decimal text with a full stop, or NaN when text is not one.
double ParseDecimal(std::string_view text);

// The text a mean or sigma is written as: ShortestDecimal, when that has at most two decimals
// and stays finite as a single; else nothing.
std::optional<std::string> TwoDecimalText(double value);

// The family parameters of settings (the settings table's rows that have them).
FamilySettings FamiliesOf(const Settings& settings);
// Sets the family parameters of settings from families.
void SetFamilies(Settings& settings, const FamilySettings& families);

}  // namespace pelmora
