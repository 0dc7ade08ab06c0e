#include "modules/common/RateLimiter.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(RateLimiter, CountsPerKeyAndLetsAttemptsThroughAsTheOldestAgeOut) {
  RateLimiter limiter(2, 3600s);
  const auto t0 = RateLimiter::Clock::now();
  EXPECT_EQ(limiter.attempt(QStringLiteral("1.1.1.1"), t0), 0);
  EXPECT_EQ(limiter.attempt(QStringLiteral("1.1.1.1"), t0 + 600s), 0);
  EXPECT_EQ(limiter.attempt(QStringLiteral("1.1.1.1"), t0 + 601s), 2999);  // until the first ages out
  EXPECT_EQ(limiter.attempt(QStringLiteral("2.2.2.2"), t0 + 601s), 0);     // another client is not affected
  // Refused attempts were not counted: one slot frees when the first ages out.
  EXPECT_EQ(limiter.attempt(QStringLiteral("1.1.1.1"), t0 + 3600s), 0);
  EXPECT_GT(limiter.attempt(QStringLiteral("1.1.1.1"), t0 + 3601s), 0);
}
