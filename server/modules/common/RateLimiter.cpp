#include "RateLimiter.h"

#include <algorithm>

int RateLimiter::attempt(const QString& key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  // Keep the map from growing without end under a spray of addresses.
  if (byKey_.size() > 100000) byKey_.clear();
  std::deque<Clock::time_point>& q = byKey_[key];
  while (!q.empty() && now - q.front() >= window_) q.pop_front();
  if (static_cast<int>(q.size()) >= limit_) {
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(q.front() + window_ - now);
    return std::max<int>(1, static_cast<int>(left.count()));
  }
  q.push_back(now);
  return 0;
}
