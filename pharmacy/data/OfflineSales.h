#pragma once

#include "data/LocalStore.h"
#include "models/PharmacyItem.h"

#include <qcoro/qcorotask.h>

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class ApiClient;

// What a flush did: stopped for want of a connection (or a session), how many sales the
// server refused and how many it took.
struct FlushResult {
  bool offline = false;
  int refused = 0;
  int sent = 0;
  bool operator==(const FlushResult&) const = default;
};

// The pharmacy's catalogue copy for selling without a connection, and the queue of sales made
// meanwhile. Keeps nothing in memory: every operation reads and writes the store afresh, so
// operations that interleave at their waits never overwrite each other's records.
class OfflineSales {
 public:
  using StoreOpener = std::function<QCoro::Task<std::shared_ptr<LocalStore>>()>;

  OfflineSales(std::shared_ptr<ApiClient> api, qint64 pharmacyId, StoreOpener openStore = openLocalStore);
  qint64 pharmacyId() const { return pharmacyId_; }
  QString itemsKey() const;
  QString queueKey() const;

  QCoro::Task<> cacheItems(QList<PharmacyItem> items);
  // Empty query: all. Else items whose name contains it (ignoring case) or whose barcode is it.
  QCoro::Task<QList<PharmacyItem>> cachedItems(QString query = {});
  QCoro::Task<QList<QJsonObject>> queue();
  // Queues the sale marked "offline", then lowers the catalogue copy's stock by what it took.
  QCoro::Task<> add(QJsonObject sale);
  QCoro::Task<> drop(QString clientRef);
  // Sends the queue, oldest first, through POST /provider/{id}/sales. Sent records leave the
  // queue in groups (at least every half second and at the end); a refused one keeps its reason.
  QCoro::Task<FlushResult> flush();

  // "{microseconds since the epoch}-{random 0..2^30-1}".
  static QString newRef();

 private:
  QCoro::Task<std::optional<QString>> readKey(QString key);
  QCoro::Task<> writeKey(QString key, QString text);
  QCoro::Task<> saveQueue(QList<QJsonObject> records);
  // Removes the sent records from the queue and marks the refused one with its reason, in one
  // rewrite.
  QCoro::Task<> settle(QSet<QString> sent, QString refusedRef, QString reason);

  std::shared_ptr<ApiClient> api_;
  qint64 pharmacyId_;
  StoreOpener openStore_;
};
