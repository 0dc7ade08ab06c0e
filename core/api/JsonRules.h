#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// The shared rules by which models read values that may arrive as a number, a text or null.
namespace json {

// A value's text form: texts as they are, numbers without a trailing ".0", booleans as
// "true"/"false", null and undefined as "".
QString textForm(const QJsonValue& v);

// null → absent; else the text form parsed as a base-10 integer, absent when that fails
// (2.5 and "2.0" are absent).
std::optional<qint64> integer(const QJsonValue& v);
// null → absent; else the text form parsed as a decimal number, absent when that fails.
std::optional<double> decimal(const QJsonValue& v);
// null → absent; else the text form parsed as ISO-8601, converted to local time.
std::optional<QDateTime> dateTime(const QJsonValue& v);
// A list → each element's text form; anything else → empty.
QStringList stringList(const QJsonValue& v);

}  // namespace json
