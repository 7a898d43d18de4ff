// File names in messages: escaped, quoted, and bounded in length.
#include "base/quoted.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace pelmora {
namespace {

struct NameCase {
  const char* name;
  std::string file;
  std::string quoted;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

std::string Repeat(const std::string& piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

std::vector<NameCase> NameCases() {
  const std::string a100 = std::string(100, 'a');
  const std::string b100 = std::string(100, 'b');
  return {
      {"Short", "boxes.txt", "'boxes.txt'"},
      {"Escaped", "a'b\tc\x01.txt", "'a\\'b\\tc\\x01.txt'"},
      // Up to 200 bytes, whole, however long it shows once escaped.
      {"TwoHundredBytes", a100 + b100, "'" + a100 + b100 + "'"},
      {"TwoHundredControlBytes", std::string(200, '\x02'), "'" + Repeat("\\x02", 200) + "'"},
      // Longer: the first 100 characters, "..." and the last 100 bytes.
      {"TwoHundredAndOneBytes", a100 + "c" + b100, "'" + a100 + "..." + b100 + "'"},
      {"AHundredKilobytes", "/" + std::string(100000, 'd') + "/" + b100.substr(1),
       "'/" + std::string(99, 'd') + "..." + "/" + b100.substr(1) + "'"},
      // The tail starts on a character: the cut through the two bytes of "é" skips its second.
      {"TailCutInsideACharacter", a100 + std::string(101, 'c') + "\xc3\xa9" + std::string(99, 'e'),
       "'" + a100 + "..." + std::string(99, 'e') + "'"},
      // The head counts characters, escaped or not.
      {"HeadOfEscapes", Repeat("\n", 150) + b100, "'" + Repeat("\\n", 100) + "..." + b100 + "'"},
  };
}

class QuoteNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(QuoteNameTest, ShowsTheNameWithinABound) {
  const NameCase& c = GetParam();
  EXPECT_EQ(QuoteName(c.file), c.quoted);
}

INSTANTIATE_TEST_SUITE_P(Names, QuoteNameTest, ::testing::ValuesIn(NameCases()),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace pelmora
