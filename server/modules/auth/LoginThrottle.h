#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <deque>
#include <mutex>

// Slows down password guessing: too many failed sign-ins for one e-mail address, or from
// one client address, within the window, and further attempts are refused until the
// oldest failure ages out. Kept in memory, per server process.
class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  struct Limits {
    int perEmail = 5;
    int perClient = 20;
    std::chrono::seconds window{15 * 60};
  };

  LoginThrottle() = default;
  explicit LoginThrottle(Limits limits) : limits_(limits) {}

  // Seconds until a new attempt is allowed; 0 when it is allowed now.
  int retryAfter(const QString& emailKey, const QString& client, Clock::time_point now = Clock::now());
  void failed(const QString& emailKey, const QString& client, Clock::time_point now = Clock::now());
  void succeeded(const QString& emailKey);

 private:
  int wait(std::deque<Clock::time_point>& q, int limit, Clock::time_point now);
  Limits limits_;
  std::mutex mutex_;
  QHash<QString, std::deque<Clock::time_point>> byEmail_;
  QHash<QString, std::deque<Clock::time_point>> byClient_;
};
