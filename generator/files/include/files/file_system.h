// The system calls through which an output file (output_file.h) reaches the file system: every
// look at the target, the creation, writes, syncs, mode and owner changes, closes, the rename
// and the removal of its temporary file. PosixFileSystem makes the real calls; a test passes a
// FileSystem of its own to make any one step fail as a full disk or a failing device would.
//
// Each function does what the POSIX call of its name does: it returns what that call returns
// and, on failure, leaves the reason in errno. Outputs are used by one thread at a time, so a
// FileSystem need not be thread-safe for one output; the same one given to outputs used on
// several threads must be.
//
// The programs' signal handler that removes temporary files when SIGINT, SIGTERM or SIGHUP ends
// the process (generator/signal_cleanup) calls unlink directly: it may only make
// async-signal-safe calls, and it runs for the whole process rather than for one output.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace pelmora {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual int Lstat(const char* path, struct stat* info) = 0;
  virtual int Stat(const char* path, struct stat* info) = 0;
  // readlink, the whole of it: *target is what the link holds (empty on failure).
  virtual int ReadLink(const char* path, std::string* target) = 0;
  // realpath: *resolved is the absolute name with every link resolved.
  virtual int RealPath(const char* path, std::string* resolved) = 0;
  // faccessat(AT_FDCWD, path, mode, AT_EACCESS): checked with the effective user and group.
  virtual int Access(const char* path, int mode) = 0;

  // open; mode counts only with O_CREAT. A folder is opened with O_DIRECTORY (to sync it).
  virtual int Open(const char* path, int flags, mode_t mode) = 0;
  virtual ssize_t Write(int fd, const void* bytes, size_t size) = 0;
  virtual int Fsync(int fd) = 0;
  virtual int Fchmod(int fd, mode_t mode) = 0;
  virtual int Fchown(int fd, uid_t owner, gid_t group) = 0;
  virtual int Close(int fd) = 0;
  virtual int Rename(const char* from, const char* to) = 0;
  virtual int Unlink(const char* path) = 0;
};

// The real calls, and nothing else: it holds no state, so one serves any number of outputs on
// any number of threads. A test's FileSystem may derive from it to pass most calls on.
class PosixFileSystem : public FileSystem {
 public:
  int Lstat(const char* path, struct stat* info) override;
  int Stat(const char* path, struct stat* info) override;
  int ReadLink(const char* path, std::string* target) override;
  int RealPath(const char* path, std::string* resolved) override;
  int Access(const char* path, int mode) override;
  int Open(const char* path, int flags, mode_t mode) override;
  ssize_t Write(int fd, const void* bytes, size_t size) override;
  int Fsync(int fd) override;
  int Fchmod(int fd, mode_t mode) override;
  int Fchown(int fd, uid_t owner, gid_t group) override;
  int Close(int fd) override;
  int Rename(const char* from, const char* to) override;
  int Unlink(const char* path) override;
};

}  // namespace pelmora
