#pragma once

#include "http/Router.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace acl {

// The caller's accepted, active membership in one facility.
struct Member {
  qint64 id = 0;
  qint64 userId = 0;
  qint64 facilityId = 0;
  QString role;
  QStringList permissions;
  QString facilityType;
  QString facilityStatus;

  bool isOwner() const { return role == QLatin1String("owner"); }
  bool canManage() const { return isOwner() || role == QLatin1String("manager"); }
  bool can(const QString& key) const { return isOwner() || permissions.contains(key); }
  bool canAny(const QStringList& keys) const;
  bool hasRole(std::initializer_list<const char*> roles) const;
};

// Resolves the bearer token to a user; 401 when it is missing or unknown.
http::Caller authenticate(const http::Request& r);

// 403 unless the caller holds an accepted, active membership in the facility. An unknown
// facility answers the same, so ids cannot be probed.
Member requireMember(const http::Request& r, qint64 facilityId);

// 403 unless the member's role is one of these (an owner always passes).
void requireRole(const Member& m, std::initializer_list<const char*> roles);
// 403 unless the member holds the permission (an owner always passes).
void requirePermission(const Member& m, const QString& key);
void requireAnyPermission(const Member& m, const QStringList& keys);

}  // namespace acl
