#pragma once

#include "HttpJson.h"

#include <QBuffer>
#include <QImage>
#include <QMap>

// A tiny real image in the given format ("PNG" or "JPEG"), different for each seed.
inline QByteArray imageBytes(const char* format, int seed = 0) {
  QImage img(4, 3, QImage::Format_RGB32);
  img.fill(QColor(40 + seed, 120, 200));
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, format);
  return bytes;
}

inline FormPart document(const QString& filename, const QByteArray& bytes,
                         const QString& type = QStringLiteral("image/png")) {
  return {QStringLiteral("documents[]"), bytes, filename, type};
}

// Text fields by name plus file parts, sent as one multipart body.
struct Form {
  QMap<QString, QString> fields;
  QList<FormPart> files;

  QList<FormPart> parts() const {
    QList<FormPart> out;
    for (auto it = fields.begin(); it != fields.end(); ++it) out.append({it.key(), it.value().toUtf8()});
    return out + files;
  }
};

// A registration that passes every check, with the owner's e-mail as given.
inline Form validRegistration(const QString& email) {
  Form f;
  f.fields = {
      {QStringLiteral("type"), QStringLiteral("pharmacy")},
      {QStringLiteral("name_ar"), QStringLiteral(" صيدلية الهدى ")},
      {QStringLiteral("phone"), QStringLiteral("02 2345-6789")},
      {QStringLiteral("city"), QStringLiteral("القاهرة")},
      {QStringLiteral("area"), QStringLiteral("مصر الجديدة")},
      {QStringLiteral("address"), QStringLiteral("9 شارع الحجاز")},
      {QStringLiteral("license_number"), QStringLiteral("LIC-77881")},
      {QStringLiteral("owner_name"), QStringLiteral("عمرو شريف")},
      {QStringLiteral("owner_phone"), QStringLiteral("٠١٠٠ ٥٥٥ ١٢٣٤")},
      {QStringLiteral("owner_email"), email},
      {QStringLiteral("password"), QStringLiteral("  Secret-Pass-9")},
      {QStringLiteral("password_confirmation"), QStringLiteral("  Secret-Pass-9")},
  };
  return f;
}
