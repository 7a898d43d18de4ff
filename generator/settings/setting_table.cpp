/*
 * Holds the single table of command-line settings and reads values into Settings through it. Each
 * row is built by a constexpr helper that fills a SettingDescriptor with the option names, the
 * accepted wording and a member pointer to the Settings field it writes. Family rows also point
 * into FamilySettings and carry a header label and noun. SetFromText dispatches on the row type to
 * parse and store a text. FamilyParameters and CheckFamilySettings walk the family rows, which sit
 * together from kFirstFamilyRow on, grouped by family.
 */
#include "settings/setting_table.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <optional>

#include "settings/setting_checks.h"

namespace pelmora {

namespace {

// Range predicates for family reals. NaN fails each of them, because every comparison with NaN is
// false.
bool FromZeroToOne(double value) {
  return value >= 0.0 && value <= 1.0;
}
// The isfinite test is needed because infinity passes value > 0.
bool Positive(double value) {
  return value > 0.0 && std::isfinite(value);
}
// Open interval: 0 and 0.5 themselves are refused.
bool ParcelSplit(double value) {
  return value > 0.0 && value < 0.5;
}

using T = SettingType;
using S = Settings;
using F = FamilySettings;
// Short names for the four families whose parameters make up the tail of the table.
constexpr Distribution kDiagonal = Distribution::kDiagonal;
constexpr Distribution kBit = Distribution::kBit;
constexpr Distribution kClustered = Distribution::kClustered;
constexpr Distribution kParcel = Distribution::kParcel;

// A whole-number row; the limits come from the checks a header line shares (setting_checks.h).
constexpr SettingDescriptor Whole(std::string_view option, char shortOption,
                                  std::string_view valueName, const WholeNumberSetting& limits,
                                  int32_t S::*field, std::string_view help) {
  // The accepted wording is the shared check's own, so a refused option and a refused header value
  // use the same words.
  SettingDescriptor row{option, shortOption, T::kWhole, valueName, limits.accepted};
  row.min = limits.min;
  row.max = limits.max;
  row.whole = field;
  row.help = help;
  return row;
}

constexpr SettingDescriptor Triple(std::string_view option, char shortOption,
                                   std::string_view accepted, const WholeNumberSetting& limits,
                                   std::array<int32_t, 3> S::*field, std::string_view help) {
  // The value name is always "X,Y,Z". Unlike in Whole, the accepted wording is passed in
  // separately rather than taken from limits.
  SettingDescriptor row{option, shortOption, T::kTriple, "X,Y,Z", accepted};
  row.min = limits.min;
  row.max = limits.max;
  row.triple = field;
  row.help = help;
  return row;
}

constexpr SettingDescriptor Flag(std::string_view option, bool S::*field,
                                 std::string_view help) {
  // A flag has no short option, value name or accepted text; SetFromText sets its member to true
  // whatever text comes with it.
  SettingDescriptor row{option, 0, T::kFlag, "", ""};
  row.flag = field;
  row.help = help;
  return row;
}

constexpr SettingDescriptor TwoDecimals(std::string_view option, std::string_view valueName,
                                        std::string_view accepted, double S::*field,
                                        std::string_view help) {
  // Two-decimal rows carry no range or predicate: the format check in TwoDecimalValue is their
  // only check.
  SettingDescriptor row{option, 0, T::kTwoDecimals, valueName, accepted};
  row.real = field;
  row.help = help;
  return row;
}

constexpr SettingDescriptor FamilyReal(std::string_view option, std::string_view valueName,
                                       std::string_view accepted, bool (*holds)(double),
                                       double S::*field, Distribution family,
                                       double F::*familyField, std::string_view label,
                                       std::string_view noun, std::string_view help) {
  // realHolds is the range test that both SetFromText and FamilyValueHolds call. The family and
  // familyReal fields let FamiliesOf and SetFamilies pair this Settings member with its
  // FamilySettings member.
  SettingDescriptor row{option, 0, T::kReal, valueName, accepted};
  row.realHolds = holds;
  row.real = field;
  row.family = family;
  row.familyReal = familyField;
  row.headerLabel = label;
  row.headerNoun = noun;
  row.help = help;
  return row;
}

constexpr SettingDescriptor FamilyWhole(std::string_view option, std::string_view valueName,
                                        std::string_view accepted, int64_t min, int64_t max,
                                        int32_t S::*field, Distribution family,
                                        int32_t F::*familyField, std::string_view label,
                                        std::string_view noun, std::string_view help) {
  // The limits come in as plain numbers rather than from a shared check; FamilyValueHolds tests
  // against the same min and max.
  SettingDescriptor row{option, 0, T::kWhole, valueName, accepted, min, max};
  row.whole = field;
  row.family = family;
  row.familyWhole = familyField;
  row.headerLabel = label;
  row.headerNoun = noun;
  row.help = help;
  return row;
}

constexpr SettingDescriptor DistributionRow() {
  // This is the only row of type kDistribution; its text is read by ParseDistribution.
  SettingDescriptor row{"distribution", 0, T::kDistribution, "D", kDistributionAccepted};
  row.help = "uniform, gauss or skewed (uniform)";
  return row;
}

// Table order matters. CheckFamilySettings reports the first failing family row in this order, and
// FamilyParameters needs each family's rows to be contiguous.
constexpr SettingDescriptor kTable[] = {
    Whole("dimension", 'd', "D", kDimensionSetting, &S::dimension,
          "1, 2 or 3: intervals, rectangles or cuboids (3)"),
    Triple("world", 'w', "one to three whole numbers X,Y,Z from 1 to 100000", kWorldSetting,
           &S::world,
           "world size per axis, each 1..100000 (700,700,50); fewer than\n"
           "three numbers keep the defaults of the rest"),
    Whole("boxes", 'n', "N", kBoxesSetting, &S::boxes, "number of boxes, 1..2147483647 (200)"),
    Triple("high", 0, "one to three whole numbers X,Y,Z from 1 to 100000", kHighSetting, &S::high,
           "high ranges of the box size, each 1..100000 and below the world\n"
           "size of its axis (20,20,20)"),
    Flag("variable", &S::variable, "variable box size: each extent drawn from 1 to its high range"),
    Flag("allow-zero-size", &S::allowZeroSize,
         "do not require non-zero boxes (\"Non-zero boxes\" unchecked)"),
    DistributionRow(),
    TwoDecimals("mean", "M", kMeanAccepted, &S::mean,
                "Gauss mean, at most two decimals, full stop (350)"),
    TwoDecimals("sigma", "S", kSigmaAccepted, &S::sigma,
                "Gauss sigma, at most two decimals, full stop (100)"),
    Whole("exponent", 0, "P", kExponentSetting, &S::exponent,
          "skew exponent: 1 (Zipf) or 2 (1)"),
    Whole("seed", 's', "N", kSeedSetting, &S::seed,
          "constant seed, 1..65535; without it the seed is drawn from the\n"
          "system's random source (getrandom) and printed, so the run can\n"
          "be repeated"),
    FamilyReal("diagonal-fraction", "F", "a number from 0 to 1", FromZeroToOne,
               &S::diagonalFraction, kDiagonal, &F::diagonalFraction, "Fraction",
               "the diagonal fraction",
               "diagonal: share of points exactly on the diagonal, 0..1 (0.5)"),
    FamilyReal("diagonal-width", "B", "a number greater than 0", Positive, &S::diagonalWidth,
               kDiagonal, &F::diagonalWidth, "Width", "the diagonal width",
               "diagonal: the others lie within about B of it, > 0 (0.1)"),
    FamilyReal("bit-probability", "P", "a number from 0 to 1", FromZeroToOne, &S::bitProbability,
               kBit, &F::bitProbability, "Probability", "the bit probability",
               "bit: probability of each bit being 1, 0..1 (0.2)"),
    FamilyWhole("bit-digits", "D", "a whole number from 1 to 30", 1, kMaxBitDigits,
                &S::bitDigits, kBit, &F::bitDigits, "Digits", "the bit digits",
                "bit: bits per coordinate, 1..30 (10)"),
    FamilyWhole("clusters", "K", "a whole number from 1 to 100000", 1, kMaxClusters,
                &S::clusters, kClustered, &F::clusters, "Clusters", "the clusters",
                "clustered: number of centres, 1..100000 (10)"),
    FamilyReal("cluster-sigma", "S", "a number greater than 0", Positive, &S::clusterSigma,
               kClustered, &F::clusterSigma, "Sigma", "the cluster sigma",
               "clustered: deviation around a centre, > 0 (0.02)"),
    FamilyReal("parcel-split", "S", "a number greater than 0 and less than 0.5", ParcelSplit,
               &S::parcelSplit, kParcel, &F::parcelSplit, "Split", "the parcel split",
               "parcel: cuts fall within [S, 1 - S] of a side, 0 < S < 0.5 (0.2)"),
    FamilyReal("parcel-dither", "D", "a number from 0 to 1", FromZeroToOne, &S::parcelDither,
               kParcel, &F::parcelDither, "Dither", "the parcel dither",
               "parcel: each side shrinks by up to D of it, 0..1 (0.2)"),
};

// Ties the literal range in the --boxes help text to the limits of the check.
static_assert(kBoxesSetting.min == 1 && kBoxesSetting.max == 2147483647,
              "the help of --boxes states the range of the check");

// The family parameters stand together, each family's in the order of its header line.
constexpr size_t kFirstFamilyRow = 11;
// Fails the build if a row added above the family rows moves them without kFirstFamilyRow being
// updated.
static_assert(kTable[kFirstFamilyRow].option == "diagonal-fraction");

}  // namespace

// A row counts as a family parameter exactly when it points into FamilySettings; every other row
// leaves both of these pointers null.
bool IsFamilyParameter(const SettingDescriptor& setting) {
  return setting.familyReal != nullptr || setting.familyWhole != nullptr;
}

std::span<const SettingDescriptor> SettingTable() {
  return kTable;
}

// Linear search by the long option name without dashes. For example, "boxes" finds the third row,
// and an unknown name gives null.
const SettingDescriptor* FindSetting(std::string_view option) {
  for (const SettingDescriptor& row : kTable) {
    if (row.option == option) return &row;
  }
  return nullptr;
}

// Starting at kFirstFamilyRow keeps the earlier rows, whose family is never set, from matching.
// For kBit, first stops at bit-probability and last ends one past bit-digits, which gives two
// rows. A family with no rows gives an empty span.
std::span<const SettingDescriptor> FamilyParameters(Distribution family) {
  const std::span<const SettingDescriptor> rows(kTable);
  size_t first = kFirstFamilyRow;
  while (first < rows.size() && rows[first].family != family) ++first;
  size_t last = first;
  while (last < rows.size() && rows[last].family == family) ++last;
  return rows.subspan(first, last - first);
}

// Dashes become underscores, so "bit-digits" gives "bit_digits".
std::string KeywordOf(const SettingDescriptor& setting) {
  std::string keyword(setting.option);
  for (char& c : keyword) c = c == '-' ? '_' : c;
  return keyword;
}

// Reads the value through the row's FamilySettings member. A real is tested with the row's
// predicate and a whole number with the row's min and max.
bool FamilyValueHolds(const SettingDescriptor& setting, const FamilySettings& values) {
  assert(IsFamilyParameter(setting));
  if (setting.familyReal != nullptr) return setting.realHolds(values.*setting.familyReal);
  const int32_t value = values.*setting.familyWhole;
  return value >= setting.min && value <= setting.max;
}

// Returns the option name and accepted wording of the first failing row in table order, or nullopt
// when every value holds.
std::optional<FamilySettingError> CheckFamilySettings(const FamilySettings& settings) {
  for (const SettingDescriptor& row : kTable) {
    if (IsFamilyParameter(row) && !FamilyValueHolds(row, settings)) {
      return FamilySettingError{std::string(row.option), std::string(row.accepted)};
    }
  }
  return std::nullopt;
}

namespace {

// "X,Y,Z": one to three whole numbers within the row's limits, or nothing.
std::optional<std::array<int32_t, 3>> ParseTriple(std::string_view text, int64_t min, int64_t max,
                                                  std::array<int32_t, 3> values) {
  // values starts as the current triple, so a shorter list overwrites only the leading axes: "5,6"
  // on 700,700,50 gives 5,6,50. An empty part such as "5,,6" or a trailing comma fails
  // ParseWholeNumber.
  size_t count = 0;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    const std::string_view part = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    // Checked before a fourth part is parsed, so "1,2,3,4" is refused as soon as that part is
    // reached.
    if (count == 3) return std::nullopt;
    const std::optional<int32_t> number = ParseWholeNumber(part, min, max);
    if (!number) return std::nullopt;
    values[count++] = *number;
    if (comma == std::string_view::npos) return values;
    start = comma + 1;
  }
}

// The text as a number with at most two decimals, or NaN.
double TwoDecimalValue(std::string_view text) {
  // The format check runs first, so from_chars never sees text such as "1e5" or "inf", which it
  // would otherwise accept.
  if (!IsTwoDecimalNumber(text)) return NAN;
  double value = NAN;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : NAN;
}

}  // namespace

