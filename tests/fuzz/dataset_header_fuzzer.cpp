// The dataset files that pelmora-gen reads back (--from, --verify): any bytes.
//
// Reading a header either fails with a message naming a line or gives settings the window
// could hold. For a header that reads, the header its settings write reads back and is written
// again the same; when it asks for few boxes, verifying the bytes must not fail on its own, and
// the file that the window's run of those settings makes must read back and verify as
// identical: what a run writes, the reader takes back to the same run.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "formats/dataset_header.h"
#include "run/dataset_verify.h"
#include "run/stream_run.h"
#include "settings/setting_values.h"
#include "window_run/generation_run.h"
#include "tests/fuzz/slow_settings.h"

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "dataset header fuzzer: %s\n", what);
  std::abort();
}

// Box counts above this are read but not generated, so that one input stays well below a
// second (settings in which boxes hardly fit aside, see LikelySlow).
constexpr int32_t kMostBoxesRun = 64;

// Whether the settings make a plan at all: every high range below the world size of its axis
// (parcel takes none), and nothing a family refuses.
bool Plannable(const pelmora::Settings& s) {
  using namespace pelmora;
  if (s.distribution != Distribution::kParcel) {
    for (int axis = 0; axis < 3; ++axis) {
      if (s.high[axis] >= s.world[axis]) return false;
    }
  }
  return RunRefusal(s).ok();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pelmora;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const StatusOr<DatasetHeader> header = ReadDatasetHeader(bytes);
  if (!header.ok()) {
    Check(!header.status().message().empty(), "an unreadable header without a message");
    Check(header.status().code() == StatusCode::kUnreadable,
          "bytes in memory that fail as an input");
    return 0;
  }
  const Settings& s = header->settings;
  Check(s.dimension >= 1 && s.dimension <= 3, "dimension out of range");
  Check(DistributionName(s.distribution) != nullptr, "distribution out of range");
  Check(s.distribution != Distribution::kSkewed || (s.exponent >= 1 && s.exponent <= 2),
        "exponent out of range");
  Check(s.seed >= 1 && s.seed <= 65535, "a header that does not give its seed");

  // The header these settings write, whatever their box count, reads back to settings that
  // write it again byte for byte.
  if (Plannable(s)) {
    const auto write = [](const DatasetHeader& reading) {
      std::string bytes;
      MemoryOutput output(&bytes);
      DatasetWriter out(output);
      WriteDatasetHeader(out, PlanRun(reading.settings, SeedChoice{}), reading.outputName);
      (void)out.Flush();
      (void)output.Commit();
      return bytes;
    };
    const std::string written = write(*header);
    const StatusOr<DatasetHeader> again = ReadDatasetHeader(written);
    if (!again.ok()) {
      std::fprintf(stderr, "%s\n", again.status().message().c_str());
      Check(false, "a header written from a header that reads does not read");
    }
    Check(Plannable(again->settings), "a header written from a header that reads plans no run");
    Check(write(*again) == written,
          "a header written from a header that reads is written differently the second time");
  }
  if (s.boxes > kMostBoxesRun) return 0;
  // Settings in which no box fits cost three runs of ten million attempts each here.
  static SlowRunBudget slowRuns;
  // Whether the run of these settings is likely to take long, judged as for the window's run.
  WindowRequest window;
  window.settings = s;
  const bool slow = LikelySlow(window);
  if (slow && !slowRuns.Allowed()) return 0;
  struct Timed {
    bool slow;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    ~Timed() {
      if (slow) slowRuns.Spent(std::chrono::steady_clock::now() - start);
    }
  } timed{slow};

  const Status verdict = VerifyDataset(bytes);
  Check(verdict.code() != StatusCode::kIoError, "bytes in memory that fail as an input");

  // The file these settings make (pelmora-gen's run, the one --verify repeats), and what the
  // reader makes of it in turn.
  std::string made;
  RunServices services;
  services.openDataset = [&made](const std::string&) {
    return std::make_unique<MemoryOutput>(&made);
  };
  RunRequest request;
  request.outputName = header->outputName;
  const StatusOr<StreamedRun> run = RunIntoOutput(s, request, services);
  if (!run.ok()) {
    // Verification compares as the run makes lines, so it may stop at a differing line before
    // the run fails; it must never call such a file identical.
    Check(!verdict.ok(), "verified a header that makes nothing");
    return 0;
  }
  const Status again = VerifyDataset(made);
  if (!again.ok()) {
    std::fprintf(stderr, "%s\n", again.message().c_str());
    Check(false, "a file made from a header does not verify as identical");
  }
  return 0;
}
