/*
 * Table-tests routes::redirect, the rule that maps a staff session and a requested location to a
 * new location, or to nullopt for staying put. It also covers how the rule keeps and consumes a
 * remembered deep link. Helpers build sessions in which a signed-in user always has one
 * active-status membership. The active membership passed in carries the provider status under
 * test.
 */
#include "router/Redirect.h"

#include <gtest/gtest.h>

namespace {

// Builds a membership for provider 1 whose provider status is the given string, for example
// active, pending, incomplete, rejected or suspended.
Membership pharmacy(const char* status) {
  Membership m;
  m.providerId = 1;
  m.providerName = QStringLiteral("صيدلية الشفاء");
  m.providerStatus = QString::fromLatin1(status);
  return m;
}

// A signed-in session with no active membership stands for a user who must still choose a
// facility, which the rule sends to /select.
StaffSession session(SessionStatus status, std::optional<Membership> active = std::nullopt) {
  StaffSession s;
  s.status = status;
  if (status == SessionStatus::signedIn) {
    s.user = AppUser{};
    s.memberships = {pharmacy("active")};
  }
  s.active = std::move(active);
  return s;
}

}  // namespace

TEST(Redirect, EveryRowOfTheRule) {
  struct Case {
    const char* what;
    StaffSession session;
    const char* location;
    std::optional<QString> expected;
  };
  // Shorthand for a signed-in session whose active membership has the given provider status.
  const auto signedIn = [](const char* status) { return session(SessionStatus::signedIn, pharmacy(status)); };
  const Case cases[] = {
      {"loading anywhere → splash", session(SessionStatus::loading), "/orders", QStringLiteral("/splash")},
      {"loading on splash stays", session(SessionStatus::loading), "/splash", std::nullopt},
      {"signed out → login", session(SessionStatus::signedOut), "/pos", QStringLiteral("/login")},
      {"signed out on an open location stays", session(SessionStatus::signedOut), "/forgot-password", std::nullopt},
      {"signed out on register stays", session(SessionStatus::signedOut), "/register", std::nullopt},
      {"signed out on a gate → login", session(SessionStatus::signedOut), "/select", QStringLiteral("/login")},
      {"needs selection → select", session(SessionStatus::signedIn), "/", QStringLiteral("/select")},
      {"needs selection on select stays", session(SessionStatus::signedIn), "/select", std::nullopt},
      {"incomplete → complete profile", signedIn("incomplete"), "/", QStringLiteral("/complete-profile")},
      {"incomplete there stays", signedIn("incomplete"), "/complete-profile", std::nullopt},
      {"rejected → blocked", signedIn("rejected"), "/orders", QStringLiteral("/blocked")},
      {"suspended → blocked", signedIn("suspended"), "/settings", QStringLiteral("/blocked")},
      {"suspended on blocked stays", signedIn("suspended"), "/blocked", std::nullopt},
      {"usable on login → home", signedIn("active"), "/login", QStringLiteral("/")},
      {"usable on a gate → home", signedIn("active"), "/blocked", QStringLiteral("/")},
      {"pending works in the shell", signedIn("pending"), "/pos", std::nullopt},
      {"usable elsewhere stays", signedIn("active"), "/orders/42", std::nullopt},
  };
  for (const Case& c : cases) {
    // Each row starts with nothing remembered, so an earlier row cannot change a later row's
    // result.
    std::optional<QString> remembered;
    EXPECT_EQ(routes::redirect(c.session, QString::fromLatin1(c.location), remembered), c.expected) << c.what;
  }
}

TEST(Redirect, RemembersTheLinkAskedForUntilSignInUsesIt) {
  std::optional<QString> remembered;
  const StaffSession out = session(SessionStatus::signedOut);
  StaffSession in = session(SessionStatus::signedIn, pharmacy("active"));

  // Signed out, the order is asked for: sign-in first, then that order.
  EXPECT_EQ(routes::redirect(out, QStringLiteral("/orders/42?tab=items"), remembered), QStringLiteral("/login"));
  // Passing false as the fourth argument marks a navigation the rule itself caused, so the
  // remembered link is left in place.
  EXPECT_EQ(routes::redirect(out, QStringLiteral("/login"), remembered, false), std::nullopt);
  EXPECT_EQ(remembered, QStringLiteral("/orders/42?tab=items"));
  // Signed in on login, the rule returns the remembered link with its query string and clears it.
  EXPECT_EQ(routes::redirect(in, QStringLiteral("/login"), remembered), QStringLiteral("/orders/42?tab=items"));
  EXPECT_FALSE(remembered);
  // Landing there, sent by the rule, does not count as a visit.
  EXPECT_EQ(routes::redirect(in, QStringLiteral("/orders/42?tab=items"), remembered, false), std::nullopt);
  EXPECT_FALSE(remembered);

  // Home, open and gate locations are never remembered; the first tab the user visits is.
  routes::redirect(in, QStringLiteral("/"), remembered);
  routes::redirect(in, QStringLiteral("/select"), remembered);
  EXPECT_FALSE(remembered);
  routes::redirect(in, QStringLiteral("/pos"), remembered);
  routes::redirect(in, QStringLiteral("/orders"), remembered);
  // Only the first eligible location is kept: /pos is stored and the later /orders does not
  // replace it.
  EXPECT_EQ(remembered, QStringLiteral("/pos"));

  // The next sign-in lands there; with nothing remembered, at home.
  EXPECT_EQ(routes::redirect(in, QStringLiteral("/login"), remembered), QStringLiteral("/pos"));
  // The previous call consumed /pos, so the same request now falls back to home.
  EXPECT_EQ(routes::redirect(in, QStringLiteral("/login"), remembered), QStringLiteral("/"));
}
