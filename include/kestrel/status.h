// The one error shape of the library: a code and a message that names what failed
// (file, block, offset). Functions that can fail return Status or Result<T>.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace kestrel {

enum class StatusCode {
  kOk,
  kOpenFailed,     // a datafile or output file could not be opened
  kBadBlockSize,   // block 0 carries an unknown block-size code
  kShortRead,      // a block could not be read in full
  kNotFound,       // a file number, object or block is not among what is open
  kDamaged,        // on-disk structure that cannot be followed
  kWriteFailed,
  kInvalidArgument,
  kStopped,        // the caller (its stop callback or its sink) ended the work early
};

class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(StatusCode code, std::string message) : code_(code), message_(std::move(message)) {}
  static Status Ok() { return {}; }

  bool ok() const { return code_ == StatusCode::kOk; }
  StatusCode code() const { return code_; }
  const std::string& message() const { return message_; }

 private:
  StatusCode code_ = StatusCode::kOk;
  std::string message_;
};

// A value or the Status that explains why there is none.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : data_(std::move(value)) {}
  Result(Status status) : data_(std::move(status)) {}

  bool ok() const { return std::holds_alternative<T>(data_); }
  const T& value() const { return std::get<T>(data_); }
  T& value() { return std::get<T>(data_); }
  Status status() const { return ok() ? Status::Ok() : std::get<Status>(data_); }

 private:
  std::variant<T, Status> data_;
};

}  // namespace kestrel
