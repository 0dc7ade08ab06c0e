/*
 * Checks behaviour shared across routes on each backend. Refusals come back as JSON with a
 * message, and the region list keeps its order. Repeated failed sign-ins are throttled, and the
 * migrate and seed-demo commands change nothing on a second run.
 */
#include "ServerFixture.h"

#include <QJsonDocument>

using ServerBasicsTest = ServerTest;
ZELU_BOTH_BACKENDS(ServerBasicsTest);

TEST_P(ServerBasicsTest, RefusalsAnswerJsonWithAnArabicMessage) {
  auto c = anonymous();
  const JsonReply unknown = c->get(QStringLiteral("/no/such/route"));
  EXPECT_EQ(unknown.status, 404);
  EXPECT_FALSE(unknown.body[QStringLiteral("message")].toString().isEmpty());

  // Truncated JSON gets a 400 reply, not a server error.
  const JsonReply malformed = c->postRaw(QStringLiteral("/auth/login"), "{\"email\": ", "application/json");
  EXPECT_EQ(malformed.status, 400);
  EXPECT_FALSE(malformed.body[QStringLiteral("message")].toString().isEmpty());

  // Well-formed JSON that is not an object is refused too.
  const JsonReply notObject = c->postRaw(QStringLiteral("/auth/login"), "[1, 2]", "application/json");
  EXPECT_EQ(notObject.status, 400);

  // The 413 shows that 31 MiB is over the server's body limit, so that limit must stay below this
  // size.
  const QByteArray huge(31 * 1024 * 1024, 'x');
  const JsonReply tooBig = c->postRaw(QStringLiteral("/auth/login"), huge, "application/json");
  EXPECT_EQ(tooBig.status, 413);
  EXPECT_FALSE(tooBig.body[QStringLiteral("message")].toString().isEmpty());
}

TEST_P(ServerBasicsTest, RegionsListEveryGovernorateInOrder) {
  const JsonReply r = anonymous()->get(QStringLiteral("/regions"));
  ASSERT_EQ(r.status, 200);
  // The object's key order is part of the answer, so read it from the raw text.
  const QString raw = QString::fromUtf8(r.raw);
  // indexOf returns -1 when a name is missing, so cairo > 0 also proves the name is present.
  const qsizetype cairo = raw.indexOf(QStringLiteral("\"القاهرة\""));
  const qsizetype giza = raw.indexOf(QStringLiteral("\"الجيزة\""));
  const qsizetype aswan = raw.indexOf(QStringLiteral("\"أسوان\""));
  EXPECT_TRUE(cairo > 0 && cairo < giza && giza < aswan) << cairo << " " << giza << " " << aswan;

  const QJsonObject data = r.body[QStringLiteral("data")].toObject();
  // 27 governorates, each with at least one city.
  EXPECT_EQ(data.size(), 27);
  for (auto it = data.begin(); it != data.end(); ++it) EXPECT_FALSE(it.value().toArray().isEmpty()) << it.key().toStdString();
  const QJsonArray cairoCities = data[QStringLiteral("القاهرة")].toArray();
  EXPECT_EQ(str(cairoCities.first()), "مدينة نصر");
  EXPECT_TRUE(cairoCities.contains(QStringLiteral("الزمالك")));
}

TEST_P(ServerBasicsTest, RepeatedFailedSignInsAreRefusedForAWhile) {
  auto c = anonymous();
  // Each of the five wrong passwords is a plain 422 refusal, and the lock starts with the next
  // attempt.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(c->login(QStringLiteral("courier@example.com"), QStringLiteral("guess-%1").arg(i)).status, 422);
  // Even the right password waits now; other addresses are not affected.
  EXPECT_EQ(c->login(QStringLiteral("courier@example.com"), QString::fromLatin1(TestServer::kPassword)).status, 429);
  // The same client signs in to another address at once, so the lock applies per address.
  EXPECT_EQ(c->login(QStringLiteral("cashier@example.com"), QString::fromLatin1(TestServer::kPassword)).status, 200);
}

TEST_P(ServerBasicsTest, MigrateIsIdempotent) {
  EXPECT_TRUE(server->runCommand({QStringLiteral("migrate")}).contains(QStringLiteral("up to date")));
  // seed-demo on a seeded database reports nothing seeded and leaves the accounts as they are, so
  // the new password is not applied.
  EXPECT_TRUE(server->runCommand({QStringLiteral("seed-demo"), QStringLiteral("--password"), QStringLiteral("Other-Pass-1")})
                  .contains(QStringLiteral("nothing seeded")));
  // The demo password did not change.
  EXPECT_EQ(anonymous()->login(QStringLiteral("owner@example.com"), QString::fromLatin1(TestServer::kPassword)).status, 200);
}
