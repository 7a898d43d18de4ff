#include "files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/quoted.h"

namespace pelmora {

namespace {

std::string CannotRead(const std::string& name, int error) {
  return "Cannot read " + QuoteName(name) + ": " + std::strerror(error != 0 ? error : EIO);
}

class DescriptorInput final : public Input {
 public:
  DescriptorInput(std::string name, int fd, int error, std::string reason = std::string())
      : name_(std::move(name)), fd_(fd), error_(error), reason_(std::move(reason)) {}
  ~DescriptorInput() override {
    if (fd_ >= 0) close(fd_);
  }
  DescriptorInput(const DescriptorInput&) = delete;
  DescriptorInput& operator=(const DescriptorInput&) = delete;

  Status Read(char* buffer, size_t size, size_t* got) override {
    *got = 0;
    if (!reason_.empty()) {
      return Status::IoError("Cannot read " + QuoteName(name_) + ": " + reason_);
    }
    if (error_ != 0) return Status::IoError(CannotRead(name_, error_));
    for (;;) {
      const ssize_t n = read(fd_, buffer, size);
      if (n >= 0) {
        *got = static_cast<size_t>(n);
        return Status::Ok();
      }
      if (errno != EINTR) {
        error_ = errno;
        return Status::IoError(CannotRead(name_, error_));
      }
    }
  }

 private:
  std::string name_;
  int fd_;
  int error_;
  std::string reason_;  // a refusal that is no system error
};

}  // namespace

std::unique_ptr<Input> OpenInputFile(const std::string& name) {
  // The system would take the name as ending at its first NUL byte and read another file.
  if (name.find('\0') != std::string::npos) {
    return std::make_unique<DescriptorInput>(name, -1, EINVAL);
  }
  // Without O_NONBLOCK, opening a named pipe waits for a writer, for ever if none comes.
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::make_unique<DescriptorInput>(name, -1, errno);
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    close(fd);
    return std::make_unique<DescriptorInput>(name, -1, error);
  }
  // A pipe may never deliver its end, and a block device is no dataset: only what ends, or is
  // a device such as /dev/null, is read.
  if (!S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode)) {
    close(fd);
    return std::make_unique<DescriptorInput>(
        name, -1, 0,
        S_ISFIFO(info.st_mode) ? "it is a pipe, not a regular file or a character device"
                               : "it is not a regular file or a character device");
  }
  // Reads wait for their bytes again (a terminal).
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    close(fd);
    return std::make_unique<DescriptorInput>(name, -1, error);
  }
  return std::make_unique<DescriptorInput>(name, fd, 0);
}

Status MemoryInput::Read(char* buffer, size_t size, size_t* got) {
  *got = std::min(size, rest_.size());
  std::memcpy(buffer, rest_.data(), *got);
  rest_.remove_prefix(*got);
  return Status::Ok();
}

}  // namespace pelmora
