#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <deque>
#include <mutex>

// At most `limit` attempts per key (a client address) within the window; kept in memory,
// per server process. Refused attempts are not counted, so waiting is enough to get through.
class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  RateLimiter(int limit, std::chrono::seconds window) : limit_(limit), window_(window) {}

  // Counts the attempt and answers 0, or answers the seconds until one is allowed.
  int attempt(const QString& key, Clock::time_point now = Clock::now());

 private:
  int limit_;
  std::chrono::seconds window_;
  std::mutex mutex_;
  QHash<QString, std::deque<Clock::time_point>> byKey_;
};
