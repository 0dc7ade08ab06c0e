/*
 * Binds the facility record's read and update to one facility id, fixed at construction, and to an
 * ApiClient held through a shared pointer.
 */
#pragma once

#include "models/ProviderProfile.h"

#include <qcoro/qcorotask.h>

#include <QJsonObject>

#include <memory>

class ApiClient;

// The facility's own record on the server.
class ProviderRepository {
 public:
  ProviderRepository(std::shared_ptr<ApiClient> api, qint64 facilityId) : api_(std::move(api)), facilityId_(facilityId) {}
  qint64 facilityId() const { return facilityId_; }

  QCoro::Task<ProviderProfile> profile();
  // Sends only the given fields; the result is the record the server returns.
  QCoro::Task<ProviderProfile> update(QJsonObject fields);

 private:
  std::shared_ptr<ApiClient> api_;
  qint64 facilityId_;
};
