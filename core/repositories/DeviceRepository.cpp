/*
 * Sends a DELETE to /devices with the token in the request body.
 */
#include "repositories/DeviceRepository.h"

#include "api/ApiClient.h"

QCoro::Task<> DeviceRepository::unregister(QString token) {
  QJsonObject body;
  body.insert(QStringLiteral("token"), token);
  co_await api_->del(QStringLiteral("/devices"), body);
}
