/*
 * Reads a catalogue item from the server's JSON, writes it back as the local cache record, and
 * spells base-unit counts as packs plus loose units. fromJson goes through the shared field
 * readers, so a text or boolean key of the wrong type throws, while the numeric counts fall back
 * to defaults. toJson writes a narrower record than fromJson reads: it leaves out the in-stock
 * flag, the reorder level and the active ingredient.
 */
#include "models/PharmacyItem.h"

#include "api/JsonRules.h"
#include "models/ModelReaders.h"

#include <QStringList>

#include <cmath>

namespace {

// Quantities may arrive as decimals (or numeric texts); they count whole units.
qint64 count(const QJsonObject& o, const char* key, qint64 fallback) {
  // A decimal 7.9 becomes 7 and -2.5 becomes -2 by truncation toward zero. When json::decimal
  // yields nothing, the fallback is used.
  const std::optional<double> d = json::decimal(o.value(QLatin1String(key)));
  return d ? static_cast<qint64>(std::trunc(*d)) : fallback;
}

// An absent optional is written as an explicit JSON null rather than left out, so each of these
// keys is always present in the cache record.
QJsonValue orNull(const std::optional<QString>& v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }
QJsonValue orNull(const std::optional<double>& v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }

}  // namespace

PharmacyItem PharmacyItem::fromJson(const QJsonObject& o) {
  PharmacyItem i;
  i.id = field::requiredInt(o, "id");
  i.name = field::text(o, "name", QString());
  i.unit = field::optionalText(o, "unit");
  i.price = json::decimal(o.value(QStringLiteral("price")));
  i.inStock = field::optionalBool(o, "in_stock").value_or(true);
  field::optionalText(o, "note");  // accepted, not kept; still a text or nothing
  i.barcode = field::optionalText(o, "barcode");
  i.minQty = count(o, "min_qty", 0);
  i.controlled = field::optionalBool(o, "controlled").value_or(false);
  i.stock = count(o, "stock", 0);
  i.activeIngredient = field::optionalText(o, "active_ingredient");
  i.packSize = count(o, "pack_size", 1);
  i.packUnit = field::optionalText(o, "pack_unit");
  i.packPrice = json::decimal(o.value(QStringLiteral("pack_price")));
  return i;
}

QJsonObject PharmacyItem::toJson(std::optional<qint64> stockValue) const {
  QJsonObject o;
  o.insert(QStringLiteral("id"), id);
  o.insert(QStringLiteral("name"), name);
  o.insert(QStringLiteral("unit"), orNull(unit));
  o.insert(QStringLiteral("price"), orNull(price));
  o.insert(QStringLiteral("barcode"), orNull(barcode));
  o.insert(QStringLiteral("controlled"), controlled);
  o.insert(QStringLiteral("stock"), stockValue.value_or(stock));
  o.insert(QStringLiteral("pack_size"), packSize);
  o.insert(QStringLiteral("pack_unit"), orNull(packUnit));
  o.insert(QStringLiteral("pack_price"), orNull(packPrice));
  return o;
}

QString PharmacyItem::unitName() const { return unit.value_or(QStringLiteral("وحدة")); }

QString PharmacyItem::packName() const { return packUnit.value_or(QStringLiteral("علبة")); }

QString PharmacyItem::units(qint64 n) const {
  // A pack size of 1, or a zero or negative size, returns the bare number. This branch also keeps
  // the division below from ever dividing by zero.
  if (packSize <= 1) return QString::number(n);
  // A count below zero (stock the server let run negative) is shown in base units: splitting
  // a deficit into packs reads as if the packs were there.
  if (n < 0) return QStringLiteral("%1 %2").arg(n).arg(unitName());
  // Example with packSize 10: n 25 gives 2 boxes and rest 5, "2 <packName> + 5 <unitName>". n 20
  // gives only the pack part, and n 0 gives "0 <unitName>".
  const qint64 boxes = n / packSize;
  const qint64 rest = n - boxes * packSize;
  QStringList parts;
  if (boxes > 0) parts << QStringLiteral("%1 %2").arg(boxes).arg(packName());
  if (rest > 0 || boxes == 0) parts << QStringLiteral("%1 %2").arg(rest).arg(unitName());
  return parts.join(QStringLiteral(" + "));
}
