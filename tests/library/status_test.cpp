// The kind of each failure the library reports, which callers branch on, and StatusOr.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pelmora/pelmora.h"

namespace pelmora {
namespace {

// One failing call: `call` runs a library function and returns its Status, and `code` is the kind
// expected.
struct FailureCase {
  std::string name;
  std::function<Status()> call;
  StatusCode code;
};

// Puts the Gauss mean at 100000 with sigma 0.01, far outside a world of 1000, so the single box
// cannot be placed and generation is refused.
Settings GaussFarOutside() {
  Settings settings;
  settings.dimension = 1;
  settings.world[0] = 1000;
  settings.high[0] = 10;
  settings.distribution = Distribution::kGauss;
  settings.mean = 100000;
  settings.sigma = 0.01;
  settings.boxes = 1;
  return settings;
}

class FailureCodeTest : public ::testing::TestWithParam<FailureCase> {};

// Each failure must also carry a message that is not empty.
TEST_P(FailureCodeTest, SaysItsKind) {
  const Status status = GetParam().call();
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.code(), GetParam().code) << status.message();
  EXPECT_FALSE(status.message().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Library, FailureCodeTest,
    ::testing::Values(
        FailureCase{"BoxCountOutOfItsLimits",
                    [] {
                      Settings s;
                      s.boxes = 0;
                      return Validate(s);
                    },
                    StatusCode::kInvalidSetting},
        FailureCase{"HighRangeNotBelowTheWorld",
                    [] {
                      Settings s;
                      // Raising an unused axis's high range to the world's size is refused by
                      // Generate itself, not only by Validate.
                      s.high[2] = s.world[2];
                      return Generate(s, [](const Box&) { return true; });
                    },
                    StatusCode::kInvalidSetting},
        FailureCase{"BoxesThatCannotBePlaced",
                    [] {
                      std::vector<Box> boxes;
                      return GenerateBoxes(GaussFarOutside(), &boxes);
                    },
                    StatusCode::kRefused},
        FailureCase{"ConsumerThatStops",
                    [] { return Generate(Settings(), [](const Box&) { return false; }); },
                    StatusCode::kStopped},
        FailureCase{"BlockConsumerThatStops",
                    [] {
                      return GenerateBlocks(Settings(),
                                            [](int64_t, std::span<const Box>) { return false; });
                    },
                    StatusCode::kStopped}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(StatusOrTest, HoldsAValueOrTheFailure) {
  // A StatusOr is built straight from a value, or, below, from a failing Status, and keeps that
  // status's code and message.
  const StatusOr<int> value = 7;
  ASSERT_TRUE(value.ok());
  EXPECT_TRUE(value.status().ok());
  EXPECT_EQ(*value, 7);

  const StatusOr<std::string> failure = Status::Unreadable("line 3: not a number");
  EXPECT_FALSE(failure.ok());
  EXPECT_EQ(failure.status().code(), StatusCode::kUnreadable);
  EXPECT_EQ(failure.status().message(), "line 3: not a number");
}

TEST(StatusOrTest, MovesItsValueOut) {
  StatusOr<std::vector<int>> boxes = std::vector<int>{1, 2, 3};
  // Calling value() on an rvalue StatusOr moves the vector out instead of copying it.
  const std::vector<int> taken = std::move(boxes).value();
  EXPECT_EQ(taken, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace pelmora
