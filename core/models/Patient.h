#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// A patient record of an account (the account holder, or someone in their care).
struct Patient {
  QString relation = QStringLiteral("self");
  QString name;
  std::optional<QString> gender;  // "male" or "female"
  std::optional<QString> birthDate;
  std::optional<qint64> age;

  static Patient fromJson(const QJsonObject& o);
  bool operator==(const Patient&) const = default;
};
