/*
 * Writes a planned run's boxes into an output as they are drawn: first the dataset header (or the
 * format's Head), then every block through a chain of consumers, then the Tail. With one worker,
 * blocks go to an optional tap and then to OutputConsumer, which formats, writes and reports
 * progress on the drawing thread. With more workers, PipelineConsumer copies each block into a
 * ring of eight slots that a writer thread drains in order. RunIntoOutput checks the settings
 * before opening anything, and discards the output when the stream or the commit fails.
 */
#include "run/stream_run.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "formats/dataset_header.h"

namespace pelmora {

namespace {

// Formats each block into the sink and reports progress.
class OutputConsumer final : public BoxConsumer {
 public:
  OutputConsumer(const BoxFormatter& formatter, Output& sink, const ProgressReport& progress,
                 int64_t total)
      : file_(formatter, sink), progress_(progress), total_(total) {}

  bool Accept(int64_t first, std::span<const Box> boxes) override {
    if (!file_.Accept(first, boxes)) return false;
    // Reports the number of the block's last box: first 101 with 50 boxes reports 150.
    if (progress_) progress_(first + static_cast<int64_t>(boxes.size()) - 1, total_);
    return true;
  }

 private:
  FormattingConsumer file_;
  // Held by reference, so the report must outlive the consumer; StreamPlan passes
  // options.progress.
  const ProgressReport& progress_;
  int64_t total_;
};

// Formats and writes on a thread of its own while the run draws the next boxes: blocks pass
// through a small ring of slots in number order, so the bytes are those of OutputConsumer. The
// output is used by the writing thread alone until Close returns.
class PipelineConsumer final : public BoxConsumer {
 public:
  PipelineConsumer(const BoxFormatter& formatter, Output& sink, const ProgressReport& progress,
                   int64_t total)
      : inner_(formatter, sink, progress, total), slots_(kSlots) {
    writer_ = std::thread([this] { WriteBlocks(); });
  }
  ~PipelineConsumer() override { Close(); }

  bool Accept(int64_t first, std::span<const Box> boxes) override {
    std::unique_lock lock(mutex_);
    // Blocks while all kSlots slots hold unwritten blocks (ready_ - written_ == 8), so memory
    // stays bounded; after a write failure it refuses further blocks.
    changed_.wait(lock, [this] { return failed_ || ready_ - written_ < kSlots; });
    if (failed_) return false;
    Slot& slot = slots_[ready_ % kSlots];
    // The copy runs unlocked: the writer does not read this slot until ready_ is raised below.
    lock.unlock();
    slot.first = first;
    slot.boxes.assign(boxes.begin(), boxes.end());
    lock.lock();
    ++ready_;
    changed_.notify_all();
    return true;
  }

  // Waits until every block handed on is written; true when all were.
  bool Close() {
    {
      // closed_ lets the writer return once it has drained every block already handed on.
      std::lock_guard lock(mutex_);
      closed_ = true;
      changed_.notify_all();
    }
    // Close also runs from the destructor; a second call skips the join and only reports failed_.
    if (writer_.joinable()) writer_.join();
    return !failed_;
  }

 private:
  static constexpr int64_t kSlots = 8;
  struct Slot {
    int64_t first = 0;
    std::vector<Box> boxes;
  };

  void WriteBlocks() {
    for (;;) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return closed_ || written_ < ready_; });
      // Reached only when closed_ is set, since the wait returns otherwise only with written_ <
      // ready_.
      if (written_ == ready_) return;  // closed, and nothing is left
      Slot& slot = slots_[written_ % kSlots];
      lock.unlock();
      // Unlocked, so Accept can fill other slots meanwhile; this slot is not reused until written_
      // is raised.
      const bool ok = inner_.Accept(slot.first, slot.boxes);
      lock.lock();
      ++written_;
      if (!ok) failed_ = true;
      changed_.notify_all();
      if (failed_) return;
    }
  }

  OutputConsumer inner_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int64_t ready_ = 0;    // blocks handed on
  int64_t written_ = 0;  // blocks written
  bool closed_ = false;
  bool failed_ = false;
  std::thread writer_;
};

