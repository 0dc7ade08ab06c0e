#pragma once

#include "models/PharmacyItem.h"

#include <qcoro/qcorotask.h>

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

class ApiClient;

// The pharmacy's catalogue on the server. Failures arrive as ApiException.
class ItemsRepository {
 public:
  ItemsRepository(std::shared_ptr<ApiClient> api, qint64 pharmacyId) : api_(std::move(api)), pharmacyId_(pharmacyId) {}
  qint64 pharmacyId() const { return pharmacyId_; }

  // In the server's order; an empty `q` lists everything.
  QCoro::Task<QList<PharmacyItem>> list(QString q = {});
  QCoro::Task<> update(qint64 id, QJsonObject fields);
  // The catalogue's "delete" ("delete" itself is a C++ keyword).
  QCoro::Task<> remove(qint64 id);

 private:
  std::shared_ptr<ApiClient> api_;
  qint64 pharmacyId_;
};
