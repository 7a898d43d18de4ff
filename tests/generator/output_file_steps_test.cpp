// The output layer with each of its system calls failing in turn, through a FileSystem that
// passes every call to the real one but the one it is told to fail. Whatever step fails, the
// earlier file stays byte for byte with its mode, no temporary file stays, and the status names
// the file and the reason. The folder's sync comes after the rename, when the earlier file is
// gone: its failure leaves the new file in place and fails nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "files/output_file.h"
#include "tests/generator/temp_folder.h"

namespace pelmora {
namespace {

namespace fs = std::filesystem;

// The calls of the layer, told apart by what they do: a file descriptor opened with
// O_DIRECTORY is the folder's, synced after the rename.
enum class Step {
  kLookUp,  // lstat of the target
  kStat,
  kAccess,
  kCreate,  // open with O_CREAT: the temporary file
  kChown,
  kChmod,
  kWrite,
  kSyncFile,
  kClose,
  kRename,
  kOpenFolder,
  kSyncFolder,
  kCloseFolder,
  kUnlink,
  kOther,
};

// Passes every call to the real file system except the occurrence-th call of one step, which
// fails with error (0: a write that takes no byte, as write may return). Notes every step.
class FaultyFileSystem final : public PosixFileSystem {
 public:
  FaultyFileSystem(Step step, int occurrence, int error)
      : step_(step), occurrence_(occurrence), error_(error) {}

  std::vector<Step> steps;           // every call, in order
  std::optional<size_t> failedAt;    // the index in steps of the call made to fail
  size_t longestWrite = SIZE_MAX;    // a write of more bytes writes only this many
  bool otherOwner = false;           // stat says another user owns the target
  bool everyCreateExclusive = true;  // every O_CREAT came with O_EXCL and O_NOFOLLOW

  int Lstat(const char* path, struct stat* info) override {
    if (Fails(Step::kLookUp)) return -1;
    return PosixFileSystem::Lstat(path, info);
  }
  int Stat(const char* path, struct stat* info) override {
    if (Fails(Step::kStat)) return -1;
    const int result = PosixFileSystem::Stat(path, info);
    if (result == 0 && otherOwner) info->st_uid += 1;
    return result;
  }
  int ReadLink(const char* path, std::string* target) override {
    if (Fails(Step::kOther)) return -1;
    return PosixFileSystem::ReadLink(path, target);
  }
  int RealPath(const char* path, std::string* resolved) override {
    if (Fails(Step::kOther)) return -1;
    return PosixFileSystem::RealPath(path, resolved);
  }
  int Access(const char* path, int mode) override {
    if (Fails(Step::kAccess)) return -1;
    return PosixFileSystem::Access(path, mode);
  }
  int Open(const char* path, int flags, mode_t mode) override {
    const bool folder = (flags & O_DIRECTORY) != 0;
    if ((flags & O_CREAT) != 0 && (flags & (O_EXCL | O_NOFOLLOW)) != (O_EXCL | O_NOFOLLOW)) {
      everyCreateExclusive = false;
    }
    if (Fails(folder ? Step::kOpenFolder : (flags & O_CREAT) != 0 ? Step::kCreate : Step::kOther)) {
      return -1;
    }
    const int fd = PosixFileSystem::Open(path, flags, mode);
    if (fd >= 0 && folder) folders_.insert(fd);
    return fd;
  }
  ssize_t Write(int fd, const void* bytes, size_t size) override {
    if (Fails(Step::kWrite)) return error_ == 0 ? 0 : -1;
    return PosixFileSystem::Write(fd, bytes, std::min(size, longestWrite));
  }
  int Fsync(int fd) override {
    if (Fails(folders_.contains(fd) ? Step::kSyncFolder : Step::kSyncFile)) return -1;
    return PosixFileSystem::Fsync(fd);
  }
  int Fchmod(int fd, mode_t mode) override {
    if (Fails(Step::kChmod)) return -1;
    return PosixFileSystem::Fchmod(fd, mode);
  }
  int Fchown(int fd, uid_t owner, gid_t group) override {
    if (Fails(Step::kChown)) return -1;
    return PosixFileSystem::Fchown(fd, owner, group);
  }
  int Close(int fd) override {
    const bool folder = folders_.erase(fd) != 0;
    // The descriptor is closed whatever close says, as on Linux.
    const int result = PosixFileSystem::Close(fd);
    if (Fails(folder ? Step::kCloseFolder : Step::kClose)) return -1;
    return result;
  }
  int Rename(const char* from, const char* to) override {
    if (Fails(Step::kRename)) return -1;
    return PosixFileSystem::Rename(from, to);
  }
  int Unlink(const char* path) override {
    if (Fails(Step::kUnlink)) return -1;
    return PosixFileSystem::Unlink(path);
  }

 private:
  bool Fails(Step step) {
    steps.push_back(step);
    if (step != step_ || ++seen_[step] != occurrence_) return false;
    failedAt = steps.size() - 1;
    errno = error_;
    return true;
  }

