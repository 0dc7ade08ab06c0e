/*
 * Implements the strict field readers and the fromJson readers for users, sign-in sessions,
 * memberships, patients and facilities. The field readers throw FormatException when a value has
 * the wrong JSON type, while the json rules are used where a value may come as a number or a text
 * and simply become absent. AuthSession reads its user through AppUser, which reads its self
 * patient and memberships, so a throw anywhere below aborts the whole sign-in parse.
 */
#include "api/JsonRules.h"
#include "models/AppUser.h"
#include "models/Facility.h"
#include "models/ModelReaders.h"

#include <QJsonArray>

#include <cmath>

namespace field {

// Accepts only a JSON number with no fraction: 7 and 7.0 pass, while "7", 7.5, null and a missing
// key all throw.
qint64 requiredInt(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  const double d = v.toDouble();
  if (!v.isDouble() || std::trunc(d) != d) {
    throw FormatException(QStringLiteral("\"%1\" is not an integer").arg(QLatin1String(key)));
  }
  return static_cast<qint64>(d);
}

std::optional<QString> optionalText(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  // Missing and null are both absent; any other non-text value, such as 5, throws.
  if (v.isNull() || v.isUndefined()) return std::nullopt;
  if (!v.isString()) throw FormatException(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
  return v.toString();
}

QString text(const QJsonObject& o, const char* key, const QString& fallback) {
  // The fallback covers missing and null only; a value of the wrong type still throws.
  return optionalText(o, key).value_or(fallback);
}

std::optional<bool> optionalBool(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (v.isNull() || v.isUndefined()) return std::nullopt;
  if (!v.isBool()) throw FormatException(QStringLiteral("\"%1\" is not a boolean").arg(QLatin1String(key)));
  return v.toBool();
}

}  // namespace field

FacilityType parseFacilityType(const QString& text) {
  if (text == QLatin1String("clinic")) return FacilityType::clinic;
  if (text == QLatin1String("lab")) return FacilityType::lab;
  if (text == QLatin1String("radiology")) return FacilityType::radiology;
  return FacilityType::pharmacy;
}

// pharmacy, and any value outside the enum, reach the final return.
QString facilityTypeName(FacilityType type) {
  switch (type) {
    case FacilityType::clinic: return QStringLiteral("clinic");
    case FacilityType::lab: return QStringLiteral("lab");
    case FacilityType::radiology: return QStringLiteral("radiology");
    case FacilityType::pharmacy: break;
  }
  return QStringLiteral("pharmacy");
}

Patient Patient::fromJson(const QJsonObject& o) {
  // Only checks that id is an integer, throwing otherwise; the value is not stored here.
  field::requiredInt(o, "id");
  Patient p;
  p.relation = field::text(o, "relation", QStringLiteral("self"));
  p.name = field::text(o, "name", QString());
  p.gender = field::optionalText(o, "gender");
  p.birthDate = field::optionalText(o, "birth_date");
  // Age may be a number or digit text through json::integer; a fraction such as 30.5 becomes
  // absent.
  p.age = json::integer(o.value(QStringLiteral("age")));
  return p;
}

Membership Membership::fromJson(const QJsonObject& o) {
  Membership m;
  m.providerId = field::requiredInt(o, "provider_id");
  m.providerName = field::text(o, "provider_name", QString());
  // A non-text provider_type reads as an empty text, so it and any unknown name become pharmacy.
  m.providerType = parseFacilityType(o.value(QStringLiteral("provider_type")).toString());
  m.providerStatus = field::text(o, "provider_status", QStringLiteral("pending"));
  m.role = field::text(o, "role", QStringLiteral("owner"));
  m.memberId = json::integer(o.value(QStringLiteral("member_id")));
  // Only a literal true counts as invited, and only a literal false makes the member inactive, so
  // a missing, null or text "false" value leaves them active.
  m.invited = o.value(QStringLiteral("invited")) == QJsonValue(true);
  m.memberActive = o.value(QStringLiteral("is_active")) != QJsonValue(false);
  m.permissions = json::stringList(o.value(QStringLiteral("permissions")));
  return m;
}

// Owners pass whatever the keys, even an empty list; others need at least one listed key in
// permissions.
bool Membership::canAny(const QStringList& keys) const {
  if (isOwner()) return true;
  for (const QString& k : keys)
    if (permissions.contains(k)) return true;
  return false;
}

QString Membership::roleLabelFor(const QString& role) {
  static const QHash<QString, QString> labels{
      {QStringLiteral("owner"), QStringLiteral("مالك")},        {QStringLiteral("manager"), QStringLiteral("مدير")},
      {QStringLiteral("doctor"), QStringLiteral("طبيب")},       {QStringLiteral("receptionist"), QStringLiteral("استقبال")},
      {QStringLiteral("pharmacist"), QStringLiteral("صيدلي")},  {QStringLiteral("cashier"), QStringLiteral("كاشير")},
      {QStringLiteral("technician"), QStringLiteral("فني")},    {QStringLiteral("delivery"), QStringLiteral("مندوب")},
  };
  return labels.value(role, role);
}

AppUser AppUser::fromJson(const QJsonObject& o) {
  AppUser u;
  u.id = field::requiredInt(o, "id");
  u.email = field::text(o, "email", QString());
  u.name = field::optionalText(o, "name");
  u.phone = field::optionalText(o, "phone");
  // A self_patient that is missing, null or any non-object is skipped rather than rejected.
  if (o.value(QStringLiteral("self_patient")).isObject())
    u.selfPatient = Patient::fromJson(o.value(QStringLiteral("self_patient")).toObject());
  const QJsonValue ms = o.value(QStringLiteral("memberships"));
  // Missing or null memberships give an empty list; any other non-list value, or any non-object
  // element, throws.
  if (!ms.isNull() && !ms.isUndefined()) {
    if (!ms.isArray()) throw FormatException(QStringLiteral("\"memberships\" is not a list"));
    for (const QJsonValue& v : ms.toArray()) {
      if (!v.isObject()) throw FormatException(QStringLiteral("a membership is not an object"));
      u.memberships.append(Membership::fromJson(v.toObject()));
    }
  }
  return u;
}

AuthSession AuthSession::fromJson(const QJsonObject& o) {
  AuthSession s;
  const QJsonValue token = o.value(QStringLiteral("token"));
  // Both token and user are required; a missing or wrong-typed one throws before anything is read
  // from the user.
  if (!token.isString()) throw FormatException(QStringLiteral("sign-in reply without a token"));
  s.token = token.toString();
  if (!o.value(QStringLiteral("user")).isObject()) throw FormatException(QStringLiteral("sign-in reply without a user"));
  s.user = AppUser::fromJson(o.value(QStringLiteral("user")).toObject());
  return s;
}

Facility Facility::fromJson(const QJsonObject& o) {
  Facility f;
  f.id = field::requiredInt(o, "id");
  f.type = parseFacilityType(o.value(QStringLiteral("type")).toString());
  f.name = field::optionalText(o, "name");
  f.logoUrl = field::optionalText(o, "logo_url");
  f.about = field::optionalText(o, "about");
  f.phone = field::optionalText(o, "phone");
  f.city = field::optionalText(o, "city");
  f.area = field::optionalText(o, "area");
  f.address = field::optionalText(o, "address");
  f.is24h = field::optionalBool(o, "is_24h");
  f.delivers = field::optionalBool(o, "delivers");
  f.isConnected = field::optionalBool(o, "is_connected");
  // Amounts and coordinates go through json::decimal, so "12.5" and 12.5 both read, while
  // unreadable text becomes absent instead of throwing.
  f.deliveryFee = json::decimal(o.value(QStringLiteral("delivery_fee")));
  f.minOrder = json::decimal(o.value(QStringLiteral("min_order")));
  f.rating = json::decimal(o.value(QStringLiteral("rating")));
  f.distanceKm = json::decimal(o.value(QStringLiteral("distance_km")));
  f.lat = json::decimal(o.value(QStringLiteral("lat")));
  f.lng = json::decimal(o.value(QStringLiteral("lng")));
  f.ratingsCount = json::integer(o.value(QStringLiteral("ratings_count")));
  f.depositPercent = json::integer(o.value(QStringLiteral("deposit_percent")));
  const QJsonValue pm = o.value(QStringLiteral("payment_methods"));
  // Only a list sets paymentMethods, even an empty one; missing, null or any other type leaves it
  // absent.
  if (pm.isArray()) f.paymentMethods = json::stringList(pm);
  return f;
}
