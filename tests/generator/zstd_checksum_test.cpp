// A .zst output carries the checksum of its content, so that a changed byte that still decodes
// is found: by the zstd tool, and by Pelmora's own reading.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "base/quoted.h"
#include "files/compressed_output.h"
#include "files/dataset_input.h"
#include "files/output_file.h"
#include "tests/generator/temp_folder.h"

namespace pelmora {
namespace {

// Text zstd leaves as literals, one byte of the frame per byte of text.
const std::string kText = "Pelmora 1.0\r\n1: 12 345 67 89\r\n2: 3 41 592 65\r\nEnd of dataset.";

std::string Compressed() {
  std::string bytes;
  const std::unique_ptr<Output> output =
      CompressingOutput(std::make_unique<MemoryOutput>(&bytes), Compression::kZstd, "text");
  output->Write(kText);
  const Status done = output->Commit();
  EXPECT_TRUE(done.ok()) << done.message();
  return bytes;
}

bool ZstdTestPasses(const std::string& name) {
  const std::string command = "zstd -qt '" + name + "' 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

TEST(ZstdChecksumTest, EveryChangedByteFailsTheZstdTest) {
  if (std::system("zstd --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no zstd";
  const std::string frame = Compressed();
  // The frame header descriptor (after the 4-byte magic) says a checksum follows: bit 2.
  ASSERT_GT(frame.size(), 8u);
  EXPECT_NE(static_cast<unsigned char>(frame[4]) & 0x04, 0);
  const TempFolder folder;
  const std::string name = folder.File("data.txt.zst");
  WriteFile(name, frame);
  ASSERT_TRUE(ZstdTestPasses(name));

  // Each byte after the frame header, its lowest bit flipped.
  for (size_t at = 6; at < frame.size(); ++at) {
    std::string changed = frame;
    changed[at] = static_cast<char>(changed[at] ^ 1);
    WriteFile(name, changed);
    EXPECT_FALSE(ZstdTestPasses(name)) << "byte " << at << " of " << frame.size();
  }
}

TEST(ZstdChecksumTest, ReadingFindsAChangedLiteral) {
  std::string frame = Compressed();
  // A byte of the text as it is stored: it decodes, to other text.
  const size_t at = frame.find("End of dataset.");
  ASSERT_NE(at, std::string::npos);
  frame[at] = 'e';
  const TempFolder folder;
  const std::string name = folder.File("data.txt.zst");
  WriteFile(name, frame);
  const std::unique_ptr<Input> input = OpenDatasetInput(name);
  char buffer[256];
  size_t got = 0;
  Status status;
  while ((status = input->Read(buffer, sizeof buffer, &got)).ok() && got > 0) {
  }
  EXPECT_EQ(status.message(), "Cannot read " + QuoteName(name) +
                                  ": the zstd stream is damaged: Restored data doesn't match "
                                  "checksum");
}

}  // namespace
}  // namespace pelmora
