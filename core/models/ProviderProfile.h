#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The facility's own profile and order settings.
struct ProviderProfile {
  QString nameAr;
  QString status = QStringLiteral("pending");
  std::optional<QString> nameEn, whatsapp, about, phone, address, rejectionReason;
  qint64 responseMinutes = 10;
  bool delivers = false;
  double deliveryFee = 0;
  double minOrder = 0;
  bool is24h = false;
  qint64 supplyAlertDays = 30;
  std::optional<double> lat, lng;

  // Fails with FormatException without an integer "id".
  static ProviderProfile fromJson(const QJsonObject& o);
};
