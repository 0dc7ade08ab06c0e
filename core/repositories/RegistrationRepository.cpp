/*
 * Turns a RegistrationForm into the multipart bodies for two server endpoints: a new facility with
 * its owner's account, and completion of an existing one. The field helper trims every text value,
 * while the password parts are appended untrimmed. Both coroutines post their form and answer the
 * reply's "message" string, or a fixed default when that key is missing or not a string.
 */
#include "repositories/RegistrationRepository.h"

namespace {

void field(MultipartForm& f, const char* name, const QString& value) {
  f.fields.append({QString::fromLatin1(name), value.trimmed()});
}

void documents(MultipartForm& f, const QList<UploadFile>& docs) {
  // Every file is appended under the same repeated part name, in the order of the list.
  for (const UploadFile& d : docs) f.files.append({QStringLiteral("documents[]"), d});
}

QString messageOr(const QJsonObject& reply, const QString& fallback) {
  const QJsonValue m = reply.value(QStringLiteral("message"));
  return m.isString() ? m.toString() : fallback;
}

}  // namespace

MultipartForm RegistrationRepository::submitForm(const RegistrationForm& r) {
  MultipartForm f;
  field(f, "type", facilityTypeName(r.type));
  field(f, "name_ar", r.name);
  field(f, "phone", r.phone);
  // The form's governorate is sent as "city" and its city as "area".
  field(f, "city", r.governorate);
  field(f, "area", r.city);
  field(f, "address", r.address);
  field(f, "license_number", r.licenseNumber);
  field(f, "owner_name", r.ownerName);
  field(f, "owner_phone", r.ownerPhone);
  field(f, "owner_email", r.ownerEmail);
  // Passwords go as typed.
  f.fields.append({QStringLiteral("password"), r.password});
  // The confirmation repeats the same password, so the two parts always match.
  f.fields.append({QStringLiteral("password_confirmation"), r.password});
  documents(f, r.documents);
  return f;
}

MultipartForm RegistrationRepository::completeForm(const RegistrationForm& r) {
  MultipartForm f;
  field(f, "name_ar", r.name);
  // The one name is sent under both name_ar and name_en.
  field(f, "name_en", r.name);
  field(f, "phone", r.phone);
  field(f, "city", r.governorate);
  field(f, "area", r.city);
  field(f, "address", r.address);
  field(f, "license_number", r.licenseNumber);
  documents(f, r.documents);
  return f;
}

QCoro::Task<QString> RegistrationRepository::submit(RegistrationForm form) {
  MultipartForm body = submitForm(form);
  const QJsonObject reply = co_await api_->post(QStringLiteral("/provider-registrations"), std::move(body));
  co_return messageOr(reply, QStringLiteral("تم استلام طلبك."));
}

QCoro::Task<QString> RegistrationRepository::complete(RegistrationForm form) {
  MultipartForm body = completeForm(form);
  const QJsonObject reply = co_await api_->post(QStringLiteral("/provider/complete-registration"), std::move(body));
  co_return messageOr(reply, QStringLiteral("تم استكمال البيانات وتفعيل الحساب."));
}
