/*
 * Checks LoginThrottle by passing an explicit clock time on each call, so windows are tested
 * without waiting. Failures are counted per address and per client, retryAfter is positive while
 * either count is at its limit, and success resets only the address count.
 */
#include "modules/auth/LoginThrottle.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(LoginThrottle, LimitsPerAddressAndPerClientWithinTheWindow) {
  LoginThrottle t({/*perEmail=*/3, /*perClient=*/5, /*window=*/600s});
  const auto t0 = LoginThrottle::Clock::now();
  for (int i = 0; i < 3; ++i) t.failed(QStringLiteral("a@x.eg"), QStringLiteral("1.1.1.1"), t0);
  // Three failures reach perEmail=3, so the address is locked even from a client that never
  // failed.
  EXPECT_GT(t.retryAfter(QStringLiteral("a@x.eg"), QStringLiteral("2.2.2.2"), t0 + 1s), 0);  // the address is locked
  EXPECT_EQ(t.retryAfter(QStringLiteral("b@x.eg"), QStringLiteral("1.1.1.1"), t0 + 1s), 0);  // the client is not yet
  EXPECT_EQ(t.retryAfter(QStringLiteral("a@x.eg"), QStringLiteral("1.1.1.1"), t0 + 601s), 0);  // aged out

  for (int i = 0; i < 5; ++i) t.failed(QStringLiteral("u%1@x.eg").arg(i), QStringLiteral("3.3.3.3"), t0);
  EXPECT_GT(t.retryAfter(QStringLiteral("new@x.eg"), QStringLiteral("3.3.3.3"), t0 + 1s), 0);  // spraying addresses
}

TEST(LoginThrottle, SuccessClearsTheAddressButNotTheClient) {
  LoginThrottle t({2, 3, 600s});
  const auto t0 = LoginThrottle::Clock::now();
  t.failed(QStringLiteral("a@x.eg"), QStringLiteral("1.1.1.1"), t0);
  t.failed(QStringLiteral("a@x.eg"), QStringLiteral("1.1.1.1"), t0);
  t.succeeded(QStringLiteral("a@x.eg"));
  EXPECT_EQ(t.retryAfter(QStringLiteral("a@x.eg"), QStringLiteral("9.9.9.9"), t0), 0);
  t.failed(QStringLiteral("c@x.eg"), QStringLiteral("1.1.1.1"), t0);
  // The first client now has three failures, equal to perClient 3, so a fresh address from it is
  // refused.
  EXPECT_GT(t.retryAfter(QStringLiteral("d@x.eg"), QStringLiteral("1.1.1.1"), t0), 0);
}
