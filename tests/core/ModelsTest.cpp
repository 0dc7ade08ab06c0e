/*
 * Checks how Membership and AppUser read server JSON: which fields get defaults when missing,
 * which odd value types are tolerated or coerced, and which derived rules (permissions, facility
 * status, role labels) follow from what was read. AppUser reading throws FormatException when id
 * is not a JSON integer.
 */
#include "api/FormatException.h"
#include "models/AppUser.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {
// Malformed JSON yields a null document, so a typo in a literal would become an empty object here
// rather than fail.
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(json).object(); }
}  // namespace

TEST(Membership, ReadsDefaultsAndDerivedRules) {
  // Nothing but the facility id: an owner of an unknown-status pharmacy, active, not invited.
  const Membership bare = Membership::fromJson(obj(R"({"provider_id": 4})"));
  EXPECT_EQ(bare.role, QStringLiteral("owner"));
  // The owner role passes every permission check, even for a name such as x that no permission
  // list holds.
  EXPECT_TRUE(bare.can(QStringLiteral("accounting.manage")));
  EXPECT_TRUE(bare.canAny({QStringLiteral("x")}));
  EXPECT_EQ(bare.providerType, FacilityType::pharmacy);
  // With no provider_status the facility counts as pending.
  EXPECT_TRUE(bare.isPending());
  EXPECT_TRUE(bare.memberActive);
  EXPECT_FALSE(bare.invited);

  const Membership cashier = Membership::fromJson(obj(
      R"({"provider_id": 4, "provider_type": "lab", "provider_status": "suspended", "role": "cashier",
          "invited": "true", "is_active": 0, "member_id": "17", "permissions": ["pos.sell", 5]})"));
  EXPECT_FALSE(cashier.can(QStringLiteral("pos.stock")));
  EXPECT_TRUE(cashier.can(QStringLiteral("pos.sell")));
  // pos.stock alone is refused, so this passes only because the number 5 in permissions satisfies
  // the text 5.
  EXPECT_TRUE(cashier.canAny({QStringLiteral("pos.stock"), QStringLiteral("5")}));
  EXPECT_FALSE(cashier.canManage());
  // A suspended facility counts as blocked.
  EXPECT_TRUE(cashier.isBlocked());
  EXPECT_EQ(cashier.providerType, FacilityType::lab);
  EXPECT_FALSE(cashier.invited);      // only the boolean true counts
  EXPECT_TRUE(cashier.memberActive);  // only the boolean false counts
  // member_id given as the text 17 still reads as the integer 17.
  EXPECT_EQ(cashier.memberId, 17);
  EXPECT_EQ(cashier.roleLabel(), QStringLiteral("كاشير"));
  // A role with no known label falls back to the role text itself.
  EXPECT_EQ(Membership::roleLabelFor(QStringLiteral("auditor")), QStringLiteral("auditor"));
  // An unrecognised spelling falls back to pharmacy, the same type a missing provider_type gets.
  EXPECT_EQ(parseFacilityType(QStringLiteral("Clinic")), FacilityType::pharmacy);
}

TEST(AppUser, NeedsAnIntegerIdAndToleratesMissingFields) {
  // Only an integer id is accepted: a missing id, the text 7 and the fraction 7.5 all throw.
  EXPECT_THROW(AppUser::fromJson(obj(R"({"email": "a@b.eg"})")), FormatException);
  EXPECT_THROW(AppUser::fromJson(obj(R"({"id": "7"})")), FormatException);
  EXPECT_THROW(AppUser::fromJson(obj(R"({"id": 7.5})")), FormatException);
  // JSON null for email and memberships reads as empty, not as a failure, and self_patient gets
  // relation self although the reply carries no relation field.
  const AppUser u = AppUser::fromJson(obj(R"({"id": 7, "email": null, "memberships": null,
                                              "self_patient": {"id": 3, "name": "منى"}})"));
  EXPECT_EQ(u.email, QString());
  EXPECT_TRUE(u.memberships.isEmpty());
  ASSERT_TRUE(u.selfPatient);
  EXPECT_EQ(u.selfPatient->relation, QStringLiteral("self"));
  // A self_patient that is not an object is dropped instead of failing the whole user.
  EXPECT_FALSE(AppUser::fromJson(obj(R"({"id": 7, "self_patient": "no"})")).selfPatient);
}
