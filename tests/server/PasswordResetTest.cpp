/*
 * Tests the forgot and reset password endpoints over HTTP. Forgot answers with the same bytes for
 * known and unknown addresses and queues a code only for a known one. The code, read back through
 * the server's outbox command, changes the password once and ends older sessions; wrong guesses
 * kill it, and malformed fields get Arabic messages. Each test requests a code before lastCode
 * reads it.
 */
#include "ServerFixture.h"

#include <QRegularExpression>

namespace {

// The newest code the outbox holds.
QString lastCode(const TestServer& server) {
  const QString out = server.runCommand({QStringLiteral("outbox")});
  // The \b anchors keep a longer digit run from yielding a six-digit piece.
  static const QRegularExpression rx(QStringLiteral("\\b(\\d{6})\\b"));
  QString code;
  // globalMatch walks matches in order, so code ends as the last one, or stays empty when there is
  // none.
  for (auto it = rx.globalMatch(out); it.hasNext();) code = it.next().captured(1);
  return code;
}

// Builds a reset body whose confirmation equals the password; a test that wants a mismatch
// overwrites it.
QJsonObject resetBody(const QString& email, const QString& code, const QString& password) {
  return {{QStringLiteral("email"), email},
          {QStringLiteral("code"), code},
          {QStringLiteral("password"), password},
          {QStringLiteral("password_confirmation"), password}};
}

}  // namespace

using PasswordResetTest = ServerTest;
ZELU_BOTH_BACKENDS(PasswordResetTest);

TEST_P(PasswordResetTest, ForgotAnswersAlikeForKnownAndUnknownAddresses) {
  auto c = anonymous();
  const JsonReply known = c->post(QStringLiteral("/auth/password/forgot"), {{QStringLiteral("email"), QStringLiteral("cashier@example.com")}});
  const JsonReply unknown = c->post(QStringLiteral("/auth/password/forgot"), {{QStringLiteral("email"), QStringLiteral("nobody@example.com")}});
  EXPECT_EQ(known.status, 200);
  // The raw bodies are identical, so the reply does not show whether the address exists.
  EXPECT_EQ(known.raw, unknown.raw);
  const QString out = server->runCommand({QStringLiteral("outbox")});
  EXPECT_TRUE(out.contains(QStringLiteral("cashier@example.com")));
  EXPECT_FALSE(out.contains(QStringLiteral("nobody@example.com")));
  EXPECT_EQ(lastCode(*server).size(), 6);
}

TEST_P(PasswordResetTest, CodeChangesPasswordOnceAndSignsOutOldSessions) {
  auto old = signIn(QStringLiteral("cashier@example.com"));
  auto c = anonymous();
  ASSERT_EQ(c->post(QStringLiteral("/auth/password/forgot"), {{QStringLiteral("email"), QStringLiteral("cashier@example.com")}}).status, 200);
  const QString code = lastCode(*server);
  // The wrong code is chosen to differ from the real one, whatever the real one is.
  const QString wrongCode = code == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");

  const JsonReply wrong = c->post(QStringLiteral("/auth/password/reset"),
                                  resetBody(QStringLiteral("cashier@example.com"), wrongCode, QStringLiteral("New-Pass-99")));
  EXPECT_EQ(wrong.status, 422);
  EXPECT_TRUE(wrong.body[QStringLiteral("errors")].toObject().contains(QStringLiteral("code")));

  // The address in mixed case still finds the account.
  const JsonReply ok = c->post(QStringLiteral("/auth/password/reset"),
                               resetBody(QStringLiteral("Cashier@Example.com"), code, QStringLiteral("New-Pass-99")));
  ASSERT_EQ(ok.status, 200) << ok.raw.toStdString();
  // After the reset, the old session is refused and only the new password signs in.
  EXPECT_EQ(old->get(QStringLiteral("/me")).status, 401);
  EXPECT_EQ(anonymous()->login(QStringLiteral("cashier@example.com"), QString::fromLatin1(TestServer::kPassword)).status, 422);
  EXPECT_EQ(anonymous()->login(QStringLiteral("cashier@example.com"), QStringLiteral("New-Pass-99")).status, 200);
  // The code is spent.
  EXPECT_EQ(c->post(QStringLiteral("/auth/password/reset"),
                    resetBody(QStringLiteral("cashier@example.com"), code, QStringLiteral("Another-Pass-1")))
                .status,
            422);
}

TEST_P(PasswordResetTest, CodeDiesAfterTooManyWrongGuesses) {
  auto c = anonymous();
  ASSERT_EQ(c->post(QStringLiteral("/auth/password/forgot"), {{QStringLiteral("email"), QStringLiteral("manager@example.com")}}).status, 200);
  const QString code = lastCode(*server);
  const QString wrongCode = code == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
  // Five wrong guesses come first, and after them even the right code is refused.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(c->post(QStringLiteral("/auth/password/reset"),
                      resetBody(QStringLiteral("manager@example.com"), wrongCode, QStringLiteral("New-Pass-99")))
                  .status,
              422);
  }
  EXPECT_EQ(c->post(QStringLiteral("/auth/password/reset"),
                    resetBody(QStringLiteral("manager@example.com"), code, QStringLiteral("New-Pass-99")))
                .status,
            422);
}

TEST_P(PasswordResetTest, ResetValidatesItsFields) {
  // A three-character code containing a letter and a five-letter password both fail in one reply,
  // each with its own message.
  QJsonObject body = resetBody(QStringLiteral("manager@example.com"), QStringLiteral("12a"), QStringLiteral("short"));
  const JsonReply r = anonymous()->post(QStringLiteral("/auth/password/reset"), body);
  ASSERT_EQ(r.status, 422);
  const QJsonObject errors = r.body[QStringLiteral("errors")].toObject();
  EXPECT_EQ(str(errors[QStringLiteral("code")].toArray().first()), "الكود 6 أرقام");
  EXPECT_EQ(str(errors[QStringLiteral("password")].toArray().first()), "كلمة المرور يجب ألا تقل عن 8 أحرف");

  body = resetBody(QStringLiteral("manager@example.com"), QStringLiteral("123456"), QStringLiteral("long-enough"));
  // Only the confirmation differs, so it is the field that must carry the mismatch message.
  body[QStringLiteral("password_confirmation")] = QStringLiteral("different!");
  const JsonReply mismatch = anonymous()->post(QStringLiteral("/auth/password/reset"), body);
  EXPECT_EQ(str(mismatch.body[QStringLiteral("errors")][QStringLiteral("password_confirmation")].toArray().first()),
            "كلمة المرور غير متطابقة");
}
