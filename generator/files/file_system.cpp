/*
 * Passes each FileSystem call on to its POSIX function and returns that function's result, leaving
 * errno as the call set it. ReadLink and RealPath also copy the name they produce into a
 * std::string.
 */
#include "files/file_system.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace pelmora {

int PosixFileSystem::Lstat(const char* path, struct stat* info) {
  return lstat(path, info);
}

int PosixFileSystem::Stat(const char* path, struct stat* info) {
  return stat(path, info);
}

int PosixFileSystem::ReadLink(const char* path, std::string* target) {
  // Cleared first so that a failing readlink leaves *target empty, as the interface promises.
  target->clear();
  // readlink says nothing of a link longer than the buffer but that it filled it: grow until the
  // link fits with room to spare.
  std::string buffer(PATH_MAX, '\0');
  for (;;) {
    const ssize_t length = readlink(path, buffer.data(), buffer.size());
    if (length < 0) return -1;
    // A result that fills the buffer may be cut short, so only one strictly shorter than the
    // buffer is taken; otherwise the buffer doubles and readlink runs again.
    if (static_cast<size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<size_t>(length));
      *target = std::move(buffer);
      return 0;
    }
    buffer.resize(buffer.size() * 2);
  }
}

int PosixFileSystem::RealPath(const char* path, std::string* resolved) {
  char* name = realpath(path, nullptr);
  if (name == nullptr) return -1;
  *resolved = name;
  // realpath given a null buffer allocates the name with malloc, so the name is copied and then
  // freed here.
  std::free(name);
  return 0;
}

int PosixFileSystem::Access(const char* path, int mode) {
  return faccessat(AT_FDCWD, path, mode, AT_EACCESS);
}

int PosixFileSystem::Open(const char* path, int flags, mode_t mode) {
  return open(path, flags, mode);
}

ssize_t PosixFileSystem::Write(int fd, const void* bytes, size_t size) {
  return write(fd, bytes, size);
}

int PosixFileSystem::Fsync(int fd) {
  return fsync(fd);
}

int PosixFileSystem::Fchmod(int fd, mode_t mode) {
  return fchmod(fd, mode);
}

int PosixFileSystem::Fchown(int fd, uid_t owner, gid_t group) {
  return fchown(fd, owner, group);
}

int PosixFileSystem::Close(int fd) {
  return close(fd);
}

int PosixFileSystem::Rename(const char* from, const char* to) {
  return rename(from, to);
}

int PosixFileSystem::Unlink(const char* path) {
  return unlink(path);
}

}  // namespace pelmora
