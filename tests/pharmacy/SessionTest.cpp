/*
 * Exercises the pharmacy session through the state container against a real TestServer, with no
 * widgets. rootScope builds a container whose token storage and API client are overridden. start()
 * stands for one launch of the program: it creates the session and waits until it leaves the
 * loading state. The one FakeSecureStorage member outlives every container in a test, so a token
 * saved by one start is what the next start restores. This is how the tests check restore, offline
 * start, revocation and logout across restarts.
 */
#include "api/ApiClient.h"
#include "api/TokenStorage.h"
#include "Await.h"
#include "FakeSecureStorage.h"
#include "HttpJson.h"
#include "TestServer.h"
#include "providers/CoreProviders.h"
#include "session/PharmacySession.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>

namespace {

// The storage key under which the tests look for the saved token in storage.entries.
const QString kKey = QString::fromLatin1(kPharmacyTokenKey);
const QString kPassword = QString::fromLatin1(TestServer::kPassword);

// The program's root scope against a real server, with the secure storage faked.
std::unique_ptr<state::Container> rootScope(const QString& apiBaseUrl) {
  return std::make_unique<state::Container>(std::vector<state::Override>{
      tokenStorageProvider.overrideWith([](state::Ref) { return std::make_shared<TokenStorage>(kKey); }),
      apiClientProvider.overrideWith([apiBaseUrl](state::Ref ref) {
        // The client watches tokenStorageProvider, so it is built on the same storage that holds
        // the key checked in the tests.
        return std::make_shared<ApiClient>(ref.watch(tokenStorageProvider), apiBaseUrl);
      }),
  });
}

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override { server = std::make_unique<TestServer>(); }

  QString apiUrl() const { return server->baseUrl() + QStringLiteral("/api"); }

  // A new start of the program: a fresh container that restores from the stored token.
  std::unique_ptr<state::Container> start(const QString& url = {}) {
    // An empty url means this fixture's server. The offline test passes a port where nothing
    // listens.
    auto c = rootScope(url.isEmpty() ? apiUrl() : url);
    // Reading the provider creates the session and starts its restore from any stored token.
    c->read(sessionProvider);
    // EXPECT rather than ASSERT, so the container is still returned even if the restore never
    // settles.
    EXPECT_TRUE(QTest::qWaitFor([&] { return c->read(sessionProvider).status != SessionStatus::loading; }, 10000));
    return c;
  }

  std::unique_ptr<state::Container> signIn(const QString& email) {
    auto c = start();
    // await blocks until the login finishes and rethrows its failure, as the try blocks below rely
    // on.
    await(c->notifier(sessionProvider).login(email, kPassword));
    return c;
  }

  static QStringList names(const StaffSession& s) {
    QStringList out;
    for (const Membership& m : s.memberships) out << m.providerName;
    return out;
  }

  FakeSecureStorage storage;
  std::unique_ptr<TestServer> server;
};

}  // namespace

TEST_F(SessionTest, OnePharmacyAmongOtherFacilitiesIsEnteredDirectly) {
  // The spaces around the address do not stop the sign-in.
  auto c = signIn(QStringLiteral("  cashier@example.com "));
  const StaffSession& s = c->read(sessionProvider);
  EXPECT_EQ(s.status, SessionStatus::signedIn);
  EXPECT_EQ(names(s), QStringList{QStringLiteral("صيدلية الشفاء")});  // the clinic and the lab never appear
  ASSERT_TRUE(s.active);
  EXPECT_EQ(c->read(pharmacyIdProvider), s.active->providerId);
  EXPECT_TRUE(storage.entries.contains(kKey));
}

TEST_F(SessionTest, SeveralPharmaciesNeedAChoiceThatRefreshKeeps) {
  auto c = signIn(QStringLiteral("owner@example.com"));
  StaffSession s = c->read(sessionProvider);
  EXPECT_TRUE(s.needsSelection());
  // With no pharmacy chosen the id is 0.
  EXPECT_EQ(c->read(pharmacyIdProvider), 0);
  EXPECT_EQ(s.memberships.size(), 5);  // every pharmacy, whatever its status; not the clinic

  int idChanges = 0;
  // Counts every change of the id from this point on. A count of 1 after select and refresh means
  // only the select changed it.
  state::Subscription sub = c->listen(pharmacyIdProvider, [&](qint64) { ++idChanges; });
  const Membership nour = s.memberships.at(1);
  c->notifier(sessionProvider).select(nour);
  await(c->notifier(sessionProvider).refresh());
  s = c->read(sessionProvider);
  ASSERT_TRUE(s.active);
  EXPECT_EQ(s.active->providerName, QStringLiteral("صيدلية النور"));
  EXPECT_EQ(idChanges, 1);  // the refresh kept the id, so nothing keyed by it was rebuilt

  // Leaving the facility clears the active membership and sets the id back to 0, so a choice is
  // needed again.
  c->notifier(sessionProvider).switchFacility();
  EXPECT_TRUE(c->read(sessionProvider).needsSelection());
  EXPECT_EQ(c->read(pharmacyIdProvider), 0);
}

