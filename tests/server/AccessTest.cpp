/*
 * Checks access to a facility's profile at GET /provider/<id> over both database backends.
 * Facility ids come from the owner's memberships, and a table lists, for each account and
 * facility, the status it must get. Every refusal must carry the same message. A second test reads
 * the profile fields of an active facility and of a rejected one.
 */
#include "ServerFixture.h"

#include <QHash>

using AccessTest = ServerTest;
// Runs every TEST_P below once for each backend.
ZELU_BOTH_BACKENDS(AccessTest);

TEST_P(AccessTest, FacilityProfileOnlyForAcceptedActiveMembers) {
  // Facility ids by name, from the owner who belongs to every one of them.
  auto owner = signIn(QStringLiteral("owner@example.com"));
  QHash<QString, QString> ids;
  for (const QJsonValue& m :
       owner->get(QStringLiteral("/me")).body[QStringLiteral("data")][QStringLiteral("memberships")].toArray()) {
    ids.insert(m[QStringLiteral("provider_name")].toString(),
               QString::number(m[QStringLiteral("provider_id")].toInteger()));
  }
  // Six facilities, one more than the five memberships the client keeps for the owner in
  // SessionTest.
  ASSERT_EQ(ids.size(), 6);

  struct Case {
    const char* email;
    const char* facility;
    int status;
  };
  const Case cases[] = {
      {"owner@example.com", "صيدلية الشفاء", 200},
      {"owner@example.com", "صيدلية الأمل", 200},  // rejected facility: its profile shows why
      {"cashier@example.com", "صيدلية الشفاء", 200},
      {"cashier@example.com", "صيدلية النور", 403},     // member of another pharmacy
      {"pharmacist@example.com", "صيدلية النور", 403},  // invitation not yet accepted
      {"former@example.com", "صيدلية الشفاء", 403},     // membership switched off
      {"patient@example.com", "صيدلية الشفاء", 403},
  };
  for (const Case& c : cases) {
    auto client = signIn(QString::fromUtf8(c.email));
    const JsonReply r = client->get(QStringLiteral("/provider/") + ids.value(QString::fromUtf8(c.facility)));
    EXPECT_EQ(r.status, c.status) << c.email << " → " << c.facility << ": " << r.raw.toStdString();
    // All refusals share one message, so a refusal does not tell the caller why access was denied.
    if (c.status == 403) {
      EXPECT_EQ(str(r.body[QStringLiteral("message")]), "ليس لديك صلاحية للوصول إلى هذه المنشأة.");
    }
  }
  // An id that does not exist answers exactly like one the caller may not see.
  EXPECT_EQ(owner->get(QStringLiteral("/provider/999999")).status, 403);
  // A non-numeric id gets 404 instead of 403.
  EXPECT_EQ(owner->get(QStringLiteral("/provider/abc")).status, 404);
}

TEST_P(AccessTest, ProfileCarriesTheFacilityFields) {
  auto owner = signIn(QStringLiteral("owner@example.com"));
  const QJsonObject user = owner->get(QStringLiteral("/me")).body[QStringLiteral("data")].toObject();
  const auto id = [&](const char* name) {
    return QString::number(membership(user, QString::fromUtf8(name))[QStringLiteral("provider_id")].toInteger());
  };
  // The owner may read both profiles, the rejected facility's included.
  const QJsonObject shifa = owner->get(QStringLiteral("/provider/") + id("صيدلية الشفاء")).body[QStringLiteral("data")].toObject();
  EXPECT_EQ(str(shifa[QStringLiteral("name_ar")]), "صيدلية الشفاء");
  EXPECT_EQ(str(shifa[QStringLiteral("status")]), "active");
  EXPECT_EQ(shifa[QStringLiteral("delivery_fee")].toDouble(), 15.0);
  EXPECT_EQ(shifa[QStringLiteral("min_order")].toDouble(), 50.0);
  EXPECT_EQ(shifa[QStringLiteral("response_minutes")].toInt(), 10);
  EXPECT_EQ(shifa[QStringLiteral("supply_alert_days")].toInt(), 30);
  EXPECT_TRUE(shifa[QStringLiteral("delivers")].isBool());
  EXPECT_TRUE(shifa[QStringLiteral("rejection_reason")].isNull());

  const QJsonObject amal = owner->get(QStringLiteral("/provider/") + id("صيدلية الأمل")).body[QStringLiteral("data")].toObject();
  EXPECT_EQ(str(amal[QStringLiteral("status")]), "rejected");
  // The rejected facility's profile carries a non-empty reason, while the active one's reason is
  // null.
  EXPECT_FALSE(amal[QStringLiteral("rejection_reason")].toString().isEmpty());
}
