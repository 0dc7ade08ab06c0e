/*
 * Builds the facility's profile from server JSON and falls back to the struct's own defaults
 * wherever a key is absent. The id is checked to be an integer but is not stored.
 */
#include "models/ProviderProfile.h"

#include "api/JsonRules.h"
#include "models/ModelReaders.h"

ProviderProfile ProviderProfile::fromJson(const QJsonObject& o) {
  field::requiredInt(o, "id");
  ProviderProfile p;
  // The Arabic name falls back to "name" and then to an empty text. The fallback read is evaluated
  // even when "name_ar" is present.
  p.nameAr = field::optionalText(o, "name_ar").value_or(field::text(o, "name", QString()));
  p.status = field::text(o, "status", QStringLiteral("pending"));
  p.nameEn = field::optionalText(o, "name_en");
  p.whatsapp = field::optionalText(o, "whatsapp");
  p.about = field::optionalText(o, "about");
  p.phone = field::optionalText(o, "phone");
  p.address = field::optionalText(o, "address");
  p.rejectionReason = field::optionalText(o, "rejection_reason");
  p.responseMinutes = json::integer(o.value(QStringLiteral("response_minutes"))).value_or(10);
  p.delivers = field::optionalBool(o, "delivers").value_or(false);
  p.deliveryFee = json::decimal(o.value(QStringLiteral("delivery_fee"))).value_or(0);
  p.minOrder = json::decimal(o.value(QStringLiteral("min_order"))).value_or(0);
  p.is24h = field::optionalBool(o, "is_24h").value_or(false);
  p.supplyAlertDays = json::integer(o.value(QStringLiteral("supply_alert_days"))).value_or(30);
  p.lat = json::decimal(o.value(QStringLiteral("lat")));
  p.lng = json::decimal(o.value(QStringLiteral("lng")));
  return p;
}
