#pragma once

#include <exception>
#include <optional>
#include <stdexcept>

// The state of a loader: loading, data or error. While a refetch runs, or after it failed,
// the last value stays available so a screen can keep showing it.
template <class T>
class AsyncValue {
 public:
  enum class Status { Loading, Data, Error };

  static AsyncValue loading(std::optional<T> previous = std::nullopt) {
    return AsyncValue(Status::Loading, std::move(previous), nullptr);
  }
  static AsyncValue data(T value) { return AsyncValue(Status::Data, std::move(value), nullptr); }
  static AsyncValue error(std::exception_ptr e, std::optional<T> previous = std::nullopt) {
    return AsyncValue(Status::Error, std::move(previous), std::move(e));
  }

  Status status() const { return status_; }
  bool isLoading() const { return status_ == Status::Loading; }
  bool hasError() const { return status_ == Status::Error; }
  bool hasValue() const { return value_.has_value(); }
  const std::optional<T>& valueOrNull() const { return value_; }
  const T& value() const {
    if (!value_) throw std::logic_error("AsyncValue has no value");
    return *value_;
  }
  std::exception_ptr error() const { return error_; }

 private:
  AsyncValue(Status s, std::optional<T> v, std::exception_ptr e) : status_(s), value_(std::move(v)), error_(std::move(e)) {}
  Status status_;
  std::optional<T> value_;
  std::exception_ptr error_;
};
