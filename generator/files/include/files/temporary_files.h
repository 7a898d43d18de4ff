// The hook through which a program watches the temporary files of its outputs (output_file.h),
// to remove them when something from outside ends the process. An output removes its own
// temporary file on every path it sees (a failure, Discard, its destructor, the rename of
// Commit); the end of the process by a signal is the program's to handle, not the library's:
// the library installs no watcher and no signal handler. pelmora-gen and the window install the
// signal cleanup (generator/signal_cleanup).
#pragma once

#include <functional>
#include <string>

namespace pelmora {

class TemporaryFileWatcher {
 public:
  virtual ~TemporaryFileWatcher() = default;

  // Runs create, which creates the temporary file path (absolute) and returns its descriptor, or
  // -1 with errno set, and watches the file when it was created. The two are one step for the
  // events the watcher reacts to: no such event finds the file created and not yet watched.
  // Returns what create returned, with errno as create left it, and sets *ticket: what Unwatch
  // takes, or -1 when the file is not watched (a watcher may be full).
  virtual int CreateWatched(const std::string& path, const std::function<int()>& create,
                            int* ticket) = 0;

  // The file of ticket is gone or in place: it is no longer the watcher's. -1 is ignored.
  virtual void Unwatch(int ticket) noexcept = 0;
};

// Installs watcher for every output opened from now on (null: none, as in the library);
// returns the one it replaces. An output keeps the watcher it was opened with, which must outlive
// it. Set by a program at its start, before it opens any output.
TemporaryFileWatcher* SetTemporaryFileWatcher(TemporaryFileWatcher* watcher);

}  // namespace pelmora
