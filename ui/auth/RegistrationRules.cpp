/*
 * Holds the registration screen's shared rules for kind words, addresses and uploads.
 */
#include "auth/RegistrationRules.h"

#include <QRegularExpression>

namespace registration {

QString kindWord(FacilityType type) {
  switch (type) {
    case FacilityType::clinic: return QStringLiteral("العيادة");
    case FacilityType::lab: return QStringLiteral("المعمل");
    case FacilityType::radiology: return QStringLiteral("مركز الأشعة");
    case FacilityType::pharmacy: break;
  }
  return QStringLiteral("الصيدلية");
}

QString combineAddress(const std::optional<QString>& district, const QString& address) {
  if (!district || district->isEmpty() || *district == QStringLiteral("أخرى")) return address;
  const QString typed = address.trimmed();
  // With no usable district, the typed address is returned untrimmed. Otherwise the result is the
  // district alone when nothing was typed, or the district, a separator and the trimmed text.
  return typed.isEmpty() ? *district : *district + QStringLiteral("، ") + typed;
}

UploadFile documentFromFile(const QString& path, QByteArray bytes) {
  static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
  static const QRegularExpression image(QStringLiteral("\\.(jpe?g|png)$"), QRegularExpression::CaseInsensitiveOption);
  QString name = path.split(separators).last();
  // "C:\scans\lic.PNG" keeps lic.PNG, typed image/png, while "scan.heic" becomes scan.heic.jpg,
  // typed image/jpeg.
  if (!image.match(name).hasMatch()) name += QStringLiteral(".jpg");
  const QString type = name.toLower().endsWith(QLatin1String(".png")) ? QStringLiteral("image/png")
                                                                      : QStringLiteral("image/jpeg");
  return UploadFile{name, type, std::move(bytes)};
}

}  // namespace registration
