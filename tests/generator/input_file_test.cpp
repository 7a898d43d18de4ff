// What the input layer reads: a file that ends, or a character device; never a pipe, whose
// opening or end may never come.
#include "files/input_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <ostream>
#include <string>

#include "base/quoted.h"
#include "files/dataset_input.h"
#include "run/dataset_verify.h"
#include "tests/generator/temp_folder.h"

namespace pelmora {
namespace {

enum class Kind { kRegular, kFolder, kNamedPipe, kNamedPipeWithAWriter, kDevNull };

struct InputCase {
  const char* name;
  const char* file;  // in the test's folder; /dev/null as it is
  Kind kind;
  const char* failure;  // after "Cannot read 'FILE': "; empty: reads the file's bytes
};

void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }

constexpr const char* kPipe = "it is a pipe, not a regular file or a character device";

class InputFileTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputFileTest, ReadsWhatEndsAndRefusesPipes) {
  const InputCase& c = GetParam();
  const TempFolder folder;
  const std::string name = c.kind == Kind::kDevNull ? c.file : folder.File(c.file);
  int writer = -1;
  switch (c.kind) {
    case Kind::kRegular:
      WriteFile(name, "some bytes");
      break;
    case Kind::kFolder:
      ASSERT_EQ(mkdir(name.c_str(), 0700), 0);
      break;
    case Kind::kNamedPipe:
    case Kind::kNamedPipeWithAWriter:
      ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
      break;
    case Kind::kDevNull:
      break;
  }

  // Opened and read on a thread of its own, so that a reader that waits fails the test instead
  // of hanging it.
  auto reading = std::async(std::launch::async, [&name]() {
    std::string read;
    const std::unique_ptr<Input> input = OpenDatasetInput(name);
    char buffer[64];
    size_t got = 0;
    Status status;
    while ((status = input->Read(buffer, sizeof buffer, &got)).ok() && got > 0) {
      read.append(buffer, got);
    }
    return std::make_pair(status, read);
  });
  if (c.kind == Kind::kNamedPipeWithAWriter) {
    // A writer that holds the pipe open and never writes: the end never comes.
    writer = open(name.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
  }
  const bool finished = reading.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  if (!finished) {
    // Let the waiting reader go: a writer that opens and closes at once ends the pipe.
    if (writer >= 0) close(writer);
    writer = -1;
    const int unblock = open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (unblock >= 0) close(unblock);
  }
  if (writer >= 0) close(writer);
  const auto [status, read] = reading.get();
  ASSERT_TRUE(finished) << "the reader waited";
  if (*c.failure == '\0') {
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_EQ(read, c.kind == Kind::kRegular ? "some bytes" : "");
  } else {
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message(), "Cannot read " + QuoteName(name) + ": " + c.failure);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, InputFileTest,
    ::testing::Values(InputCase{"RegularFile", "data.txt", Kind::kRegular, ""},
                      InputCase{"DevNull", "/dev/null", Kind::kDevNull, ""},
                      InputCase{"Folder", "folder", Kind::kFolder, "Is a directory"},
                      InputCase{"NamedPipeWithoutAWriter", "pipe.txt", Kind::kNamedPipe, kPipe},
                      InputCase{"NamedPipeWithAWriter", "pipe.txt", Kind::kNamedPipeWithAWriter,
                                kPipe},
                      InputCase{"CompressedNamedPipe", "pipe.txt.gz", Kind::kNamedPipe, kPipe}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// --verify's reading: the refusal is the input's, and names the file.
TEST(InputFileVerifyTest, VerifyingANamedPipeIsRefusedAtOnce) {
  const TempFolder folder;
  const std::string name = folder.File("boxes.txt");
  ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
  auto verdict = std::async(std::launch::async, [&name]() {
    const std::unique_ptr<Input> input = OpenDatasetInput(name);
    return VerifyDataset(*input);
  });
  const bool finished = verdict.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  if (!finished) {
    const int unblock = open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (unblock >= 0) close(unblock);
  }
  const Status status = verdict.get();
  ASSERT_TRUE(finished) << "the verification waited";
  EXPECT_EQ(status.code(), StatusCode::kIoError);
  EXPECT_EQ(status.message(), "Cannot read " + QuoteName(name) + ": " + kPipe);
}

}  // namespace
}  // namespace pelmora
