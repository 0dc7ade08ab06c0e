#pragma once

#include "api/ApiClient.h"
#include "models/FacilityType.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace registration {

// "الصيدلية", "العيادة", ... as used in titles and messages.
QString kindWord(FacilityType type);

// The address sent: the district in front of the typed address, unless none or "أخرى" was chosen.
QString combineAddress(const std::optional<QString>& district, const QString& address);

// A picked image as uploaded: named after the last part of its path (".jpg" added when the
// name has no image extension), typed by that name.
UploadFile documentFromFile(const QString& path, QByteArray bytes);

constexpr int kMaxDocuments = 5;

}  // namespace registration
