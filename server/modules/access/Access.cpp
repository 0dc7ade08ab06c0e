/*
 * Turns a request's bearer token into a Caller, loads the caller's membership in a facility, and
 * checks roles and permissions on it. Token lookup goes through the SHA-256 hex of the token.
 * Membership lookup requires the membership to be active and not merely invited. Every failed
 * check throws a 403 with the same message, so callers cannot tell which check refused them.
 */
#include "Access.h"

#include "auth/Secrets.h"
#include "db/Database.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace acl {
namespace {

const QString kNoAccess = QStringLiteral("ليس لديك صلاحية للوصول إلى هذه المنشأة.");
const QString kNotAllowed = QStringLiteral("ليس لديك صلاحية لهذا الإجراء.");

}  // namespace

// An owner passes even with an empty list; anyone else needs at least one listed key.
bool Member::canAny(const QStringList& keys) const {
  if (isOwner()) return true;
  for (const QString& k : keys)
    if (permissions.contains(k)) return true;
  return false;
}

// Role names must match exactly. Owners get no special case here, and requireRole adds that
// bypass.
bool Member::hasRole(std::initializer_list<const char*> roles) const {
  for (const char* r : roles)
    if (role == QLatin1String(r)) return true;
  return false;
}

// A missing header and an unknown token both answer 401, each with its own message.
http::Caller authenticate(const http::Request& r) {
  const QString token = r.bearerToken();
  if (token.isEmpty()) throw http::HttpError(401, QStringLiteral("سجّل الدخول أولًا."));
  const auto tokenRow = db::row(QStringLiteral("SELECT id, user_id, last_used_at FROM access_tokens WHERE token_hash = ?"),
                                 {secrets::sha256Hex(token)});
  if (!tokenRow) throw http::HttpError(401, QStringLiteral("انتهت الجلسة. سجّل الدخول مجددًا."));
  const QVariantList& t = *tokenRow;
  // Row columns are id, user_id, last_used_at, while Caller takes userId first, then tokenId.
  http::Caller c{t[1].toLongLong(), t[0].toLongLong()};
  // A write on every request would serialise all readers; a minute's precision is plenty.
  if (t[2].toString() < db::isoAfterSeconds(-60)) {
    db::change(QStringLiteral("UPDATE access_tokens SET last_used_at = ? WHERE id = ?"), {db::nowIso(), c.tokenId});
  }
  return c;
}

// A missing facility, an inactive membership and a pending invitation all give the same 403.
Member requireMember(const http::Request& r, qint64 facilityId) {
  const auto found = db::row(QStringLiteral("SELECT m.id, m.role, m.permissions, f.type, f.status FROM memberships m "
                                            "JOIN facilities f ON f.id = m.facility_id "
                                            "WHERE m.user_id = ? AND m.facility_id = ? AND m.is_active = 1 AND m.invited = 0"),
                             {r.caller().userId, facilityId});
  if (!found) throw http::HttpError(403, kNoAccess);
  const QVariantList& q = *found;
  Member m;
  m.id = q[0].toLongLong();
  m.userId = r.caller().userId;
  m.facilityId = facilityId;
  m.role = q[1].toString();
  // Permissions are stored as JSON array text; text that is not a valid array yields an empty
  // list.
  for (const QJsonValue& v : QJsonDocument::fromJson(q[2].toString().toUtf8()).array()) m.permissions << v.toString();
  m.facilityType = q[3].toString();
  m.facilityStatus = q[4].toString();
  return m;
}

// An owner passes whatever roles are listed.
void requireRole(const Member& m, std::initializer_list<const char*> roles) {
  if (!m.isOwner() && !m.hasRole(roles)) throw http::HttpError(403, kNotAllowed);
}

void requirePermission(const Member& m, const QString& key) {
  if (!m.can(key)) throw http::HttpError(403, kNotAllowed);
}

void requireAnyPermission(const Member& m, const QStringList& keys) {
  if (!m.canAny(keys)) throw http::HttpError(403, kNotAllowed);
}

}  // namespace acl