  Step step_;
  int occurrence_;
  int error_;
  std::map<Step, int> seen_;
  std::set<int> folders_;
};

// Where the status first went bad: right after opening, after a write, after Complete, after
// Commit, or not at all.
enum class Stage { kOpen, kWrite, kComplete, kCommit, kNever };

// What the target holds afterwards: what it held before (nothing, for a new file), or the new
// contents.
enum class After { kEarlier, kNew };

struct FaultCase {
  const char* name;
  Step step;
  int occurrence;
  int error;
  bool targetExists;
  Stage failsIn;
  After after;
  // {file} and {folder} stand for the target and its folder; empty when the output succeeds.
  std::string message;
  size_t longestWrite = SIZE_MAX;
  bool otherOwner = false;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.name;
}

const char kEarlier[] = "earlier contents\nkept byte for byte\n";
const mode_t kEarlierMode = 0640;  // neither the temporary file's 0600 nor 0666 less a umask
const char* const kChunks[] = {"first line\n", "second line\n", "third line\n"};

const std::string kCannotCreate = "Cannot create the dataset file '{file}': ";
const std::string kCannotWrite = "Cannot write the dataset file '{file}': ";
const std::string kFolderTakesNoFile =
    "Cannot write the dataset file '{file}': its folder '{folder}' takes no new file (";
const std::string kOnlyWhole = "), and a file is only replaced whole; it is left as it was";

const FaultCase kFaultCases[] = {
    {"LookingAtTheTarget", Step::kLookUp, 1, EACCES, true, Stage::kOpen, After::kEarlier,
     kCannotCreate + "Permission denied"},
    {"CreatingTheTemporary", Step::kCreate, 1, ENOSPC, true, Stage::kOpen, After::kEarlier,
     kFolderTakesNoFile + "No space left on device" + kOnlyWhole},
    {"CreatingTheTemporaryOfANewFile", Step::kCreate, 1, EACCES, false, Stage::kOpen,
     After::kEarlier, kCannotCreate + "Permission denied"},
    // A name already taken is tried again under another.
    {"TemporaryNameTaken", Step::kCreate, 1, EEXIST, true, Stage::kNever, After::kNew, ""},
    // The owner is kept only where the process may set it: no failure, and the mode is kept.
    {"OwnerRefused", Step::kChown, 1, EPERM, true, Stage::kNever, After::kNew, "", SIZE_MAX, true},
    {"Chmod", Step::kChmod, 1, EPERM, true, Stage::kOpen, After::kEarlier,
     kCannotCreate + "Operation not permitted"},
    {"FirstWrite", Step::kWrite, 1, ENOSPC, true, Stage::kWrite, After::kEarlier,
     kCannotWrite + "No space left on device"},
    {"ThirdWrite", Step::kWrite, 3, EIO, true, Stage::kWrite, After::kEarlier,
     kCannotWrite + "Input/output error"},
    // Writes that take 4 bytes at a time, then fail inside the second chunk: the part written
    // never reaches the target.
    {"WriteAfterShortWrites", Step::kWrite, 5, EFBIG, true, Stage::kWrite, After::kEarlier,
     kCannotWrite + "File too large", 4},
    {"WriteThatTakesNothing", Step::kWrite, 2, 0, true, Stage::kWrite, After::kEarlier,
     kCannotWrite + "Input/output error"},
    {"WriteInterrupted", Step::kWrite, 2, EINTR, true, Stage::kNever, After::kNew, ""},
    {"FileSync", Step::kSyncFile, 1, EIO, true, Stage::kComplete, After::kEarlier,
     kCannotWrite + "Input/output error"},
    {"Close", Step::kClose, 1, EDQUOT, true, Stage::kComplete, After::kEarlier,
     kCannotWrite + "Disk quota exceeded"},
    {"Rename", Step::kRename, 1, EACCES, true, Stage::kCommit, After::kEarlier,
     kCannotWrite + "Permission denied"},
    // A folder the process may write but not read cannot be opened to sync it: nothing to do.
    {"FolderNotReadable", Step::kOpenFolder, 1, EACCES, true, Stage::kNever, After::kNew, ""},
    {"OpeningTheFolder", Step::kOpenFolder, 1, EMFILE, true, Stage::kNever, After::kNew, ""},
    {"FolderSync", Step::kSyncFolder, 1, EIO, true, Stage::kNever, After::kNew, ""},
    // A file system that syncs no folders.
    {"FolderSyncUnsupported", Step::kSyncFolder, 1, EINVAL, true, Stage::kNever, After::kNew, ""},
    {"FirstWriteOfANewFile", Step::kWrite, 1, ENOSPC, false, Stage::kWrite, After::kEarlier,
     kCannotWrite + "No space left on device"},
    {"FolderSyncOfANewFile", Step::kSyncFolder, 1, EIO, false, Stage::kNever, After::kNew, ""},
};

std::string Filled(std::string text, const std::string& file, const std::string& folder) {
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"{file}", file},
                                   std::pair<std::string, std::string>{"{folder}", folder}}) {
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
      text.replace(at, key.size(), value);
      at += value.size();
    }
  }
  return text;
}