Status SetFromText(const SettingDescriptor& row, std::string_view text, Settings& settings) {
  // Every refusal names the option with its dashes and quotes the given text next to the row's
  // accepted wording.
  const auto refuse = [&] {
    return Status::InvalidSetting("--" + std::string(row.option) + ": " +
                                  ExpectedGot(row.accepted, text));
  };
  switch (row.type) {
    case SettingType::kFlag:
      settings.*row.flag = true;
      return Status::Ok();
    case SettingType::kWhole: {
      const std::optional<int32_t> value = ParseWholeNumber(text, row.min, row.max);
      if (!value) return refuse();
      settings.*row.whole = *value;
      return Status::Ok();
    }
    case SettingType::kTriple: {
      // The current triple is passed in so that unlisted axes keep their values. The member is
      // written only when the whole list parses.
      const auto values = ParseTriple(text, row.min, row.max, settings.*row.triple);
      if (!values) return refuse();
      settings.*row.triple = *values;
      return Status::Ok();
    }
    case SettingType::kReal: {
      // ParseFamilyReal reads the text and the row predicate then applies the range, so "0" for a
      // Positive row is refused.
      const std::optional<double> value = ParseFamilyReal(text);
      if (!value || !row.realHolds(*value)) return refuse();
      settings.*row.real = *value;
      return Status::Ok();
    }
    case SettingType::kTwoDecimals: {
      const double value = TwoDecimalValue(text);
      // NaN is TwoDecimalValue's failure marker; no accepted text can produce NaN, so no valid
      // value is lost by this test.
      if (std::isnan(value)) return refuse();
      settings.*row.real = value;
      return Status::Ok();
    }
    case SettingType::kDistribution: {
      const std::optional<Distribution> distribution = ParseDistribution(text);
      if (!distribution) return refuse();
      settings.distribution = *distribution;
      return Status::Ok();
    }
  }
  // Reached only for a type value outside the enumerators, which is then refused like a bad text.
  return refuse();
}

std::string_view SettingAccepts(std::string_view option) {
  const SettingDescriptor* row = FindSetting(option);
  // An unknown option gives an empty view, which ExpectedMessage replaces with the words "a valid
  // value".
  return row != nullptr ? row->accepted : std::string_view();
}

}  // namespace pelmora
