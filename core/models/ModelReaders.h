#pragma once

#include "api/FormatException.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Strict readers for fields that models read without a shared rule: a value of another JSON
// type is a malformed reply.
namespace field {

qint64 requiredInt(const QJsonObject& o, const char* key);
std::optional<QString> optionalText(const QJsonObject& o, const char* key);
QString text(const QJsonObject& o, const char* key, const QString& fallback);
std::optional<bool> optionalBool(const QJsonObject& o, const char* key);

}  // namespace field
