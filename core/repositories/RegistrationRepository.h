#pragma once

#include "api/ApiClient.h"
#include "locations/LocationValue.h"
#include "models/FacilityType.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>

#include <memory>

// What the registration form sends, as typed; the repository trims and names the fields.
struct RegistrationForm {
  FacilityType type = FacilityType::pharmacy;
  QString name, phone, governorate, city, address, licenseNumber;
  QString ownerName, ownerPhone, ownerEmail, password;
  QList<UploadFile> documents;
};

// A new facility with its owner's account, and the completion of an incomplete one.
class RegistrationRepository {
 public:
  explicit RegistrationRepository(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}

  // Answers the server's message, or a default one.
  QCoro::Task<QString> submit(RegistrationForm form);
  QCoro::Task<QString> complete(RegistrationForm form);

  // The multipart forms, exposed for tests.
  static MultipartForm submitForm(const RegistrationForm& form);
  static MultipartForm completeForm(const RegistrationForm& form);

 private:
  std::shared_ptr<ApiClient> api_;
};
