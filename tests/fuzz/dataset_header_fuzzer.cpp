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
  const HeaderReading header = ReadDatasetHeader(bytes);
  if (!header.status.ok()) {
    Check(!header.status.message().empty(), "an unreadable header without a message");
    Check(!header.inputFailed, "bytes in memory that fail as an input");
    return 0;
  }
  const Settings& s = header.settings;
  Check(s.dimension >= 1 && s.dimension <= 3, "dimension out of range");
  Check(DistributionName(s.distribution) != nullptr, "distribution out of range");
  Check(s.distribution != Distribution::kSkewed || (s.exponent >= 1 && s.exponent <= 2),
        "exponent out of range");
  Check(s.seed >= 1 && s.seed <= 65535, "a header that does not give its seed");

  // The header these settings write, whatever their box count, reads back to settings that
  // write it again byte for byte.
  if (Plannable(s)) {
    const auto write = [](const HeaderReading& reading) {
      std::string bytes;
      MemoryOutput output(&bytes);
      DatasetWriter out(output);
      WriteDatasetHeader(out, PlanRun(reading.settings, SeedChoice{}), reading.outputName);
      (void)out.Flush();
      (void)output.Commit();
      return bytes;
    };
    const std::string written = write(header);
    const HeaderReading again = ReadDatasetHeader(written);
    if (!again.status.ok()) {
      std::fprintf(stderr, "%s\n", again.status.message().c_str());
      Check(false, "a header written from a header that reads does not read");
    }
    Check(Plannable(again.settings), "a header written from a header that reads plans no run");
    Check(write(again) == written,
          "a header written from a header that reads is written differently the second time");
  }
  if (s.boxes > kMostBoxesRun) return 0;
  // Settings in which no box fits cost three runs of ten million attempts each here.
  static SlowRunBudget slowRuns;
  // The window's run of these settings: the mean and sigma as the texts that convert to the
  // singles the header's run draws with, and the header's seed.
  WindowRequest request;
  request.settings = s;
  request.meanText = ShortestDecimal(s.mean);
  request.sigmaText = ShortestDecimal(s.sigma);
  request.decimalSeparator = ".";
  request.randomSeed = false;
  request.outputName = header.outputName;
  const bool slow = LikelySlow(request);
  if (slow && !slowRuns.Allowed()) return 0;
  struct Timed {
    bool slow;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    ~Timed() {
      if (slow) slowRuns.Spent(std::chrono::steady_clock::now() - start);
    }
  } timed{slow};

  const Verification verification = VerifyDataset(bytes);
  Check(!verification.message.empty(), "a verification without a message");

  // The file these settings make, and what the reader makes of it in turn.
  static GeneratorState* const state = new GeneratorState();  // the run reseeds it: no carry-over
  std::string made;
  RunServices services;
  services.openDataset = [&made](const std::string&) {
    return std::make_unique<MemoryOutput>(&made);
  };
  const StatusOr<WindowRun> run = GenerateDataset(request, *state, services);
  if (!run.ok()) {
    // Verification compares as the run makes lines, so it may stop at a differing line before
    // the run fails; it must never call such a file identical.
    Check(verification.verdict != Verdict::kIdentical, "verified a header that makes nothing");
    return 0;
  }
  const Verification again = VerifyDataset(made);
  if (again.verdict != Verdict::kIdentical) {
    std::fprintf(stderr, "%s\n", again.message.c_str());
    Check(false, "a file made from a header does not verify as identical");
  }
  return 0;
}
