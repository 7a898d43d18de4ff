/*
 * Implements the public settings functions on top of the setting table: distribution names,
 * decimal text in both directions, copying family parameters between Settings and FamilySettings,
 * and Validate. Validate checks each field against the same limits the options use, roughly in
 * table order. It builds the same "expected ..., got ..." message a refused option would give, so
 * settings filled in by code are refused in the words of the command line.
 */
#include "pelmora/settings.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <string>

#include "laws/families.h"
#include "settings/run_plan.h"
#include "settings/setting_checks.h"
#include "settings/setting_table.h"
#include "settings/setting_values.h"

namespace pelmora {

namespace {

// pelmora-gen's limits and words, from the checks its options and the header reading share.
static_assert(kWorldSetting.max == kMaxWorldSize && kHighSetting.max == kMaxWorldSize);
static_assert(kBoxesSetting.max == kMaxBoxes && kSeedSetting.max == kMaxSeed);

// Always prints all three axes, so a refusal for world or high quotes the whole triple.
std::string Triple(const std::array<int32_t, 3>& values) {
  return std::to_string(values[0]) + "," + std::to_string(values[1]) + "," +
         std::to_string(values[2]);
}

bool InRange(int32_t value, const WholeNumberSetting& setting) {
  return value >= setting.min && value <= setting.max;
}

// Calls visit with each family parameter of the settings table.
template <typename Visit>
void ForEachFamilyField(Visit visit) {
  // Makes one visit call per family row, passing that row's Settings member pointer and
  // FamilySettings member pointer. FamiliesOf and SetFamilies copy over these same pairs in
  // opposite directions.
  for (const SettingDescriptor& row : SettingTable()) {
    if (row.familyReal != nullptr) visit(row.real, row.familyReal);
    if (row.familyWhole != nullptr) visit(row.whole, row.familyWhole);
  }
}

// The family setting of that option name as a message shows it.
std::string FamilyValueText(const Settings& s, std::string_view option) {
  const SettingDescriptor* row = FindSetting(option);
  if (row == nullptr) return std::string();
  // A real row is printed with ShortestDecimal and a whole row in plain decimal; an unknown option
  // gives empty text.
  return row->real != nullptr ? ShortestDecimal(s.*row->real) : std::to_string(s.*row->whole);
}

}  // namespace

const char* DistributionName(Distribution distribution) {
  return DistributionKindName(static_cast<int32_t>(distribution));
}

std::optional<Distribution> ParseDistribution(std::string_view name) {
  const std::optional<int32_t> kind = DistributionKindNamed(name);
  if (!kind) return std::nullopt;
  return static_cast<Distribution>(*kind);
}

std::string ExpectedMessage(std::string_view option, std::string_view got) {
  const std::string_view accepted = SettingAccepts(option);
  return "--" + std::string(option) + ": " +
         ExpectedGot(accepted.empty() ? "a valid value" : accepted, got);
}

std::string ShortestDecimal(double value) {
  if (std::isnan(value)) return "nan";
  // Fixed notation of the largest doubles needs over 300 digits, hence the 400-byte buffer;
  // infinity prints as "inf".
  char text[400];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return error == std::errc() ? std::string(text, end) : std::string("?");
}

double ParseDecimal(std::string_view text) {
  double value = NAN;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : NAN;
}

FamilySettings FamiliesOf(const Settings& s) {
  FamilySettings families;
  ForEachFamilyField([&](auto setting, auto family) { families.*family = s.*setting; });
  return families;
}

void SetFamilies(Settings& s, const FamilySettings& families) {
  ForEachFamilyField([&](auto setting, auto family) { s.*setting = families.*family; });
}

std::optional<std::string> TwoDecimalText(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  std::string text = ShortestDecimal(value);
  // The shortest round-trip text decides the check: 0.1 prints as "0.1" and passes, while 0.125
  // prints as "0.125" and fails.
  if (!IsTwoDecimalNumber(text)) return std::nullopt;
  return text;
}

Status Validate(const Settings& s) {
  if (!InRange(s.dimension, kDimensionSetting)) {
    return Status::InvalidSetting(ExpectedMessage("dimension", std::to_string(s.dimension)));
  }
  for (int32_t size : s.world) {
    if (!InRange(size, kWorldSetting)) {
      return Status::InvalidSetting(ExpectedMessage("world", Triple(s.world)));
    }
  }
  if (!InRange(s.boxes, kBoxesSetting)) {
    return Status::InvalidSetting(ExpectedMessage("boxes", std::to_string(s.boxes)));
  }
  for (int32_t size : s.high) {
    if (!InRange(size, kHighSetting)) {
      return Status::InvalidSetting(ExpectedMessage("high", Triple(s.high)));
    }
  }
  // A distribution value with no name is refused, and the message quotes its number.
  if (DistributionName(s.distribution) == nullptr) {
    return Status::InvalidSetting(
        ExpectedMessage("distribution", std::to_string(static_cast<int32_t>(s.distribution))));
  }
  if (!TwoDecimalText(s.mean)) return Status::InvalidSetting(ExpectedMessage("mean", ShortestDecimal(s.mean)));
  if (!TwoDecimalText(s.sigma)) return Status::InvalidSetting(ExpectedMessage("sigma", ShortestDecimal(s.sigma)));
  if (!InRange(s.exponent, kExponentSetting)) {
    return Status::InvalidSetting(ExpectedMessage("exponent", std::to_string(s.exponent)));
  }
  if (!InRange(s.seed, kSeedSetting)) {
    return Status::InvalidSetting(ExpectedMessage("seed", std::to_string(s.seed)));
  }
  const FamilySettings families = FamiliesOf(s);
  if (const auto error = CheckFamilySettings(families)) {
    return Status::InvalidSetting(ExpectedMessage(error->name, FamilyValueText(s, error->name)));
  }
  // Checked only after every range, so a range error is reported first.
  if (s.distribution == Distribution::kSierpinski && s.dimension == 1) {
    return Status::InvalidSetting(kSierpinskiDimensionMessage);
  }
  // For parcel the high ranges need not lie below the world size. Every other distribution needs
  // high below world on all three axes, whatever the dimension.
  if (s.distribution == Distribution::kParcel) return Status::Ok();
  for (int32_t axis = 0; axis < 3; ++axis) {
    if (s.high[axis] >= s.world[axis]) return Status::InvalidSetting(kRangeMessage);
  }
  return Status::Ok();
}

}  // namespace pelmora
