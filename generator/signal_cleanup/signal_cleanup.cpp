#include "signal_cleanup/signal_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "files/temporary_files.h"

namespace pelmora {

namespace {

// Temporary files to remove when a signal ends the process. Signals are process-wide, so this
// record is too: a fixed table, written by the outputs and read by the handler, which may only
// make async-signal-safe calls (unlink, sigaction, raise).

struct CleanupSlot {
  std::atomic<int> state{0};  // SignalCleanup's kFree, kFilling, kReady
  char path[PATH_MAX] = {};
};
constexpr int kCleanupSlots = 64;
// Constant-initialized (all zero, so it costs no memory until a slot is used), and the handler
// may read it at any time.
constinit CleanupSlot cleanupSlots[kCleanupSlots];

// The signals whose default action ends the process, each of which removes the temporary files
// first. SIGPIPE and SIGXFSZ are not among them: they are ignored instead (InstallSignalCleanup),
// so that a write into a closed pipe or past a file-size limit fails as an ordinary error.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGXCPU,
                                  SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF};

// Blocks the signals that remove temporary files while a guard lives, so that a file is never
// created without being noted for removal.
class CleanupSignalsBlocked {
 public:
  CleanupSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kEndingSignals) sigaddset(&set, signal);
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
  }
  ~CleanupSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  CleanupSignalsBlocked(const CleanupSignalsBlocked&) = delete;
  CleanupSignalsBlocked& operator=(const CleanupSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

class SignalCleanup final : public TemporaryFileWatcher {
 public:
  int CreateWatched(const std::string& path, const std::function<int()>& create,
                    int* ticket) override {
    *ticket = -1;
    const CleanupSignalsBlocked blocked;
    const int fd = create();
    if (fd < 0) return fd;
    const int savedErrno = errno;
    *ticket = Add(path);
    errno = savedErrno;
    return fd;
  }

  void Unwatch(int ticket) noexcept override {
    if (ticket >= 0) cleanupSlots[ticket].state.store(kFree);
  }

 private:
  enum { kFree, kFilling, kReady };

  // Notes path (absolute) for removal; returns its slot, or -1 when the table is full (the file is
  // then still removed by its output, just not by a signal).
  static int Add(const std::string& path) {
    InstallHandlers();
    if (path.size() >= sizeof(CleanupSlot::path)) return -1;
    for (int i = 0; i < kCleanupSlots; ++i) {
      int expected = kFree;
      if (cleanupSlots[i].state.compare_exchange_strong(expected, kFilling)) {
        std::memcpy(cleanupSlots[i].path, path.c_str(), path.size() + 1);
        cleanupSlots[i].state.store(kReady);
        return i;
      }
    }
    return -1;
  }

  static void InstallHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
      for (const int signal : kEndingSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0) continue;
        // Only the default action is replaced: an ignored signal stays ignored (nohup), and a
        // handler of the program's own stays its own.
        if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction ours {};
        ours.sa_handler = OnSignal;
        sigemptyset(&ours.sa_mask);
        ours.sa_flags = SA_RESETHAND;  // the default action is back when the handler runs
        sigaction(signal, &ours, nullptr);
      }
    });
  }

  static void OnSignal(int signal) {
    const int savedErrno = errno;
    for (CleanupSlot& slot : cleanupSlots) {
      if (slot.state.load() == kReady) unlink(slot.path);
    }
    errno = savedErrno;
    // Delivered with its default action once this handler returns: the usual status.
    raise(signal);
  }
};

// Stateless: its state is the table above, which the handler must reach without an argument.
constinit SignalCleanup signalCleanup;

}  // namespace

void InstallSignalCleanup() {
  SetTemporaryFileWatcher(&signalCleanup);
  // A closed pipe or a file-size limit then fails the write (EPIPE, EFBIG): the output says so and
  // removes its temporary file. A handler or an ignore the program was started with stays.
  for (const int signal : {SIGPIPE, SIGXFSZ}) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(signal, &ignore, nullptr);
  }
}

}  // namespace pelmora
