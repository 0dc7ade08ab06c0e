/*
 * Checks sign-in, /me, token checking, invitations and device unregistration over both backends.
 * Each test opens clients with anonymous() or signIn() and compares JSON replies. The checks cover
 * how addresses are matched and what a membership carries. They also check that a failed sign-in
 * reveals nothing, and that logging out one token leaves the user's other tokens valid.
 */
#include "ServerFixture.h"

using AuthTest = ServerTest;
ZELU_BOTH_BACKENDS(AuthTest);

TEST_P(AuthTest, SignInAnswersTokenAndUserWithEveryMembershipField) {
  auto c = anonymous();
  // The address is matched without regard to letter case or surrounding spaces.
  const JsonReply r = c->login(QStringLiteral("  Manager@Example.COM "), QString::fromLatin1(TestServer::kPassword));
  ASSERT_EQ(r.status, 200) << r.raw.toStdString();
  EXPECT_FALSE(r.body[QStringLiteral("token")].toString().isEmpty());
  const QJsonObject user = r.body[QStringLiteral("user")].toObject();
  EXPECT_TRUE(user[QStringLiteral("id")].isDouble());
  EXPECT_EQ(str(user[QStringLiteral("email")]), "manager@example.com");
  EXPECT_EQ(str(user[QStringLiteral("name")]), "منى عبد الله");
  EXPECT_TRUE(user[QStringLiteral("self_patient")].isNull());
  const QJsonArray ms = user[QStringLiteral("memberships")].toArray();
  ASSERT_EQ(ms.size(), 1);
  const QJsonObject m = ms[0].toObject();
  // Every membership carries each of these keys.
  for (const char* key : {"provider_id", "provider_name", "provider_type", "provider_status", "role", "member_id",
                          "invited", "is_active", "permissions"}) {
    EXPECT_TRUE(m.contains(QLatin1String(key))) << key;
  }
  EXPECT_EQ(str(m[QStringLiteral("provider_name")]), "صيدلية الشفاء");
  EXPECT_EQ(str(m[QStringLiteral("provider_type")]), "pharmacy");
  EXPECT_EQ(str(m[QStringLiteral("provider_status")]), "active");
  EXPECT_EQ(str(m[QStringLiteral("role")]), "manager");
  EXPECT_EQ(m[QStringLiteral("invited")], QJsonValue(false));
  EXPECT_EQ(m[QStringLiteral("is_active")], QJsonValue(true));
  EXPECT_TRUE(m[QStringLiteral("permissions")].toArray().contains(QStringLiteral("accounting.manage")));

  const JsonReply me = c->get(QStringLiteral("/me"));
  ASSERT_EQ(me.status, 200);
  // /me returns the same user object as the login reply.
  EXPECT_EQ(me.body[QStringLiteral("data")].toObject(), user);
}

// The body has only email and password, and the login still succeeds.
TEST_P(AuthTest, DeviceNameIsOptional) {
  const JsonReply r = anonymous()->post(QStringLiteral("/auth/login"),
                                        {{QStringLiteral("email"), QStringLiteral("owner@example.com")},
                                         {QStringLiteral("password"), QString::fromLatin1(TestServer::kPassword)}});
  EXPECT_EQ(r.status, 200) << r.raw.toStdString();
}

TEST_P(AuthTest, WrongPasswordAndUnknownAddressGetTheSameAnswer) {
  auto c = anonymous();
  const JsonReply wrong = c->login(QStringLiteral("owner@example.com"), QStringLiteral("not-the-password"));
  const JsonReply unknown = c->login(QStringLiteral("nobody@example.com"), QStringLiteral("not-the-password"));
  EXPECT_EQ(wrong.status, 422);
  EXPECT_EQ(unknown.status, 422);
  // Byte-identical bodies mean the reply does not show whether the address exists.
  EXPECT_EQ(wrong.raw, unknown.raw);
  EXPECT_EQ(str(wrong.body[QStringLiteral("message")]), "البريد الإلكتروني أو كلمة المرور غير صحيحة.");
  EXPECT_FALSE(wrong.body.contains(QStringLiteral("token")));
}

TEST_P(AuthTest, MissingFieldsAreRefusedFieldByField) {
  auto c = anonymous();
  const JsonReply r = c->post(QStringLiteral("/auth/login"), {{QStringLiteral("email"), QStringLiteral("not-an-email")}});
  ASSERT_EQ(r.status, 422);
  const QJsonObject errors = r.body[QStringLiteral("errors")].toObject();
  EXPECT_EQ(str(errors[QStringLiteral("email")].toArray().first()), "البريد الإلكتروني غير صحيح");
  EXPECT_EQ(str(errors[QStringLiteral("password")].toArray().first()), "اكتب كلمة المرور");
  // The top-level message repeats the first field error, the email's.
  EXPECT_EQ(str(r.body[QStringLiteral("message")]), "البريد الإلكتروني غير صحيح");
}