// Hands each block to tap, when there is one, before the consumer that writes it.
class TappedConsumer final : public BoxConsumer {
 public:
  TappedConsumer(BoxConsumer* tap, BoxConsumer& inner) : tap_(tap), inner_(inner) {}

  bool Accept(int64_t first, std::span<const Box> boxes) override {
    // A tap that refuses a block stops the run before that block is written.
    if (tap_ != nullptr && !tap_->Accept(first, boxes)) return false;
    return inner_.Accept(first, boxes);
  }

 private:
  BoxConsumer* tap_;
  BoxConsumer& inner_;
};

}  // namespace

StatusOr<StreamedRun> StreamPlan(const RunPlan& plan, Output& sink, const StreamOptions& options) {
  const BoxFormatter formatter(options.format, plan.recipe.dimension);
  if (options.format == BoxFormat::kPelmora) {
    DatasetWriter out(sink);
    WriteDatasetHeader(out, plan, options.outputName);
    (void)out.Flush();
  } else {
    sink.Write(formatter.Head(plan.recipe.boxCount));
  }
  // A header that failed to write ends the run before any box is drawn.
  if (!sink.status().ok()) return sink.status();

  RandomSource random(static_cast<uint32_t>(plan.seed));
  const ProgressReport& progress = options.progress;
  StreamResult stream;
  if (options.workers > 1) {
    PipelineConsumer consumer(formatter, sink, progress, plan.recipe.boxCount);
    stream = StreamBoxes(plan.recipe, random, consumer, options.limits, options.workers);
    // A write that failed after the last draw must still fail the run, so a completed stream
    // becomes stopped.
    if (!consumer.Close() && stream.end == StreamEnd::kCompleted) stream.end = StreamEnd::kStopped;
  } else {
    OutputConsumer consumer(formatter, sink, progress, plan.recipe.boxCount);
    TappedConsumer tapped(options.tap, consumer);
    stream = StreamBoxes(plan.recipe, random, tapped, options.limits);
  }
  if (stream.end == StreamEnd::kAttemptLimit) return Status::Refused(stream.message);
  if (stream.end != StreamEnd::kCompleted) {
    // A stop with a failed output reports the output's own message; otherwise a generic stop.
    return sink.status().ok() ? Status::Stopped("the run was stopped before its last box")
                              : sink.status();
  }
  sink.Write(formatter.Tail());
  if (!sink.status().ok()) return sink.status();
  return StreamedRun{plan, random, stream.boxes};
}

StatusOr<StreamedRun> RunIntoOutput(const Settings& settings, const RunRequest& request,
                                    const RunServices& services) {
  if (Status valid = Validate(settings); !valid.ok()) return valid;
  // Both checks come before the output is opened, so a refused run leaves no file behind.
  if (Status refused = RunRefusal(settings); !refused.ok()) return refused;
  std::unique_ptr<Output> output = services.openDataset(request.outputName);
  if (!output->status().ok()) return output->status();
  const RunPlan plan = PlanRun(settings, request.seed, services.clockSeconds);
  StreamOptions options;
  options.format = request.format;
  options.limits = services.attemptLimits;
  options.progress = request.progress;
  options.workers = request.workers;
  options.outputName = request.outputName;
  StatusOr<StreamedRun> run = StreamPlan(plan, *output, options);
  if (!run.ok()) {
    output->Discard();
    return run;
  }
  // With a completed pointer the output is only completed, for the caller to commit with its
  // command's other outputs.
  const Status done = request.completed != nullptr ? output->Complete() : output->Commit();
  if (!done.ok()) {
    output->Discard();
    return done;
  }
  // Moved out only on success; on any failure the output was discarded here.
  if (request.completed != nullptr) *request.completed = std::move(output);
  return run;
}

}  // namespace pelmora
