#include "files/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "base/quoted.h"
#include "files/temporary_files.h"

namespace pelmora {

namespace fs = std::filesystem;

namespace {

std::string Reason(int error) {
  return std::strerror(error != 0 ? error : EIO);
}

// The real system calls, for the outputs opened without a FileSystem of their own. It holds no
// state: constant-initialized, shared by every output of the process.
constinit PosixFileSystem posixFileSystem;

// The watcher of the temporary files of outputs opened from now on: none unless a program
// installs one (temporary_files.h). Atomic, since outputs may be opened on several threads.
constinit std::atomic<TemporaryFileWatcher*> currentWatcher{nullptr};

// 16 hex digits nobody can guess: from the kernel's random source, else std::random_device.
std::string RandomName() {
  uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    std::random_device device;
    bits = (static_cast<uint64_t>(device()) << 32) ^ device();
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name = ".pelmora-";
  for (int shift = 60; shift >= 0; shift -= 4) name += kHex[(bits >> shift) & 15];
  return name + ".tmp";
}

// Writes all of bytes to fd; 0, or the errno of the write that failed.
int WriteAll(FileSystem& fileSystem, int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = fileSystem.Write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno != 0 ? errno : EIO;
    }
    if (written == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

// An output that could not be opened: every step returns why.
class FailedOutput final : public Output {
 public:
  explicit FailedOutput(std::string message) : status_(Status::IoError(std::move(message))) {}
  void Write(std::string_view) override {}
  const Status& status() const override { return status_; }
  Status Complete() override { return status_; }
  Status Commit() override { return status_; }
  void Discard() noexcept override {}

 private:
  Status status_;
};

// A file descriptor written directly: a temporary file beside a target, or a pipe or device.
// With a temporary file, Commit renames it over target and syncs folder.
class DescriptorOutput final : public Output {
 public:
  // subject: "the dataset file 'a.txt'". temporary and target are empty for a pipe or device.
  // watcher (may be null) watches temporary under ticket.
  DescriptorOutput(FileSystem& fileSystem, int fd, std::string subject, std::string temporary,
                   TemporaryFileWatcher* watcher, int ticket, std::string target,
                   std::string folder)
      : fileSystem_(fileSystem),
        fd_(fd),
        subject_(std::move(subject)),
        temporary_(std::move(temporary)),
        watcher_(watcher),
        ticket_(ticket),
        target_(std::move(target)),
        folder_(std::move(folder)) {}
  ~DescriptorOutput() override { Discard(); }
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

  void Write(std::string_view bytes) override {
    if (!status_.ok()) return;
    if (fd_ < 0) {
      Fail(EBADF);
      return;
    }
    if (const int error = WriteAll(fileSystem_, fd_, bytes); error != 0) Fail(error);
  }

  const Status& status() const override { return status_; }

  Status Complete() override {
    if (!status_.ok() || completed_) return status_;
    if (fd_ < 0) return Fail(EBADF);
    // A pipe or a terminal cannot be synced (EINVAL); a file must be.
    if (fileSystem_.Fsync(fd_) != 0 && (errno != EINVAL && errno != EROFS)) return Fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (fileSystem_.Close(fd) != 0 && errno != EINTR) return Fail(errno);
    completed_ = true;
    return status_;
  }

  Status Commit() override {
    if (const Status completed = Complete(); !completed.ok()) return completed;
    if (temporary_.empty()) return status_;
    if (fileSystem_.Rename(temporary_.c_str(), target_.c_str()) != 0) return Fail(errno);
    Unwatch();
    temporary_.clear();
    // The rename is durable once the folder is synced. A folder that cannot be synced is no
    // failure of the output: the new file is in place and the earlier one is gone, so there is
    // nothing left to keep, and the callers' transactions treat a committed output as done.
    const int folder = fileSystem_.Open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (folder >= 0) {
      fileSystem_.Fsync(folder);
      fileSystem_.Close(folder);
    }
    return status_;
  }

  void Discard() noexcept override {
    if (fd_ >= 0) {
      fileSystem_.Close(fd_);
      fd_ = -1;
    }
    if (!temporary_.empty()) {
      fileSystem_.Unlink(temporary_.c_str());
      temporary_.clear();
    }
    Unwatch();
    if (status_.ok()) status_ = Status::IoError("Cannot write " + subject_ + ": it was abandoned");
  }

 private:
  void Unwatch() noexcept {
    if (watcher_ != nullptr) watcher_->Unwatch(ticket_);
    ticket_ = -1;
  }

  // Sets the first failure and discards the output; returns the status.
  const Status& Fail(int error) {
    if (status_.ok()) status_ = Status::IoError("Cannot write " + subject_ + ": " + Reason(error));
    const Status failure = status_;
    Discard();
    status_ = failure;
    return status_;
  }

  FileSystem& fileSystem_;
  int fd_;
  std::string subject_;
  std::string temporary_;
  TemporaryFileWatcher* watcher_;
  int ticket_;
  std::string target_;
  std::string folder_;
  bool completed_ = false;
  Status status_;
};

class StandardOutput final : public Output {
 public:
  explicit StandardOutput(std::string_view kind)
      : subject_("the " + std::string(kind) + " to standard output") {}

  void Write(std::string_view bytes) override {
    if (!open_ || !status_.ok()) return;
    if (streaming_) {
      Send(bytes);
      return;
    }
    bytes_.append(bytes);
    if (bytes_.size() > kStandardOutputHeld) {
      streaming_ = true;
      Send(bytes_);
      std::string().swap(bytes_);
    }
  }
  const Status& status() const override { return status_; }
  Status Complete() override { return status_; }
  Status Commit() override {
    if (!status_.ok() || !open_) return status_;
    open_ = false;
    Send(bytes_);
    bytes_.clear();
    return status_;
  }
  void Discard() noexcept override {
    open_ = false;
    bytes_.clear();
  }

 private:
  void Send(std::string_view bytes) {
    if (const int error = WriteAll(posixFileSystem, STDOUT_FILENO, bytes); error != 0) {
      status_ = Status::IoError("Cannot write " + subject_ + ": " + Reason(error));
    }
  }

  std::string subject_;
  std::string bytes_;
  bool open_ = true;
  bool streaming_ = false;
  Status status_;
};

// The folder that takes the temporary file of target: its parent, or the working folder.
std::string FolderOf(const std::string& target) {
  const fs::path parent = fs::path(target).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

// The temporary file of an output: its descriptor, its path (absolute where the working folder
// is known), and who watches it under which ticket.
struct Temporary {
  int fd = -1;
  std::string path;
  TemporaryFileWatcher* watcher = nullptr;
  int ticket = -1;
};

// Creates the temporary file in folder: exclusively, under a new random name, with mode (less
// the umask). Returns it, or one whose fd is -1 with *error set.
Temporary CreateTemporary(FileSystem& fileSystem, const std::string& folder, mode_t mode,
                          int* error) {
  std::error_code ignored;
  fs::path absolute = fs::absolute(folder, ignored);
  if (absolute.empty()) absolute = folder;
  for (int attempt = 0; attempt < 64; ++attempt) {
    Temporary temporary;
    temporary.path = (absolute / RandomName()).string();
    temporary.watcher = currentWatcher.load();
    const auto create = [&] {
      return fileSystem.Open(temporary.path.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    };
    temporary.fd = temporary.watcher != nullptr
                       ? temporary.watcher->CreateWatched(temporary.path, create, &temporary.ticket)
                       : create();
    if (temporary.fd >= 0) return temporary;
    if (errno != EEXIST) {
      *error = errno;
      return Temporary();
    }
  }
  *error = EEXIST;
  return Temporary();
}

}  // namespace

TemporaryFileWatcher* SetTemporaryFileWatcher(TemporaryFileWatcher* watcher) {
  return currentWatcher.exchange(watcher);
}

std::unique_ptr<Output> OpenOutputFile(const std::string& name, std::string_view kind) {
  return OpenOutputFileOn(name, kind, posixFileSystem);
}

std::unique_ptr<Output> OpenOutputFileOn(const std::string& name, std::string_view kind,
                                         FileSystem& fileSystem) {
  const std::string what = "the " + std::string(kind);
  if (name.empty()) {
    return std::make_unique<FailedOutput>("Cannot create " + what + ": the file name is empty.");
  }
  const std::string subject = what + " " + QuoteName(name);
  const auto cannotCreate = [&](const std::string& reason) {
    return std::make_unique<FailedOutput>("Cannot create " + subject + ": " + reason);
  };

  struct stat link {};
  if (fileSystem.Lstat(name.c_str(), &link) != 0) {
    if (errno != ENOENT) return cannotCreate(Reason(errno));
    // A new file: its folder takes it, with the usual mode.
    int error = 0;
    Temporary temporary = CreateTemporary(fileSystem, FolderOf(name), 0666, &error);
    if (temporary.fd < 0) return cannotCreate(Reason(error));
    return std::make_unique<DescriptorOutput>(fileSystem, temporary.fd, subject,
                                              std::move(temporary.path), temporary.watcher,
                                              temporary.ticket, name, FolderOf(name));
  }

  struct stat target {};
  if (fileSystem.Stat(name.c_str(), &target) != 0) {
    const int error = errno;
    if (S_ISLNK(link.st_mode) && error == ENOENT) {
      std::string points;
      [[maybe_unused]] const int ignored = fileSystem.ReadLink(name.c_str(), &points);
      return cannotCreate("it is a link to " + QuoteName(points) + ", which does not exist");
    }
    return cannotCreate(Reason(error));
  }
  if (S_ISDIR(target.st_mode)) return cannotCreate(Reason(EISDIR));
  if (S_ISCHR(target.st_mode) || S_ISFIFO(target.st_mode)) {
    // A pipe or a device takes the bytes as they come; it cannot be replaced.
    const int fd = fileSystem.Open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY, 0);
    if (fd < 0) return cannotCreate(Reason(errno));
    return std::make_unique<DescriptorOutput>(fileSystem, fd, subject, std::string(), nullptr, -1,
                                              std::string(), std::string());
  }
  if (!S_ISREG(target.st_mode)) {
    return cannotCreate("it is not a regular file, a pipe or a character device");
  }

  // A regular file, or a link to one: the file the links end at is replaced.
  std::string real = name;
  if (S_ISLNK(link.st_mode)) {
    if (fileSystem.RealPath(name.c_str(), &real) != 0) return cannotCreate(Reason(errno));
  }
  // Replacing a file one may not write would go round its permissions.
  if (fileSystem.Access(real.c_str(), W_OK) != 0) return cannotCreate(Reason(errno));

  const std::string folder = FolderOf(real);
  int error = 0;
  Temporary temporary = CreateTemporary(fileSystem, folder, 0600, &error);
  const int fd = temporary.fd;
  if (fd < 0) {
    return std::make_unique<FailedOutput>("Cannot write " + subject + ": its folder " +
                                          QuoteName(folder) + " takes no new file (" +
                                          Reason(error) +
                                          "), and a file is only replaced whole; it is "
                                          "left as it was");
  }
  auto output =
      std::make_unique<DescriptorOutput>(fileSystem, fd, subject, std::move(temporary.path),
                                         temporary.watcher, temporary.ticket, real, folder);
  // Owner and group as before where this process may set them (the group alone when only that
  // is allowed), then the mode, which a change of owner may have cut.
  if (target.st_uid != geteuid() || target.st_gid != getegid()) {
    if (fileSystem.Fchown(fd, target.st_uid, target.st_gid) != 0) {
      [[maybe_unused]] const int ignored =
          fileSystem.Fchown(fd, static_cast<uid_t>(-1), target.st_gid);
    }
  }
  if (fileSystem.Fchmod(fd, target.st_mode & 07777) != 0) {
    const int chmodError = errno;
    output->Discard();
    return cannotCreate(Reason(chmodError));
  }
  return output;
}

std::unique_ptr<Output> OpenStandardOutput(std::string_view kind) {
  return std::make_unique<StandardOutput>(kind);
}

}  // namespace pelmora
