/*
 * Builds the JSON describing one user from three queries, run in order: the account row, the
 * lowest-id "self" patient, and every membership joined with its facility. Database NULLs come out
 * as JSON null. A missing user row throws 401 before any other query runs.
 */
#include "UserJson.h"

#include "db/Database.h"
#include "http/HttpError.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QJsonValue textOrNull(const QVariant& v) { return v.isNull() ? QJsonValue() : QJsonValue(v.toString()); }

}  // namespace

QJsonObject userJson(qint64 userId) {
  QJsonObject user;
  {
    QSqlQuery q = db::exec(QStringLiteral("SELECT id, email, name, phone FROM users WHERE id = ?"), {userId});
    // The user behind a valid token can be gone, so this answers 401 rather than an empty object.
    if (!q.next()) throw http::HttpError(401, QStringLiteral("انتهت الجلسة. سجّل الدخول مجددًا."));
    user.insert(QStringLiteral("id"), q.value(0).toLongLong());
    user.insert(QStringLiteral("email"), q.value(1).toString());
    user.insert(QStringLiteral("name"), textOrNull(q.value(2)));
    user.insert(QStringLiteral("phone"), textOrNull(q.value(3)));
  }
  {
    QSqlQuery q = db::exec(QStringLiteral("SELECT id, relation, name, gender, birth_date FROM patients "
                                          "WHERE user_id = ? AND relation = 'self' ORDER BY id LIMIT 1"),
                           {userId});
    if (q.next()) {
      user.insert(QStringLiteral("self_patient"),
                  QJsonObject{{QStringLiteral("id"), q.value(0).toLongLong()},
                              {QStringLiteral("relation"), q.value(1).toString()},
                              {QStringLiteral("name"), q.value(2).toString()},
                              {QStringLiteral("gender"), textOrNull(q.value(3))},
                              {QStringLiteral("birth_date"), textOrNull(q.value(4))}});
    } else {
      // The key is always present, and it is null when the user has no "self" patient.
      user.insert(QStringLiteral("self_patient"), QJsonValue());
    }
  }
  QJsonArray memberships;
  {
    // Invited and inactive memberships are included too, with their flags turned into booleans.
    QSqlQuery q = db::exec(QStringLiteral(
                               "SELECT m.id, m.facility_id, f.name_ar, f.type, f.status, m.role, m.invited, "
                               "m.is_active, m.permissions FROM memberships m "
                               "JOIN facilities f ON f.id = m.facility_id WHERE m.user_id = ? ORDER BY m.id"),
                           {userId});
    while (q.next()) {
      memberships.append(QJsonObject{
          {QStringLiteral("member_id"), q.value(0).toLongLong()},
          {QStringLiteral("provider_id"), q.value(1).toLongLong()},
          {QStringLiteral("provider_name"), q.value(2).toString()},
          {QStringLiteral("provider_type"), q.value(3).toString()},
          {QStringLiteral("provider_status"), q.value(4).toString()},
          {QStringLiteral("role"), q.value(5).toString()},
          {QStringLiteral("invited"), q.value(6).toInt() != 0},
          {QStringLiteral("is_active"), q.value(7).toInt() != 0},
          {QStringLiteral("permissions"), QJsonDocument::fromJson(q.value(8).toString().toUtf8()).array()},
      });
    }
  }
  user.insert(QStringLiteral("memberships"), memberships);
  return user;
}
