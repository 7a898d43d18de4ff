// The hook through which a program watches the outputs' temporary files: each file is watched
// from its creation until it is renamed into place or removed, and without a watcher (the
// library as a host program gets it) no output touches the process's signals.
#include "files/temporary_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "tests/generator/temp_folder.h"

namespace pelmora {
namespace {

namespace fs = std::filesystem;

// Records the files it is given: those watched now, and every path ever offered to it. Gives no
// ticket once full, as a watcher with a fixed table does.
class RecordingWatcher final : public TemporaryFileWatcher {
 public:
  explicit RecordingWatcher(size_t capacity) : capacity_(capacity) {}

  int CreateWatched(const std::string& path, const std::function<int()>& create,
                    int* ticket) override {
    offered.push_back(path);
    *ticket = -1;
    const int fd = create();
    if (fd < 0 || watched.size() == capacity_) return fd;
    // Watched only once the file exists.
    EXPECT_TRUE(fs::is_regular_file(path)) << path;
    *ticket = nextTicket_++;
    watched[*ticket] = path;
    return fd;
  }
  void Unwatch(int ticket) noexcept override {
    if (ticket >= 0) {
      EXPECT_EQ(watched.erase(ticket), 1u) << "ticket " << ticket << " unwatched twice";
    }
  }

  std::vector<std::string> offered;
  std::map<int, std::string> watched;

 private:
  size_t capacity_;
  int nextTicket_ = 0;
};

class TemporaryFilesTest : public ::testing::Test {
 protected:
  void Install(TemporaryFileWatcher* watcher) {
    TemporaryFileWatcher* previous = SetTemporaryFileWatcher(watcher);
    if (!installed_) previous_ = previous;
    installed_ = true;
  }
  void TearDown() override {
    if (installed_) SetTemporaryFileWatcher(previous_);
  }

  TempFolder folder_;

 private:
  bool installed_ = false;
  TemporaryFileWatcher* previous_ = nullptr;
};

// How an output ends: committed, discarded, dropped, failed at its commit.
enum class End { kCommit, kDiscard, kDrop, kFailedCommit };

TEST_F(TemporaryFilesTest, EachTemporaryFileIsWatchedUntilItIsInPlaceOrGone) {
  RecordingWatcher watcher(64);
  Install(&watcher);
  const std::string name = folder_.File("data.txt");
  WriteFile(name, "earlier");
  for (const End end : {End::kCommit, End::kDiscard, End::kDrop, End::kFailedCommit}) {
    SCOPED_TRACE(static_cast<int>(end));
    watcher.offered.clear();
    {
      std::unique_ptr<Output> output = OpenOutputFile(name, "dataset file");
      ASSERT_TRUE(output->status().ok()) << output->status().message();
      ASSERT_EQ(watcher.offered.size(), 1u);
      ASSERT_EQ(watcher.watched.size(), 1u);
      const std::string temporary = watcher.watched.begin()->second;
      // The path the handler of a signal removes: absolute, beside the target, and the file
      // the output writes.
      EXPECT_TRUE(fs::path(temporary).is_absolute()) << temporary;
      EXPECT_EQ(fs::path(temporary).parent_path(), fs::absolute(folder_.path()));
      EXPECT_TRUE(fs::path(temporary).filename().string().starts_with(".pelmora-"));
      output->Write("new");
      ASSERT_TRUE(output->Complete().ok());
      EXPECT_EQ(ReadFile(temporary), "new");
      EXPECT_EQ(watcher.watched.size(), 1u) << "unwatched before it was in place";
      switch (end) {
        case End::kCommit:
          ASSERT_TRUE(output->Commit().ok());
          break;
        case End::kDiscard:
          output->Discard();
          break;
        case End::kDrop:
          output.reset();
          break;
        case End::kFailedCommit:
          // The target became a folder: the rename fails and the output cleans up.
          fs::remove(name);
          fs::create_directory(name);
          fs::create_directory(name + "/inside");
          EXPECT_FALSE(output->Commit().ok());
          fs::remove_all(name);
          WriteFile(name, "earlier");
          break;
      }
      EXPECT_TRUE(watcher.watched.empty());
      EXPECT_FALSE(fs::exists(temporary));
    }
    EXPECT_TRUE(watcher.watched.empty());
    EXPECT_EQ(ReadFile(name), end == End::kCommit ? "new" : "earlier");
    if (end == End::kCommit) WriteFile(name, "earlier");
  }
  EXPECT_EQ(CountEntries(folder_.path()), 1);
}

TEST_F(TemporaryFilesTest, PipesHaveNoTemporaryFileAndAFullWatcherStopsNoOutput) {
  RecordingWatcher full(0);
  Install(&full);
  EXPECT_TRUE(OpenOutputFile("/dev/null", "dataset file")->Commit().ok());
  EXPECT_TRUE(full.offered.empty());

  // Offered but not watched: the output still writes, commits and cleans up by itself.
  const std::string name = folder_.File("data.txt");
  const std::unique_ptr<Output> output = OpenOutputFile(name, "dataset file");
  output->Write("bytes");
  ASSERT_TRUE(output->Commit().ok());
  EXPECT_EQ(full.offered.size(), 1u);
  EXPECT_EQ(ReadFile(name), "bytes");
  EXPECT_EQ(CountEntries(folder_.path()), 1);
}

TEST_F(TemporaryFilesTest, WithoutAWatcherNoOutputTakesASignal) {
  Install(nullptr);
  struct sigaction before[3] = {};
  const int signals[3] = {SIGINT, SIGTERM, SIGHUP};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(sigaction(signals[i], nullptr, &before[i]), 0);
  const std::string name = folder_.File("data.txt");
  {
    const std::unique_ptr<Output> output = OpenOutputFile(name, "dataset file");
    output->Write("bytes");
    ASSERT_TRUE(output->Complete().ok());
    // Neither while a temporary file exists nor after.
    for (int i = 0; i < 3; ++i) {
      struct sigaction now {};
      ASSERT_EQ(sigaction(signals[i], nullptr, &now), 0);
      EXPECT_EQ(now.sa_handler, before[i].sa_handler) << "signal " << signals[i];
    }
    ASSERT_TRUE(output->Commit().ok());
  }
  for (int i = 0; i < 3; ++i) {
    struct sigaction now {};
    ASSERT_EQ(sigaction(signals[i], nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, before[i].sa_handler) << "signal " << signals[i];
    EXPECT_EQ(now.sa_flags, before[i].sa_flags) << "signal " << signals[i];
  }
  EXPECT_EQ(ReadFile(name), "bytes");
}

}  // namespace
}  // namespace pelmora
