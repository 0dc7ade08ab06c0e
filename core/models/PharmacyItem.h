#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One catalogue item of the pharmacy. Stock and reorder level count base units, never packs.
struct PharmacyItem {
  qint64 id = 0;
  QString name;
  std::optional<QString> unit;
  std::optional<double> price;
  bool inStock = true;
  std::optional<QString> barcode;
  qint64 minQty = 0;
  bool controlled = false;
  qint64 stock = 0;
  std::optional<QString> activeIngredient;
  qint64 packSize = 1;
  std::optional<QString> packUnit;
  std::optional<double> packPrice;

  // Fails with FormatException without an integer "id", or when a text or boolean key holds
  // another JSON type.
  static PharmacyItem fromJson(const QJsonObject& o);
  // The record of the local item cache: stock is `stock` when given, else the item's own.
  QJsonObject toJson(std::optional<qint64> stock = std::nullopt) const;

  double unitPrice() const { return price.value_or(0); }
  double wholePackPrice() const { return packPrice ? *packPrice : unitPrice() * static_cast<double>(packSize); }
  bool soldByPack() const { return packSize >= 2; }
  QString unitName() const;
  QString packName() const;

  // A count of base units spelled in packs and units: "2 علبة + 5 شريط".
  QString units(qint64 n) const;

  bool operator==(const PharmacyItem&) const = default;
};
