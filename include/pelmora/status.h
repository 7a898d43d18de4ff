// The outcome of anything that can fail for a reason the user should hear: done, or a failure
// of a kind (its code) with a message; and StatusOr<T>, a value or such a failure.
//
// Expected failures (a setting out of its limits, a file that cannot be read or written, a run
// that cannot place its boxes) are statuses, never exceptions. Callers branch on the code, never
// on the wording. The message is for a person: it names what failed (the setting, the file, the
// header line) and why, and it is complete as it stands (no trailing full stop is added by
// callers, no prefix is needed to understand it).
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace pelmora {

enum class StatusCode {
  kOk = 0,
  kInvalidSetting,  // a setting outside its limits, or settings that do not go together
  kRefused,         // valid settings that a run cannot make: the boxes do not fit, say
  kIoError,         // a file or stream could not be written, or read where it exists
  kUnreadable,      // an input that is not what it should be: not a dataset, a broken header
  kDiffers,         // a dataset that is not what its header's settings make
  kStopped,         // the caller asked the work to stop (a consumer, Ctrl+C)
};

class [[nodiscard]] Status {
 public:
  // Done.
  Status() = default;
  static Status Ok() { return Status(); }
  // Failed, of a kind. REQUIRES: code is not kOk; message is not empty.
  static Status Failed(StatusCode code, std::string message) {
    return Status(code, std::move(message));
  }
  static Status InvalidSetting(std::string message) {
    return Failed(StatusCode::kInvalidSetting, std::move(message));
  }
  static Status Refused(std::string message) {
    return Failed(StatusCode::kRefused, std::move(message));
  }
  static Status IoError(std::string message) {
    return Failed(StatusCode::kIoError, std::move(message));
  }
  static Status Unreadable(std::string message) {
    return Failed(StatusCode::kUnreadable, std::move(message));
  }
  static Status Differs(std::string message) {
    return Failed(StatusCode::kDiffers, std::move(message));
  }
  static Status Stopped(std::string message) {
    return Failed(StatusCode::kStopped, std::move(message));
  }
  // Failed, of no more particular kind than an input or output error.
  static Status Error(std::string message) { return IoError(std::move(message)); }

  bool ok() const { return code_ == StatusCode::kOk; }
  StatusCode code() const { return code_; }
  // Empty when ok().
  const std::string& message() const { return message_; }

 private:
  Status(StatusCode code, std::string message) : code_(code), message_(std::move(message)) {
    assert(code != StatusCode::kOk);
    if (code_ == StatusCode::kOk) code_ = StatusCode::kIoError;
    if (message_.empty()) message_ = "failed";
  }

  StatusCode code_ = StatusCode::kOk;
  std::string message_;
};

// A value, or the failure that stands in its place.
template <typename T>
class [[nodiscard]] StatusOr {
 public:
  // REQUIRES: !status.ok().
  StatusOr(Status status) : status_(std::move(status)) {  // NOLINT: implicit, as a return value
    assert(!status_.ok());
    if (status_.ok()) status_ = Status::IoError("no value");
  }
  StatusOr(T value) : value_(std::move(value)) {}  // NOLINT: implicit, as a return value

  bool ok() const { return value_.has_value(); }
  // Ok when there is a value.
  const Status& status() const { return status_; }
  // REQUIRES: ok().
  const T& value() const& {
    assert(ok());
    return *value_;
  }
  T& value() & {
    assert(ok());
    return *value_;
  }
  T&& value() && {
    assert(ok());
    return std::move(*value_);
  }
  const T& operator*() const& { return value(); }
  T& operator*() & { return value(); }
  const T* operator->() const { return &value(); }
  T* operator->() { return &value(); }

 private:
  Status status_;
  std::optional<T> value_;
};

}  // namespace pelmora