// A made-up token is refused like no token, and with a message.
TEST_P(AuthTest, TokensAreCheckedAndLogoutRevokesOnlyItsOwn) {
  auto anon = anonymous();
  EXPECT_EQ(anon->get(QStringLiteral("/me")).status, 401);
  anon->setToken(QStringLiteral("made-up-token"));
  const JsonReply bad = anon->get(QStringLiteral("/me"));
  EXPECT_EQ(bad.status, 401);
  EXPECT_FALSE(bad.body[QStringLiteral("message")].toString().isEmpty());

  auto desk = signIn(QStringLiteral("cashier@example.com"));
  auto laptop = signIn(QStringLiteral("cashier@example.com"));
  // Two sign-ins of one user give two tokens. Logging out the first leaves the second valid.
  ASSERT_EQ(desk->post(QStringLiteral("/auth/logout")).status, 200);
  EXPECT_EQ(desk->get(QStringLiteral("/me")).status, 401);
  EXPECT_EQ(laptop->get(QStringLiteral("/me")).status, 200);
}

TEST_P(AuthTest, PatientAccountHasItsOwnPatientRecordAndNoMemberships) {
  auto c = signIn(QStringLiteral("patient@example.com"));
  const QJsonObject user = c->get(QStringLiteral("/me")).body[QStringLiteral("data")].toObject();
  EXPECT_TRUE(user[QStringLiteral("memberships")].toArray().isEmpty());
  // The patient has a patient record with relation "self" and no memberships.
  const QJsonObject self = user[QStringLiteral("self_patient")].toObject();
  EXPECT_EQ(str(self[QStringLiteral("relation")]), "self");
  EXPECT_EQ(str(self[QStringLiteral("name")]), "ياسمين علي");
}

TEST_P(AuthTest, InvitationIsAcceptedOrDeclinedOnlyByItsInvitee) {
  auto pharmacist = signIn(QStringLiteral("pharmacist@example.com"));
  const QJsonObject user = pharmacist->get(QStringLiteral("/me")).body[QStringLiteral("data")].toObject();
  const QJsonObject invite = membership(user, QStringLiteral("صيدلية النور"));
  ASSERT_EQ(invite[QStringLiteral("invited")], QJsonValue(true));
  const qint64 memberId = invite[QStringLiteral("member_id")].toInteger();
  const QString providerId = QString::number(invite[QStringLiteral("provider_id")].toInteger());

  // Nobody else answers it, and the answer must be accept or decline.
  auto cashier = signIn(QStringLiteral("cashier@example.com"));
  // Another user gets 404, as if the invitation did not exist, and an answer other than accept or
  // decline also gets 404.
  EXPECT_EQ(cashier->post(QStringLiteral("/me/invitations/%1/accept").arg(memberId)).status, 404);
  EXPECT_EQ(pharmacist->post(QStringLiteral("/me/invitations/%1/maybe").arg(memberId)).status, 404);
  // Before accepting, the invitee may not read the facility's profile.
  EXPECT_EQ(pharmacist->get(QStringLiteral("/provider/") + providerId).status, 403);

  const JsonReply accepted = pharmacist->post(QStringLiteral("/me/invitations/%1/accept").arg(memberId));
  ASSERT_EQ(accepted.status, 200) << accepted.raw.toStdString();
  // Accepting returns the updated user, in which the membership is no longer marked invited.
  const QJsonObject now = membership(accepted.body[QStringLiteral("data")].toObject(), QStringLiteral("صيدلية النور"));
  EXPECT_EQ(now[QStringLiteral("invited")], QJsonValue(false));
  EXPECT_EQ(pharmacist->get(QStringLiteral("/provider/") + providerId).status, 200);
  // Answered once: a second answer finds nothing.
  EXPECT_EQ(pharmacist->post(QStringLiteral("/me/invitations/%1/decline").arg(memberId)).status, 404);
}

TEST_P(AuthTest, DecliningAnInvitationRemovesTheMembership) {
  auto pharmacist = signIn(QStringLiteral("pharmacist@example.com"));
  const QJsonObject user = pharmacist->get(QStringLiteral("/me")).body[QStringLiteral("data")].toObject();
  const qint64 memberId = membership(user, QStringLiteral("صيدلية النور"))[QStringLiteral("member_id")].toInteger();
  const JsonReply r = pharmacist->post(QStringLiteral("/me/invitations/%1/decline").arg(memberId));
  ASSERT_EQ(r.status, 200);
  const QJsonArray ms = r.body[QStringLiteral("data")][QStringLiteral("memberships")].toArray();
  ASSERT_EQ(ms.size(), 1);
  // Declining deletes the membership, leaving only the other one.
  EXPECT_EQ(str(ms[0][QStringLiteral("provider_name")]), "صيدلية الشفاء");
}

TEST_P(AuthTest, DeviceUnregistrationNeedsItsToken) {
  auto c = signIn(QStringLiteral("owner@example.com"));
  // Without the token field the request is refused with 422. With it the request succeeds, and
  // with no sign-in it gets 401.
  EXPECT_EQ(c->del(QStringLiteral("/devices")).status, 422);
  EXPECT_EQ(c->del(QStringLiteral("/devices"), {{QStringLiteral("token"), QStringLiteral("push-1")}}).status, 200);
  EXPECT_EQ(anonymous()->del(QStringLiteral("/devices"), {{QStringLiteral("token"), QStringLiteral("push-1")}}).status,
            401);
}