mode_t ModeOf(const std::string& name) {
  struct stat info {};
  EXPECT_EQ(stat(name.c_str(), &info), 0) << name;
  return info.st_mode & 07777;
}

class OutputStepFails : public ::testing::TestWithParam<FaultCase> {
 protected:
  TempFolder folder_;
};

TEST_P(OutputStepFails, LeavesTheEarlierFileAndSaysWhy) {
  const FaultCase& c = GetParam();
  const std::string name = folder_.File("data.txt");
  if (c.targetExists) {
    WriteFile(name, kEarlier);
    ASSERT_EQ(chmod(name.c_str(), kEarlierMode), 0);
  }
  FaultyFileSystem fileSystem(c.step, c.occurrence, c.error);
  fileSystem.longestWrite = c.longestWrite;
  fileSystem.otherOwner = c.otherOwner;

  Stage failedIn = Stage::kNever;
  const std::unique_ptr<Output> output = OpenOutputFileOn(name, "dataset file", fileSystem);
  const auto note = [&](Stage stage) {
    if (failedIn == Stage::kNever && !output->status().ok()) failedIn = stage;
  };
  note(Stage::kOpen);
  for (const char* chunk : kChunks) {
    output->Write(chunk);
    note(Stage::kWrite);
  }
  const Status completed = output->Complete();
  note(Stage::kComplete);
  const Status committed = output->Commit();
  note(Stage::kCommit);

  ASSERT_TRUE(fileSystem.failedAt.has_value()) << "the step to fail was never taken";
  EXPECT_TRUE(fileSystem.everyCreateExclusive);
  EXPECT_EQ(static_cast<int>(failedIn), static_cast<int>(c.failsIn));
  if (c.message.empty()) {
    EXPECT_TRUE(committed.ok()) << committed.message();
  } else {
    EXPECT_EQ(committed.code(), StatusCode::kIoError);
    EXPECT_EQ(committed.message(), Filled(c.message, name, folder_.path().string()));
    // The failure sticks.
    EXPECT_EQ(output->status().message(), committed.message());
    EXPECT_EQ(output->Commit().message(), committed.message());
    if (c.failsIn != Stage::kCommit) {
      EXPECT_EQ(completed.message(), committed.message());
    }
  }

  // What the folder holds with the output still open: a failure has removed its temporary file.
  std::string expected;
  for (const char* chunk : kChunks) expected += chunk;
  if (c.after == After::kNew) {
    EXPECT_EQ(ReadFile(name), expected);
    const mode_t mask = umask(022);
    umask(mask);
    EXPECT_EQ(ModeOf(name), c.targetExists ? kEarlierMode : 0666 & ~mask);
  } else if (c.targetExists) {
    EXPECT_EQ(ReadFile(name), kEarlier);
    EXPECT_EQ(ModeOf(name), kEarlierMode);
  } else {
    EXPECT_FALSE(fs::exists(name));
  }
  EXPECT_EQ(CountEntries(folder_.path()), c.after == After::kNew || c.targetExists ? 1 : 0)
      << "a temporary file stayed behind";

  // Once a step failed before the rename, the output only cleans up.
  if (c.after == After::kEarlier) {
    for (size_t i = *fileSystem.failedAt + 1; i < fileSystem.steps.size(); ++i) {
      const Step step = fileSystem.steps[i];
      EXPECT_TRUE(step == Step::kClose || step == Step::kUnlink)
          << "step " << static_cast<int>(step) << " after the failure";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EachStep, OutputStepFails, ::testing::ValuesIn(kFaultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                           return std::string(info.param.name);
                         });

// The order that makes the replacement atomic and durable: the temporary file has its final
// mode before its first byte, is synced and closed before the rename, and the folder is synced
// after it.
TEST(OutputSteps, ReplaceInTheOrderThatKeepsTheEarlierFileUntilTheNewOneIsOnDisk) {
  const TempFolder folder;
  const std::string name = folder.File("data.txt");
  WriteFile(name, kEarlier);
  FaultyFileSystem fileSystem(Step::kOther, 0, 0);
  const std::unique_ptr<Output> output = OpenOutputFileOn(name, "dataset file", fileSystem);
  for (const char* chunk : kChunks) output->Write(chunk);
  ASSERT_TRUE(output->Commit().ok()) << output->status().message();
  const std::vector<Step> expected = {
      Step::kLookUp, Step::kStat,       Step::kAccess,     Step::kCreate,     Step::kChmod,
      Step::kWrite,  Step::kWrite,      Step::kWrite,      Step::kSyncFile,   Step::kClose,
      Step::kRename, Step::kOpenFolder, Step::kSyncFolder, Step::kCloseFolder};
  EXPECT_EQ(fileSystem.steps, expected);
  EXPECT_TRUE(fileSystem.everyCreateExclusive);
  EXPECT_EQ(ReadFile(name), "first line\nsecond line\nthird line\n");
}

}  // namespace
}  // namespace pelmora
