#pragma once

#include "models/Membership.h"
#include "models/Patient.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

struct AppUser {
  qint64 id = 0;
  QString email;
  std::optional<QString> name;
  std::optional<QString> phone;
  std::optional<Patient> selfPatient;
  QList<Membership> memberships;

  // Fails with FormatException when "id" is missing or not an integer.
  static AppUser fromJson(const QJsonObject& o);
  bool operator==(const AppUser&) const = default;
};

// The sign-in reply.
struct AuthSession {
  QString token;
  AppUser user;
  static AuthSession fromJson(const QJsonObject& o);
};
