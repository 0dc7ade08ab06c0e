#include "api/TokenStorage.h"

TokenStorage::TokenStorage(QString key) : key_(std::move(key)) {}

// Members are returned as explicit copies: QCoro 0.8's co_return moves from an lvalue.
QCoro::Task<std::optional<QString>> TokenStorage::read() {
  if (token_) co_return std::optional<QString>(token_);
  const quint64 generation = generation_;
  std::optional<QString> stored = co_await storage_.read(key_);
  // A write or clear that happened while the entry was being read has the last word;
  // adopting the older value would bring a signed-out token back.
  if (generation != generation_) co_return std::optional<QString>(token_);
  token_ = stored;
  co_return stored;
}

QCoro::Task<> TokenStorage::write(QString token) {
  ++generation_;
  token_ = token;
  co_await storage_.write(key_, token);
}

QCoro::Task<> TokenStorage::clear() {
  ++generation_;
  token_.reset();
  co_await storage_.remove(key_);
}
