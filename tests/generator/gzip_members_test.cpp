// A gzip file is read as gzip -d reads it: every member in turn, and nothing else after the last.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/quoted.h"
#include "files/dataset_input.h"
#include "tests/generator/temp_folder.h"

namespace pelmora {
namespace {

// One gzip member of text, made by zlib here rather than by the output under test; level 0
// stores the bytes, so the member's length follows from the text's.
std::string GzipMember(const std::string& text, int level = Z_DEFAULT_COMPRESSION) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&stream, static_cast<uLong>(text.size())) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Everything the input gives, a few bytes at a time, and how it ended.
Status ReadAll(const std::string& name, std::string* read) {
  const std::unique_ptr<Input> input = OpenDatasetInput(name);
  char buffer[7];
  size_t got = 0;
  Status status;
  while ((status = input->Read(buffer, sizeof buffer, &got)).ok() && got > 0) {
    read->append(buffer, got);
  }
  return status;
}

const std::string kFirst = "Pelmora 1.0\r\nfirst part\r\n";
const std::string kSecond = "second part\r\n";
const std::string kThird = "End of dataset.";

struct MembersCase {
  const char* name;
  std::vector<std::string> parts;  // what the file holds, one after the other
  std::string text;                // what reading gives, when it succeeds
  const char* failure;             // after "Cannot read 'FILE': "; empty: reading succeeds
};

constexpr const char* kNotAMember =
    "the gzip stream is followed by bytes that are not a gzip member";
constexpr const char* kCutShort = "the gzip stream is cut short";

void PrintTo(const MembersCase& c, std::ostream* out) { *out << c.name; }

std::vector<MembersCase> MembersCases() {
  const std::string member = GzipMember(kFirst);
  return {
      {"OneMember", {member}, kFirst, ""},
      {"ThreeMembers",
       {member, GzipMember(kSecond), GzipMember(kThird)},
       kFirst + kSecond + kThird,
       ""},
      {"AnEmptyMemberBetween", {member, GzipMember(""), GzipMember(kSecond)}, kFirst + kSecond, ""},
      {"JunkAfterTheLastMember", {member, "junk"}, "", kNotAMember},
      {"RawTextAfterTheStream", {member, kSecond}, "", kNotAMember},
      {"AZlibStreamAfterAMember",
       {member, std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)},
       "",
       kNotAMember},
      {"ASecondMemberCutShort", {member, GzipMember(kSecond).substr(0, 12)}, "", kCutShort},
      {"TheMagicAloneAfterAMember", {member, "\x1f\x8b"}, "", kCutShort},
      {"HalfTheMagicAfterAMember", {member, "\x1f"}, "", kCutShort},
      {"TheFirstMemberCutShort", {member.substr(0, member.size() - 3)}, "", kCutShort},
  };
}

class GzipMembersTest : public ::testing::TestWithParam<MembersCase> {};

TEST_P(GzipMembersTest, ReadsEveryMemberAndNothingElse) {
  const MembersCase& c = GetParam();
  const TempFolder folder;
  const std::string name = folder.File("data.txt.gz");
  std::string bytes;
  for (const std::string& part : c.parts) bytes += part;
  WriteFile(name, bytes);
  std::string read;
  const Status status = ReadAll(name, &read);
  if (*c.failure == '\0') {
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_EQ(read, c.text);
  } else {
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message(), "Cannot read " + QuoteName(name) + ": " + c.failure);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, GzipMembersTest, ::testing::ValuesIn(MembersCases()),
                         [](const ::testing::TestParamInfo<MembersCase>& info) {
                           return std::string(info.param.name);
                         });

// The reader takes the file in chunks of 128 KiB: a member that ends one byte before a chunk
// ends leaves the next member's magic split between two chunks.
TEST(GzipFilesTest, AMemberBoundaryAcrossAChunk) {
  constexpr size_t kChunk = size_t{1} << 17;
  std::string text(kChunk, 'x');
  std::string member = GzipMember(text, 0);
  // Stored blocks add a few bytes each: shrink the text until the member fits exactly.
  for (int tries = 0; tries < 8 && member.size() != kChunk - 1; ++tries) {
    text.resize(text.size() + (kChunk - 1) - member.size());
    member = GzipMember(text, 0);
  }
  ASSERT_EQ(member.size(), kChunk - 1);
  const TempFolder folder;
  const std::string name = folder.File("data.txt.gz");

  WriteFile(name, member + GzipMember(kSecond));
  std::string read;
  const Status status = ReadAll(name, &read);
  ASSERT_TRUE(status.ok()) << status.message();
  EXPECT_EQ(read, text + kSecond);

  // Only the 1F of the magic in the first chunk: the rest is junk, found in the next.
  WriteFile(name, member + "\x1fjunk");
  read.clear();
  EXPECT_EQ(ReadAll(name, &read).message(),
            "Cannot read " + QuoteName(name) + ": the gzip stream is damaged");
}

// Members as the gzip tool writes them, appended one to the other, and its own file with text
// appended.
TEST(GzipFilesTest, FilesOfTheGzipTool) {
  if (std::system("gzip --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no gzip";
  const TempFolder folder;
  WriteFile(folder.File("a"), kFirst);
  WriteFile(folder.File("b"), kSecond);
  const std::string name = folder.File("ab.txt.gz");
  const std::string command = "cd '" + folder.path().string() +
                              "' && gzip -nc a > ab.txt.gz && gzip -9nc b >> ab.txt.gz";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string read;
  const Status status = ReadAll(name, &read);
  ASSERT_TRUE(status.ok()) << status.message();
  EXPECT_EQ(read, kFirst + kSecond);

  WriteFile(name, ReadFile(name) + kThird);
  read.clear();
  EXPECT_EQ(ReadAll(name, &read).message(),
            "Cannot read " + QuoteName(name) +
                ": the gzip stream is followed by bytes that are not a gzip member");
}

}  // namespace
}  // namespace pelmora
