/*
 * Tests PATCH /me over HTTP for signed-in accounts. Only keys present in the body change, a null
 * phone clears it, and phone input is reduced to digits. Any invalid field refuses the whole
 * request with 422 and leaves the stored user as it was; meOf re-reads the profile through GET so
 * each result is checked against what is stored.
 */
#include "ServerFixture.h"

using MeTest = ServerTest;
ZELU_BOTH_BACKENDS(MeTest);

namespace {

// Returns the data object of GET /me for that client, or an empty object if there is none.
QJsonObject meOf(const HttpJson& c) { return c.get(QStringLiteral("/me")).body[QStringLiteral("data")].toObject(); }

}  // namespace

TEST_P(MeTest, OnlyTheKeysSentChange) {
  auto c = signIn(QStringLiteral("cashier@example.com"));
  // The name is sent with spaces around it and comes back trimmed; the phone is not sent and keeps
  // its existing value.
  const JsonReply named = c->patch(QStringLiteral("/me"), {{QStringLiteral("name"), QStringLiteral("  سارة محمود ")}});
  ASSERT_EQ(named.status, 200) << named.raw.toStdString();
  EXPECT_EQ(str(named.body[QStringLiteral("message")]), "تم حفظ بياناتك.");
  const QJsonObject user = named.body[QStringLiteral("data")].toObject();
  EXPECT_EQ(str(user[QStringLiteral("name")]), "سارة محمود");
  EXPECT_EQ(str(user[QStringLiteral("phone")]), "01534567890");
  // The PATCH reply is the same object that a fresh GET /me returns.
  EXPECT_EQ(user, meOf(*c));

  // Arabic-Indic digits, spaces and a + are typed freely; the digits are kept.
  const JsonReply phoned = c->patch(QStringLiteral("/me"), {{QStringLiteral("phone"), QStringLiteral("+20 ١١٢ ٣٤٥ ٦٧٨٩")}});
  ASSERT_EQ(phoned.status, 200) << phoned.raw.toStdString();
  EXPECT_EQ(str(phoned.body[QStringLiteral("data")][QStringLiteral("phone")]), "201123456789");

  // A JSON null clears the phone while the name set above stays.
  const JsonReply cleared = c->patch(QStringLiteral("/me"), {{QStringLiteral("phone"), QJsonValue::Null}});
  ASSERT_EQ(cleared.status, 200) << cleared.raw.toStdString();
  EXPECT_TRUE(cleared.body[QStringLiteral("data")][QStringLiteral("phone")].isNull());
  EXPECT_EQ(str(cleared.body[QStringLiteral("data")][QStringLiteral("name")]), "سارة محمود");

  // Another user's record is untouched.
  EXPECT_EQ(str(meOf(*signIn(QStringLiteral("manager@example.com")))[QStringLiteral("phone")]), "01112345678");
  // Without a session the request is refused with 401.
  EXPECT_EQ(anonymous()->patch(QStringLiteral("/me"), {{QStringLiteral("name"), QStringLiteral("x")}}).status, 401);
}

TEST_P(MeTest, BadValuesAreRefusedAndNothingChanges) {
  auto c = signIn(QStringLiteral("courier@example.com"));
  const QJsonObject before = meOf(*c);
  struct Case {
    QJsonObject body;
    QStringList fields;
  };
  // Each body must give 422 with exactly these keys under errors. The refused inputs are a blank
  // name, a landline, an unknown mobile prefix, an empty string and a number instead of a string.
  const Case cases[] = {
      {{{QStringLiteral("name"), QStringLiteral("   ")}}, {QStringLiteral("name")}},
      {{{QStringLiteral("phone"), QStringLiteral("0223456789")}}, {QStringLiteral("phone")}},   // a landline
      {{{QStringLiteral("phone"), QStringLiteral("01312345678")}}, {QStringLiteral("phone")}},  // no such network
      {{{QStringLiteral("phone"), QStringLiteral("")}}, {QStringLiteral("phone")}},
      {{{QStringLiteral("phone"), 1001234567}}, {QStringLiteral("phone")}},
      // A good name is not saved beside a bad phone.
      {{{QStringLiteral("name"), QStringLiteral("كريم")}, {QStringLiteral("phone"), QStringLiteral("12")}},
       {QStringLiteral("phone")}},
  };
  for (const Case& k : cases) {
    const JsonReply r = c->patch(QStringLiteral("/me"), k.body);
    EXPECT_EQ(r.status, 422) << r.raw.toStdString();
    EXPECT_EQ(r.body[QStringLiteral("errors")].toObject().keys(), k.fields) << r.raw.toStdString();
  }
  const JsonReply name = c->patch(QStringLiteral("/me"), {{QStringLiteral("name"), QStringLiteral("")}});
  EXPECT_EQ(str(name.body[QStringLiteral("errors")][QStringLiteral("name")][0]), "اكتب الاسم");
  const JsonReply phone = c->patch(QStringLiteral("/me"), {{QStringLiteral("phone"), QStringLiteral("123")}});
  EXPECT_EQ(str(phone.body[QStringLiteral("errors")][QStringLiteral("phone")][0]), "اكتب رقم موبايل مصري صحيح");
  // After all refusals, including one carrying a valid name, the stored profile equals the one
  // read at the start.
  EXPECT_EQ(meOf(*c), before);
}
