#pragma once

#include "models/FacilityType.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// One user in one facility: role and permissions.
struct Membership {
  qint64 providerId = 0;
  QString providerName;
  FacilityType providerType = FacilityType::pharmacy;
  QString providerStatus = QStringLiteral("pending");
  QString role = QStringLiteral("owner");
  std::optional<qint64> memberId;  // the staff record, used to answer an invitation
  bool invited = false;
  bool memberActive = true;
  QStringList permissions;

  static Membership fromJson(const QJsonObject& o);

  bool isOwner() const { return role == QLatin1String("owner"); }
  bool canManage() const { return isOwner() || role == QLatin1String("manager"); }
  bool can(const QString& key) const { return isOwner() || permissions.contains(key); }
  bool canAny(const QStringList& keys) const;
  bool isActive() const { return providerStatus == QLatin1String("active"); }
  bool isPending() const { return providerStatus == QLatin1String("pending"); }
  bool isIncomplete() const { return providerStatus == QLatin1String("incomplete"); }
  bool isBlocked() const {
    return providerStatus == QLatin1String("rejected") || providerStatus == QLatin1String("suspended");
  }
  QString roleLabel() const { return roleLabelFor(role); }
  // The Arabic name of a role; an unknown role is shown as it stands.
  static QString roleLabelFor(const QString& role);

  bool operator==(const Membership&) const = default;
};
