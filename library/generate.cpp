#include "pelmora/generate.h"

#include <memory>
#include <new>
#include <string>
#include <thread>

#include "laws/box_stream.h"
#include "run/run_services.h"
#include "settings/run_plan.h"

namespace pelmora {

namespace {

// A consumer of the library's runs, which words the run's end when it stops it.
class CallerConsumer : public BoxConsumer {
 public:
  virtual std::string StoppedMessage() const = 0;
};

// Hands each box of the stream on to the caller's function.
class EachBox final : public CallerConsumer {
 public:
  explicit EachBox(const BoxCallback& callback) : callback_(callback) {}
  bool Accept(int64_t first, std::span<const Box> boxes) override {
    for (const Box& box : boxes) {
      if (!callback_(box)) {
        stoppedAt_ = first;
        return false;
      }
      ++first;
    }
    return true;
  }
  std::string StoppedMessage() const override {
    return "stopped by the consumer at box " + std::to_string(stoppedAt_);
  }

 private:
  const BoxCallback& callback_;
  int64_t stoppedAt_ = 0;
};

// Hands each block of the stream on to the caller's function.
class EachBlock final : public CallerConsumer {
 public:
  explicit EachBlock(const BlockCallback& callback) : callback_(callback) {}
  bool Accept(int64_t first, std::span<const Box> boxes) override {
    if (callback_(first, boxes)) return true;
    stoppedAfter_ = first + static_cast<int64_t>(boxes.size()) - 1;
    return false;
  }
  std::string StoppedMessage() const override {
    return "stopped by the consumer after box " + std::to_string(stoppedAfter_);
  }

 private:
  const BlockCallback& callback_;
  int64_t stoppedAfter_ = 0;
};

// The run of settings into consumer.
Status Stream(const Settings& settings, CallerConsumer& consumer) {
  if (Status valid = Validate(settings); !valid.ok()) return valid;
  if (Status refused = RunRefusal(settings); !refused.ok()) {
    return Status::InvalidSetting(refused.message());
  }
  const RunPlan plan = PlanRun(settings, SeedChoice());
  RandomSource random(static_cast<uint32_t>(plan.seed));
  // As in pelmora-gen, a second core takes a share of the arithmetic that draws nothing; the
  // consumer is still called on this thread only.
  const int workers = std::thread::hardware_concurrency() > 1 ? 2 : 1;
  const StreamResult stream =
      StreamBoxes(plan.recipe, random, consumer, AttemptLimits(), workers);
  if (stream.end == StreamEnd::kAttemptLimit) return Status::Refused(stream.message);
  if (stream.end == StreamEnd::kStopped) return Status::Stopped(consumer.StoppedMessage());
  return Status::Ok();
}

}  // namespace

Status Generate(const Settings& settings, const BoxCallback& consumer) {
  EachBox each(consumer);
  return Stream(settings, each);
}

Status GenerateBlocks(const Settings& settings, const BlockCallback& consumer) {
  EachBlock each(consumer);
  return Stream(settings, each);
}

Status GenerateBoxes(const Settings& settings, std::vector<Box>* boxes) {
  boxes->clear();
  if (Status valid = Validate(settings); !valid.ok()) return valid;
  // The whole vector is reserved first: a count that does not fit in memory is a status, and the
  // boxes are never moved while the run goes on.
  try {
    boxes->reserve(static_cast<size_t>(settings.boxes));
  } catch (const std::bad_alloc&) {
    return Status::Refused("not enough memory for " + std::to_string(settings.boxes) + " boxes (" +
                         std::to_string(sizeof(Box) * static_cast<size_t>(settings.boxes)) +
                         " bytes)");
  }
  return GenerateBlocks(settings, [boxes](int64_t, std::span<const Box> block) {
    boxes->insert(boxes->end(), block.begin(), block.end());
    return true;
  });
}

}  // namespace pelmora
