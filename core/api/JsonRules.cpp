/*
 * Reads JSON values as servers send them, passing every reader through textForm so a number sent
 * as text and the same number sent as a number read alike; null or absent values give no value
 * rather than zero.
 */
#include "api/JsonRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace json {

QString textForm(const QJsonValue& v) {
  switch (v.type()) {
    case QJsonValue::String:
      return v.toString();
    case QJsonValue::Double: {
      const double d = v.toDouble();
      // Whole numbers read as integers, so 7.0 reads "7"; toInteger keeps 64-bit ids exact.
      if (std::trunc(d) == d && std::abs(d) < 9.2e18) return QString::number(v.toInteger());
      // The shortest form keeps 12.5 as "12.5" without padding digits.
      return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
      return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
      return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
      return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
      break;
  }
  return {};
}

std::optional<qint64> integer(const QJsonValue& v) {
  if (v.isNull() || v.isUndefined()) return std::nullopt;
  bool ok = false;
  // Decimal text such as "12.5" fails here and gives no value, and so does true, whose text is
  // "true".
  const qint64 n = textForm(v).toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return n;
}

std::optional<double> decimal(const QJsonValue& v) {
  if (v.isNull() || v.isUndefined()) return std::nullopt;
  bool ok = false;
  const double d = textForm(v).toDouble(&ok);
  // "nan" and "inf" parse, but no amount or quantity is ever one of them.
  if (!ok || !std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<QDateTime> dateTime(const QJsonValue& v) {
  if (v.isNull() || v.isUndefined()) return std::nullopt;
  const QDateTime t = QDateTime::fromString(textForm(v), Qt::ISODateWithMs);
  if (!t.isValid()) return std::nullopt;
  // The parsed time, with any offset it carries, is returned in local time.
  return t.toLocalTime();
}

QStringList stringList(const QJsonValue& v) {
  QStringList out;
  if (!v.isArray()) return out;
  const QJsonArray a = v.toArray();
  out.reserve(a.size());
  // Nested lists and objects become compact JSON text, and null elements become empty text.
  for (const QJsonValue& e : a) out.append(textForm(e));
  return out;
}

}  // namespace json
