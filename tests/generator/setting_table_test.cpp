// The settings table against what reads it: every row's limits and wording are those that the
// checks of the settings use, and a family parameter's row drives its range check.
#include "settings/setting_table.h"
#include "settings/setting_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "settings/setting_checks.h"

namespace pelmora {
namespace {

// Each option appears once, and FindSetting returns that very row. No keyword contains a hyphen,
// every row but a flag states what it accepts, and every row has help. An unknown name gives
// nullptr.
TEST(SettingTableTest, EveryOptionOnceAndEveryKeywordPython) {
  std::set<std::string> options;
  for (const SettingDescriptor& row : SettingTable()) {
    EXPECT_TRUE(options.insert(std::string(row.option)).second) << row.option;
    EXPECT_EQ(FindSetting(row.option), &row);
    const std::string keyword = KeywordOf(row);
    EXPECT_EQ(keyword.find('-'), std::string::npos) << keyword;
    EXPECT_FALSE(row.accepted.empty() && row.type != SettingType::kFlag) << row.option;
    EXPECT_FALSE(row.help.empty()) << row.option;
  }
  EXPECT_EQ(FindSetting("no-such-setting"), nullptr);
}

TEST(SettingTableTest, TriplesSayWhatTheirCheckAccepts) {
  // The wording of the triple settings must be what TripleAccepted derives from their own
  // constants.
  EXPECT_EQ(FindSetting("world")->accepted, TripleAccepted(kWorldSetting));
  EXPECT_EQ(FindSetting("high")->accepted, TripleAccepted(kHighSetting));
}

// Each family: its header line's parameters in order, and nothing of another family.
TEST(SettingTableTest, FamilyParametersInTheOrderOfTheirHeaderLine) {
  // Joins the header labels, each followed by ';', while checking that every row returned belongs
  // to the asked family; a family without parameters gives "".
  const auto labels = [](Distribution family) {
    std::string text;
    for (const SettingDescriptor& row : FamilyParameters(family)) {
      EXPECT_EQ(row.family, family);
      text += std::string(row.headerLabel) + ";";
    }
    return text;
  };
  EXPECT_EQ(labels(Distribution::kDiagonal), "Fraction;Width;");
  EXPECT_EQ(labels(Distribution::kBit), "Probability;Digits;");
  EXPECT_EQ(labels(Distribution::kSierpinski), "");
  EXPECT_EQ(labels(Distribution::kClustered), "Clusters;Sigma;");
  EXPECT_EQ(labels(Distribution::kParcel), "Split;Dither;");
  EXPECT_EQ(labels(Distribution::kGauss), "");
}

// A family parameter just inside and just outside its range, through the table's check and
// through Validate, whose message is the row's wording.
struct EdgeCase {
  std::string name;
  std::string option;
  // The inside value must pass and the outside one be refused; for a whole-valued option both are
  // truncated to int32.
  double inside;
  double outside;
};

class FamilyEdgeTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(FamilyEdgeTest, RowDecidesTheRange) {
  const EdgeCase& edge = GetParam();
  const SettingDescriptor& row = *FindSetting(edge.option);
  // Writes through the row's member pointer: the real one when the row has it, otherwise the whole
  // one.
  const auto set = [&](Settings& settings, double value) {
    if (row.real != nullptr) {
      settings.*row.real = value;
    } else {
      settings.*row.whole = static_cast<int32_t>(value);
    }
  };
  // Starts from default settings, so the inside value passing also needs every default to be
  // valid.
  Settings settings;
  set(settings, edge.inside);
  EXPECT_TRUE(Validate(settings).ok()) << Validate(settings).message();
  set(settings, edge.outside);
  const Status refused = Validate(settings);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.code(), StatusCode::kInvalidSetting);
  // rfind from position 0 is a prefix test: the message must begin with "--option: expected
  // <accepted>, got '".
  EXPECT_EQ(refused.message().rfind("--" + edge.option + ": expected " +
                                        std::string(row.accepted) + ", got '",
                                    0),
            0u)
      << refused.message();
  // The family check on its own must blame the same option as Validate.
  const auto error = CheckFamilySettings(FamiliesOf(settings));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->name, edge.option);
}

// Each pair straddles one limit: parcel-split 0.4999 passes and 0.5 fails, cluster-sigma passes at
// 1e300 but not at infinity, and bit-digits passes at 30 but not at 31.
INSTANTIATE_TEST_SUITE_P(
    Families, FamilyEdgeTest,
    ::testing::Values(EdgeCase{"DiagonalFractionAboveOne", "diagonal-fraction", 1.0, 1.0001},
                      EdgeCase{"DiagonalWidthZero", "diagonal-width", 1e-9, 0.0},
                      EdgeCase{"BitProbabilityBelowZero", "bit-probability", 0.0, -0.5},
                      EdgeCase{"BitDigitsAboveThirty", "bit-digits", 30, 31},
                      EdgeCase{"ClustersZero", "clusters", 1, 0},
                      EdgeCase{"ClusterSigmaInfinite", "cluster-sigma", 1e300, INFINITY},
                      EdgeCase{"ParcelSplitHalf", "parcel-split", 0.4999, 0.5},
                      EdgeCase{"ParcelDitherAboveOne", "parcel-dither", 1.0, 1.5}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace pelmora
