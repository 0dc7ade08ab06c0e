/*
 * Holds a facility read by fromJson; only id and type always have values, and the rest stay absent
 * when the reply leaves them out, null or unreadable.
 */
#pragma once

#include "models/FacilityType.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// A facility as nested in an order record.
struct Facility {
  qint64 id = 0;
  FacilityType type = FacilityType::pharmacy;
  std::optional<QString> name, logoUrl, about, phone, city, area, address;
  std::optional<bool> is24h, delivers, isConnected;
  std::optional<double> deliveryFee, minOrder, rating, distanceKm, lat, lng;
  std::optional<qint64> ratingsCount, depositPercent;
  std::optional<QStringList> paymentMethods;

  static Facility fromJson(const QJsonObject& o);
};
