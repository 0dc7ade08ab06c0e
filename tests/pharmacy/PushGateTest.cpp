/*
 * Checks PushGate in two ways. The first is its static mapping from a notification payload to a
 * route. The second is that the gate and the push service follow the session, enabled and started
 * only while signed in. The second test points the API client at the test server, waits for the
 * session to report signed out, then signs in and out through the session notifier and checks the
 * gate and the service after each step.
 */
#include "api/ApiClient.h"
#include "api/TokenStorage.h"
#include "app/PushGate.h"
#include "Await.h"
#include "FakeSecureStorage.h"
#include "TestServer.h"
#include "providers/CoreProviders.h"
#include "push/PushService.h"
#include "session/PharmacySession.h"

#include <gtest/gtest.h>

#include <QTest>

TEST(PushGate, NotificationLeadsToItsOrderElseItsConversationElseHome) {
  struct Case {
    QVariantMap data;
    QString location;
  };
  // An order id wins over a conversation id, an id may be an int or a string, and any other
  // payload maps to home.
  const Case cases[] = {
      {{{QStringLiteral("order_id"), 42}, {QStringLiteral("conversation_id"), 7}}, QStringLiteral("/orders/42")},
      {{{QStringLiteral("conversation_id"), QStringLiteral("7")}}, QStringLiteral("/chat/7")},
      {{{QStringLiteral("other"), 1}}, QStringLiteral("/")},
  };
  for (const Case& c : cases) EXPECT_EQ(PushGate::locationFor(c.data), c.location);
}

TEST(PushGate, PushRunsExactlyWhileSignedIn) {
  FakeSecureStorage storage;
  TestServer server;
  const QString url = server.baseUrl() + QStringLiteral("/api");
  // Only the API client is overridden, built from the token storage provider and the server's /api
  // base URL.
  state::Container c({apiClientProvider.overrideWith([url](state::Ref ref) {
    return std::make_shared<ApiClient>(ref.watch(tokenStorageProvider), url);
  })});
  QStringList visited;
  // The navigate callback records each location instead of routing, so gate.open can be checked
  // through visited.
  PushGate gate(c, [&](const QString& to) { visited << to; }, nullptr);
  auto push = c.read(pushServiceProvider);
  // Nothing is checked until the session reports signedOut.
  ASSERT_TRUE(QTest::qWaitFor([&] { return c.read(sessionProvider).status == SessionStatus::signedOut; }, 10000));
  EXPECT_FALSE(gate.enabled());
  EXPECT_FALSE(push->started());

  await(c.notifier(sessionProvider).login(QStringLiteral("cashier@example.com"), QString::fromLatin1(TestServer::kPassword)));
  EXPECT_TRUE(gate.enabled());
  EXPECT_TRUE(push->started());
  gate.open({{QStringLiteral("order_id"), 5}});
  EXPECT_EQ(visited, QStringList{QStringLiteral("/orders/5")});

  // A device token is registered first, so the logout has one to unregister.
  push->setRegisteredToken(QStringLiteral("device-1"));
  await(c.notifier(sessionProvider).logout());
  EXPECT_FALSE(gate.enabled());
  EXPECT_FALSE(push->started());
  EXPECT_FALSE(push->registeredToken());  // unregistered with the server and forgotten
}
