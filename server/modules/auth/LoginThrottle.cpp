/*
 * Counts recent failed sign-ins per e-mail key and per client address, as time-ordered deques of
 * timestamps guarded by one mutex. retryAfter reports the longer of the two waits.
 */
#include "LoginThrottle.h"

#include <algorithm>

// Oldest entries sit at the front, so pruning stops at the first one still inside the window. With
// a 900-second window, a limit of 5 and the oldest failure 890 seconds old, the wait is 10.
// Rounding down could give 0, so the wait is never less than 1.
int LoginThrottle::wait(std::deque<Clock::time_point>& q, int limit, Clock::time_point now) {
  while (!q.empty() && now - q.front() >= limits_.window) q.pop_front();
  if (static_cast<int>(q.size()) < limit) return 0;
  const auto left = std::chrono::duration_cast<std::chrono::seconds>(q.front() + limits_.window - now);
  return std::max<int>(1, static_cast<int>(left.count()));
}

int LoginThrottle::retryAfter(const QString& emailKey, const QString& client, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  // operator[] adds empty entries for keys not seen before.
  return std::max(wait(byEmail_[emailKey], limits_.perEmail, now),
                  wait(byClient_[client], limits_.perClient, now));
}

void LoginThrottle::failed(const QString& emailKey, const QString& client, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  byEmail_[emailKey].push_back(now);
  byClient_[client].push_back(now);
  // Keep the maps from growing without end under a spray of addresses.
  if (byEmail_.size() > 100000) byEmail_.clear();
  if (byClient_.size() > 100000) byClient_.clear();
}

void LoginThrottle::succeeded(const QString& emailKey) {
  std::lock_guard lock(mutex_);
  // Only the address's history is dropped, not the client's.
  byEmail_.remove(emailKey);
}
