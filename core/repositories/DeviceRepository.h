/*
 * Declares the device repository, which holds the shared API client and offers only the
 * unregistering of a push token.
 */
#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include <memory>

class ApiClient;

// Push-notification devices of the signed-in user.
class DeviceRepository {
 public:
  explicit DeviceRepository(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}
  QCoro::Task<> unregister(QString token);

 private:
  std::shared_ptr<ApiClient> api_;
};
