/*
 * Answers GET /provider/{id} with a facility's profile for its members. One row is read from
 * facilities and mapped field by field to JSON, with 404 when no row exists. Nullable columns
 * become JSON null, money kept in piastres is written in pounds, and integer flags become
 * booleans.
 */
#include "ProvidersModule.h"

#include "access/Access.h"
#include "db/Database.h"

namespace {

// Only NULL becomes JSON null here; an empty string is sent as an empty string.
QJsonValue textOrNull(const QVariant& v) { return v.isNull() ? QJsonValue() : QJsonValue(v.toString()); }
// Coordinates are sent as doubles, so a facility without a location gets null rather than 0.
QJsonValue numberOrNull(const QVariant& v) { return v.isNull() ? QJsonValue() : QJsonValue(v.toDouble()); }
// Money is kept in piastres and written as pounds.
double pounds(const QVariant& piastres) { return static_cast<double>(piastres.toLongLong()) / 100.0; }

http::Reply profile(http::Request& r) {
  const qint64 fid = r.id(QStringLiteral("id"));
  // Access is checked before the row is read.
  acl::requireMember(r, fid);
  QSqlQuery q = db::exec(QStringLiteral(
                             "SELECT id, type, status, name_ar, name_en, phone, whatsapp, about, city, area, "
                             "district, address, license_number, rejection_reason, response_minutes, delivers, "
                             "delivery_fee_piastres, min_order_piastres, is_24h, supply_alert_days, lat, lng "
                             "FROM facilities WHERE id = ?"),
                         {fid});
  if (!q.next()) throw http::HttpError(404, QStringLiteral("المنشأة غير موجودة."));
  // name_ar is sent twice, once more under "name". pounds() reads a NULL fee or minimum order as
  // 0, so those fields are never null.
  QJsonObject o{
      {QStringLiteral("id"), q.value(0).toLongLong()},
      {QStringLiteral("type"), q.value(1).toString()},
      {QStringLiteral("status"), q.value(2).toString()},
      {QStringLiteral("name_ar"), q.value(3).toString()},
      {QStringLiteral("name"), q.value(3).toString()},
      {QStringLiteral("name_en"), textOrNull(q.value(4))},
      {QStringLiteral("phone"), textOrNull(q.value(5))},
      {QStringLiteral("whatsapp"), textOrNull(q.value(6))},
      {QStringLiteral("about"), textOrNull(q.value(7))},
      {QStringLiteral("city"), textOrNull(q.value(8))},
      {QStringLiteral("area"), textOrNull(q.value(9))},
      {QStringLiteral("district"), textOrNull(q.value(10))},
      {QStringLiteral("address"), textOrNull(q.value(11))},
      {QStringLiteral("license_number"), textOrNull(q.value(12))},
      {QStringLiteral("rejection_reason"), textOrNull(q.value(13))},
      {QStringLiteral("response_minutes"), q.value(14).toInt()},
      {QStringLiteral("delivers"), q.value(15).toInt() != 0},
      {QStringLiteral("delivery_fee"), pounds(q.value(16))},
      {QStringLiteral("min_order"), pounds(q.value(17))},
      {QStringLiteral("is_24h"), q.value(18).toInt() != 0},
      {QStringLiteral("supply_alert_days"), q.value(19).toInt()},
      {QStringLiteral("lat"), numberOrNull(q.value(20))},
      {QStringLiteral("lng"), numberOrNull(q.value(21))},
  };
  return http::ok(o);
}

}  // namespace

void registerProviderRoutes(http::Router& router) {
  router.get(QStringLiteral("/provider/{id}"), profile);
}