TEST_F(SessionTest, OpenInvitationOrInactiveMembershipIsNeverChosenAutomatically) {
  auto invited = signIn(QStringLiteral("pharmacist@example.com"));
  StaffSession s = invited->read(sessionProvider);
  EXPECT_TRUE(s.needsSelection());
  ASSERT_EQ(s.memberships.size(), 2);
  const Membership invitation = s.memberships.at(1);
  EXPECT_TRUE(invitation.invited);

  // Declining leaves one membership, and the session enters it directly, just as for a single
  // pharmacy at sign-in.
  await(invited->notifier(sessionProvider).answerInvitation(invitation, /*accept=*/false));
  s = invited->read(sessionProvider);
  ASSERT_TRUE(s.active);  // one pharmacy left: entered directly
  EXPECT_EQ(s.active->providerName, QStringLiteral("صيدلية الشفاء"));

  auto former = signIn(QStringLiteral("former@example.com"));
  s = former->read(sessionProvider);
  EXPECT_TRUE(s.needsSelection());
  ASSERT_EQ(s.memberships.size(), 1);
  // A single membership that is switched off is not entered automatically; a choice is still
  // needed.
  EXPECT_FALSE(s.memberships.first().memberActive);
}

TEST_F(SessionTest, PatientAccountEndsSignedOutWithoutAStoredToken) {
  auto c = start();
  try {
    await(c->notifier(sessionProvider).login(QStringLiteral("patient@example.com"), kPassword));
    FAIL() << "a patient account must not sign in";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.message(), kPharmacySessionConfig.wrongAccountMessage);
    // No status code: this refusal is made by the client itself after the login call, not by a
    // server reply.
    EXPECT_FALSE(e.statusCode());
  }
  EXPECT_EQ(c->read(sessionProvider).status, SessionStatus::signedOut);
  EXPECT_FALSE(storage.entries.contains(kKey));
  // A later start has no token and shows no message.
  auto next = start();
  EXPECT_EQ(next->read(sessionProvider).status, SessionStatus::signedOut);
  EXPECT_FALSE(next->read(sessionProvider).message);
}

TEST_F(SessionTest, WrongPasswordFailsWithTheServersMessageAndChangesNothing) {
  auto c = start();
  try {
    await(c->notifier(sessionProvider).login(QStringLiteral("owner@example.com"), QStringLiteral("wrong-pass")));
    FAIL() << "wrong password accepted";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.statusCode(), 422);
    EXPECT_EQ(e.message(), QStringLiteral("البريد الإلكتروني أو كلمة المرور غير صحيحة."));
  }
  EXPECT_EQ(c->read(sessionProvider).status, SessionStatus::signedOut);
}

TEST_F(SessionTest, StoredTokenRestoresAndSurvivesAStartWithoutServer) {
  signIn(QStringLiteral("cashier@example.com"));
  const QString token = storage.entries.value(kKey);

  // freePort gives a port with nothing behind it, so the restore fails to connect. It ends signed
  // out with the connection message, and the token is left in place.
  auto offline = start(QStringLiteral("http://127.0.0.1:%1/api").arg(TestServer::freePort()));
  EXPECT_EQ(offline->read(sessionProvider).status, SessionStatus::signedOut);
  EXPECT_EQ(offline->read(sessionProvider).message, QStringLiteral("تعذّر الاتصال بالسيرفر."));
  EXPECT_EQ(storage.entries.value(kKey), token);  // kept for the next start

  // The same stored token against the real server restores the signed-in user.
  auto online = start();
  EXPECT_EQ(online->read(sessionProvider).status, SessionStatus::signedIn);
  EXPECT_EQ(online->read(sessionProvider).user->email, QStringLiteral("cashier@example.com"));

  // Signing out after a restore revokes the restored token on the server.
  await(online->notifier(sessionProvider).logout());
  HttpJson probe(server->port());
  probe.setToken(token);
  // 401 for the old token proves the logout reached the server, not only local storage.
  EXPECT_EQ(probe.get(QStringLiteral("/me")).status, 401);
}

TEST_F(SessionTest, RevokedTokenSignsOutLocallyOnTheNextRequest) {
  auto c = signIn(QStringLiteral("cashier@example.com"));
  // The token is revoked elsewhere (signed out from another place).
  HttpJson other(server->port());
  other.setToken(storage.entries.value(kKey));
  ASSERT_EQ(other.post(QStringLiteral("/auth/logout")).status, 200);

  // The refresh fails with the server's rejection. The session then turns signed out, which is
  // waited for because it may happen after the throw, and the token is deleted.
  EXPECT_THROW(await(c->notifier(sessionProvider).refresh()), ApiException);
  EXPECT_TRUE(QTest::qWaitFor([&] { return c->read(sessionProvider).status == SessionStatus::signedOut; }, 5000));
  EXPECT_FALSE(storage.entries.contains(kKey));

  // A start with a rejected token deletes it too.
  storage.entries.insert(kKey, QStringLiteral("revoked-token"));
  // Unlike the connection failure above, a rejected token is removed at start and no message is
  // shown.
  auto next = start();
  EXPECT_EQ(next->read(sessionProvider).status, SessionStatus::signedOut);
  EXPECT_FALSE(next->read(sessionProvider).message);
  EXPECT_FALSE(storage.entries.contains(kKey));
}

TEST_F(SessionTest, LogoutRevokesTheTokenOnTheServer) {
  auto c = signIn(QStringLiteral("manager@example.com"));
  const QString token = storage.entries.value(kKey);
  await(c->notifier(sessionProvider).logout());
  EXPECT_EQ(c->read(sessionProvider).status, SessionStatus::signedOut);
  EXPECT_FALSE(storage.entries.contains(kKey));
  HttpJson probe(server->port());
  probe.setToken(token);
  EXPECT_EQ(probe.get(QStringLiteral("/me")).status, 401);
}
