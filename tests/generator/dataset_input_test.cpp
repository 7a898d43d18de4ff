// Which decoder a dataset file is read through: chosen by the end of its name alone, never by
// the bytes, and a failure names the file.
#include "files/dataset_input.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "base/quoted.h"
#include "files/compressed_output.h"
#include "files/output_file.h"
#include "tests/generator/temp_folder.h"

namespace pelmora {
namespace {

// Both lines end in "\r\n", and kText is the result that every kDecoded case expects, whatever the
// compression.
const std::string kText = "Pelmora 1.0\r\nline two\r\n";

// kText as the compressing output writes it.
std::string Compressed(Compression compression) {
  // The compressed bytes are collected in memory, so the test can write them to a file with any
  // name it chooses.
  std::string bytes;
  const std::unique_ptr<Output> output =
      CompressingOutput(std::make_unique<MemoryOutput>(&bytes), compression, "text");
  output->Write(kText);
  const Status done = output->Commit();
  EXPECT_TRUE(done.ok()) << done.message();
  // If compressing left kText unchanged, a kAsItIs case could not be told apart from a decoded
  // one, so the bytes must differ.
  EXPECT_NE(bytes, kText);
  return bytes;
}

enum class Content { kPlain, kGzip, kZstd, kMissing };

struct ChooserCase {
  const char* name;
  const char* file;
  Content content;
  // What reading gives: kText, the file's bytes as they are, or a failure.
  enum { kDecoded, kAsItIs, kFails } read;
  const char* reason;  // the failure after "Cannot read 'FILE': "
};

// Makes gtest print only the case name for a parameter, instead of a dump of the struct.
void PrintTo(const ChooserCase& c, std::ostream* out) { *out << c.name; }

class DatasetInputTest : public ::testing::TestWithParam<ChooserCase> {};

TEST_P(DatasetInputTest, ChoosesByTheEndOfTheName) {
  const ChooserCase& c = GetParam();
  TempFolder folder;
  const std::string name = folder.File(c.file);
  // kText goes into the file as it is unless the case asks for gzip or zstd bytes; kMissing writes
  // nothing, so no file exists.
  std::string bytes = kText;
  if (c.content == Content::kGzip) bytes = Compressed(Compression::kGzip);
  if (c.content == Content::kZstd) bytes = Compressed(Compression::kZstd);
  if (c.content != Content::kMissing) WriteFile(name, bytes);

  // A missing file still opens without error, so the failure in MissingGzFile is expected only
  // from the first Read and carries the reason from the operating system.
  const std::unique_ptr<Input> input = OpenDatasetInput(name);
  ASSERT_NE(input, nullptr);
  std::string read;
  Status status;
  // A small buffer, so that a decoder hands on its output across several reads.
  char buffer[7];
  size_t got = 0;
  // The loop stops on the first error or on a read that returns zero bytes, and status keeps that
  // last result for the switch below.
  while ((status = input->Read(buffer, sizeof buffer, &got)).ok() && got > 0) {
    read.append(buffer, got);
  }
  switch (c.read) {
    case ChooserCase::kDecoded:
      ASSERT_TRUE(status.ok()) << status.message();
      EXPECT_EQ(read, kText);
      break;
    case ChooserCase::kAsItIs:
      ASSERT_TRUE(status.ok()) << status.message();
      // Compares against the bytes on disk; for GzipBytesUnderAPlainName this is the compressed
      // stream, so no decoding took place.
      EXPECT_EQ(read, bytes);
      break;
    case ChooserCase::kFails:
      ASSERT_FALSE(status.ok());
      // The expected message is "Cannot read " followed by the quoted full path, ": " and the
      // case's reason.
      EXPECT_EQ(status.message(), "Cannot read " + QuoteName(name) + ": " + c.reason);
      break;
  }
}

// The .GZ and .tgz cases show that only a lowercase ".gz" or ".zst" at the very end picks a
// decoder; any mismatched content fails with that decoder's message.
INSTANTIATE_TEST_SUITE_P(
    Names, DatasetInputTest,
    ::testing::Values(
        ChooserCase{"PlainName", "data.txt", Content::kPlain, ChooserCase::kDecoded, ""},
        ChooserCase{"GzName", "data.txt.gz", Content::kGzip, ChooserCase::kDecoded, ""},
        ChooserCase{"ZstName", "data.txt.zst", Content::kZstd, ChooserCase::kDecoded, ""},
        ChooserCase{"GzipBytesUnderAPlainName", "data.txt", Content::kGzip,
                    ChooserCase::kAsItIs, ""},
        ChooserCase{"ZstdBytesUnderAPlainName", "data.txt", Content::kZstd,
                    ChooserCase::kAsItIs, ""},
        ChooserCase{"EndingInTheMiddleOfTheName", "data.gz.txt", Content::kGzip,
                    ChooserCase::kAsItIs, ""},
        ChooserCase{"EndingInCapitals", "data.txt.GZ", Content::kGzip, ChooserCase::kAsItIs,
                    ""},
        ChooserCase{"EndingWithoutItsDot", "data.tgz", Content::kGzip, ChooserCase::kAsItIs,
                    ""},
        ChooserCase{"PlainTextUnderAGzName", "data.txt.gz", Content::kPlain,
                    ChooserCase::kFails, "the gzip stream is damaged"},
        ChooserCase{"ZstdBytesUnderAGzName", "data.txt.gz", Content::kZstd,
                    ChooserCase::kFails, "the gzip stream is damaged"},
        ChooserCase{"PlainTextUnderAZstName", "data.txt.zst", Content::kPlain,
                    ChooserCase::kFails, "the zstd stream is damaged: Unknown frame descriptor"},
        ChooserCase{"GzipBytesUnderAZstName", "data.txt.zst", Content::kGzip,
                    ChooserCase::kFails, "the zstd stream is damaged: Unknown frame descriptor"},
        ChooserCase{"MissingGzFile", "missing.txt.gz", Content::kMissing, ChooserCase::kFails,
                    "No such file or directory"}),
    [](const ::testing::TestParamInfo<ChooserCase>& info) { return info.param.name; });

}  // namespace
}  // namespace pelmora
