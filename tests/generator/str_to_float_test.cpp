/*
 * Table-driven tests of reading decimal text with a given separator. Each ReadCase goes through
 * StrToFloat and must equal its Extended exactly, and each RejectCase goes through TryStrToFloat
 * and must give no value. A final test checks the message of the ConvertError that StrToFloat
 * throws. The PrintTo overloads make a failing case print as its text and separator.
 */
#include "numbers/str_to_float.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace pelmora {
namespace {

// The what field becomes the test's name, and expected is compared with operator==, so it must be
// the exact value the parse yields.
struct ReadCase {
  const char* what;
  const char* text;
  const char* separator;
  Extended expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << '"' << c.text << "\" with '" << c.separator << "'";
}

const ReadCase kReadCases[] = {
    {"Whole", "350", ".", 350.0},
    {"TwoDecimals", "350.00", ".", 350.0},
    {"DecimalComma", "350,5", ",", 350.5},
    {"SpacesAround", "  -12.25  ", ".", -12.25},
    {"PlusSign", "+7", ".", 7.0},
    {"LeadingSeparator", ".5", ".", 0.5},
    {"TrailingSeparator", "5.", ".", 5.0},
    {"Exponent", "1e3", ".", 1000.0},
    {"CommaAndExponent", "2,5E-1", ",", 0.25},
    // The extended value nearest to one tenth: 0xCCCCCCCCCCCCCCCD * 2^-67.
    {"OneTenthRoundsToNearest", "0.1", ".", Extended::FromBits({0xCCCCCCCCCCCCCCCDu, 0x3FFB})},
    {"SeparatorOfSeveralBytes",
     "3\xD9\xAB"
     "5",
     "\xD9\xAB", 3.5},  // Arabic
    {"UnderflowsToZero", "1e-5000", ".", 0.0},
};

class StrToFloatReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(StrToFloatReadTest, ReadsNumbersInTheUsersFormat) {
  const ReadCase& c = GetParam();
  // The comparison is exact, so "0.1" passes only if the parse rounds to the nearest extended
  // value. Being merely close is not enough.
  EXPECT_EQ(StrToFloat(c.text, c.separator), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Texts, StrToFloatReadTest, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) {
                           // gtest takes this as the instance name, so each what must be unique
                           // and made only of letters, digits and underscores.
                           return std::string(info.param.what);
                         });

struct RejectCase {
  const char* what;
  const char* text;
  const char* separator;
};

void PrintTo(const RejectCase& c, std::ostream* os) {
  *os << '"' << c.text << "\" with '" << c.separator << "'";
}

// The separator decides acceptance: "350,5" reads as 350.5 with "," yet is rejected with ".". The
// same holds for "350.5" the other way round.
const RejectCase kRejectCases[] = {
    {"Empty", "", "."},
    {"SpaceAlone", " ", "."},
    {"MinusAlone", "-", "."},
    {"SeparatorAlone", ".", "."},
    {"Letters", "abc", "."},
    {"CommaWhereFullStop", "350,5", "."},
    {"FullStopWhereComma", "350.5", ","},
    {"TwoSeparators", "1.2.3", "."},
    {"ThousandsSeparator", "1,000.5", "."},
    {"ExponentWithoutDigits", "1e", "."},
    {"ExponentSignWithoutDigits", "1e+", "."},
    {"TrailingLetter", "12a", "."},
    {"Overflow", "1e5000", "."},
    {"Infinity", "inf", "."},
    {"NaN", "nan", "."},
    {"Hexadecimal", "0x10", "."},
    {"SpaceInside", "1 2", "."},
    {"DoubleMinus", "--1", "."},
};

class StrToFloatRejectTest : public ::testing::TestWithParam<RejectCase> {};

TEST_P(StrToFloatRejectTest, RejectsWhatIsNotANumber) {
  const RejectCase& c = GetParam();
  // Rejection is checked through the value's absence rather than an exception. The throwing form
  // is covered by ErrorNamesTheText.
  EXPECT_FALSE(TryStrToFloat(c.text, c.separator).has_value()) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(Texts, StrToFloatRejectTest, ::testing::ValuesIn(kRejectCases),
                         [](const ::testing::TestParamInfo<RejectCase>& info) {
                           return std::string(info.param.what);
                         });

TEST(StrToFloatTest, ErrorNamesTheText) {
  try {
    // Reaching FAIL means StrToFloat returned instead of throwing ConvertError for the trailing
    // letter.
    StrToFloat("12a", ".");
    FAIL() << "no error";
  } catch (const ConvertError& error) {
    EXPECT_STREQ(error.what(), "'12a' is not a valid floating point value");
  }
}

}  // namespace
}  // namespace pelmora
