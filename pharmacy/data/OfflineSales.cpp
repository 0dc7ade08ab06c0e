/*
 * Keeps a per-pharmacy copy of the catalogue and a queue of sales made offline, each stored as a
 * JSON list of objects under its own key in the local store. Every operation reads the list it
 * needs, changes it and writes it back whole through readKey and writeKey, which call the injected
 * opener each time. add queues a sale and then lowers the cached stock. flush posts the queued
 * sales one by one and calls settle to drop the sent records and mark a refused one, rereading the
 * queue each time so sales added meanwhile are kept.
 */
#include "data/OfflineSales.h"

#include "api/ApiClient.h"
#include "api/JsonRules.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <chrono>
#include <cmath>
#include <exception>
#include <utility>

namespace {

const QString kClientRef = QStringLiteral("client_ref");
const QString kError = QStringLiteral("error");

// A stored list of records; anything else in the file is a failure the caller shows.
QList<QJsonObject> records(const std::optional<QString>& text, const QString& key) {
  QList<QJsonObject> out;
  // A key never written yields an empty list, not an error.
  if (!text) return out;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
  // A parse error, or valid JSON that is not an array, throws; an array element that is not an
  // object throws too, so one bad record fails the whole read.
  if (error.error != QJsonParseError::NoError || !doc.isArray())
    throw LocalStoreError(QStringLiteral("%1 does not hold a JSON list").arg(key));
  for (const QJsonValue& v : doc.array()) {
    if (!v.isObject()) throw LocalStoreError(QStringLiteral("%1 holds a record that is not an object").arg(key));
    out.append(v.toObject());
  }
  return out;
}

QString listText(const QList<QJsonObject>& list) {
  QJsonArray a;
  for (const QJsonObject& o : list) a.append(o);
  return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// drop, settle and flush match records by their client_ref in text form.
QString refOf(const QJsonObject& record) { return json::textForm(record.value(kClientRef)); }

// Retrying cannot help these: no connection, a session to renew, a server failing.
bool stopsTheFlush(const ApiException& e) {
  const std::optional<int> status = e.statusCode();
  // No status means no response came back; 401 and any 5xx also end the flush. Any other status,
  // such as 409 or 422, counts as a refusal of that one sale, and the flush goes on.
  return !status || *status == 401 || *status >= 500;
}

}  // namespace

OfflineSales::OfflineSales(std::shared_ptr<ApiClient> api, qint64 pharmacyId, StoreOpener openStore)
    : api_(std::move(api)), pharmacyId_(pharmacyId), openStore_(std::move(openStore)) {}

// Keys carry the pharmacy id, so pharmacy 7 uses zelu.pos.items.7 and zelu.pos.queue.7 and never
// sees another pharmacy's data.
QString OfflineSales::itemsKey() const { return QStringLiteral("zelu.pos.items.%1").arg(pharmacyId_); }

QString OfflineSales::queueKey() const { return QStringLiteral("zelu.pos.queue.%1").arg(pharmacyId_); }

QCoro::Task<std::optional<QString>> OfflineSales::readKey(QString key) {
  // The opener is awaited on every access; the default, openLocalStore, answers the same shared
  // store each time.
  const std::shared_ptr<LocalStore> store = co_await openStore_();
  co_return co_await store->read(key);
}

QCoro::Task<> OfflineSales::writeKey(QString key, QString text) {
  const std::shared_ptr<LocalStore> store = co_await openStore_();
  co_await store->write(key, text);
}

QCoro::Task<> OfflineSales::saveQueue(QList<QJsonObject> list) {
  const QString text = listText(list);
  co_await writeKey(queueKey(), text);
}

QCoro::Task<> OfflineSales::cacheItems(QList<PharmacyItem> items) {
  QList<QJsonObject> list;
  list.reserve(items.size());
  for (const PharmacyItem& i : items) list.append(i.toJson());
  const QString text = listText(list);
  co_await writeKey(itemsKey(), text);
}

QCoro::Task<QList<PharmacyItem>> OfflineSales::cachedItems(QString query) {
  const QString key = itemsKey();
  const std::optional<QString> text = co_await readKey(key);
  const QString needle = query.toLower();
  QList<PharmacyItem> out;
  for (const QJsonObject& o : records(text, key)) {
    PharmacyItem item = PharmacyItem::fromJson(o);
    // The name match ignores case, but the barcode must equal the query exactly.
    if (query.isEmpty() || item.name.toLower().contains(needle) || item.barcode == query) out.append(std::move(item));
  }
  co_return out;
}

QCoro::Task<QList<QJsonObject>> OfflineSales::queue() {
  const QString key = queueKey();
  const std::optional<QString> text = co_await readKey(key);
  co_return records(text, key);
}

QCoro::Task<> OfflineSales::add(QJsonObject sale) {
  QList<QJsonObject> list = co_await queue();
  QJsonObject record = sale;
  // Only the stored copy is marked offline; the original sale is still read below for its lines.
  record.insert(QStringLiteral("offline"), true);
  list.append(record);
  // The sale is saved before the stock is lowered, so a failure in the catalogue step still leaves
  // the sale queued.
  co_await saveQueue(list);

  const QList<PharmacyItem> cached = co_await cachedItems();
  QHash<qint64, qint64> packSizes;
  for (const PharmacyItem& i : cached) packSizes.insert(i.id, i.packSize);
  QHash<qint64, qint64> taken;
  for (const QJsonValue& v : sale.value(QStringLiteral("items")).toArray()) {
    const QJsonObject line = v.toObject();
    // Lines without an integer item_id are skipped.
    const std::optional<qint64> id = json::integer(line.value(QStringLiteral("item_id")));
    if (!id) continue;
    // The quantity is truncated toward zero, and a missing or non-numeric qty counts as 0.
    const qint64 qty = static_cast<qint64>(std::trunc(json::decimal(line.value(QStringLiteral("qty"))).value_or(0)));
    const bool pack = line.value(QStringLiteral("pack")) == QJsonValue(true);
    // A pack line takes packSize units each, or 1 when the item is not cached. For example, 2
    // packs of 10 plus 3 loose units of the same item take 23.
    const qint64 per = pack ? packSizes.value(*id, 1) : 1;
    taken[*id] += qty * per;
  }
  QList<QJsonObject> lowered;
  lowered.reserve(cached.size());
  // Every cached item is written back with its stock minus what the sale took; items the sale did
  // not touch keep their stock.
  for (const PharmacyItem& i : cached) lowered.append(i.toJson(i.stock - taken.value(i.id, 0)));
  const QString text = listText(lowered);
  co_await writeKey(itemsKey(), text);
}

QCoro::Task<> OfflineSales::drop(QString clientRef) {
  QList<QJsonObject> list = co_await queue();
  // Removes every record with that ref. An unknown ref leaves the list as it was, but it is still
  // rewritten.
  list.removeIf([&](const QJsonObject& r) { return refOf(r) == clientRef; });
  co_await saveQueue(list);
}

QCoro::Task<> OfflineSales::settle(QSet<QString> sent, QString refusedRef, QString reason) {
  // Read afresh: a sale queued while the flush waited must survive the rewrite.
  QList<QJsonObject> now = co_await queue();
  now.removeIf([&](const QJsonObject& r) { return sent.contains(refOf(r)); });
  // An empty refusedRef means removal only. A matching record gets the reason in its error field,
  // replacing any earlier one.
  if (!refusedRef.isEmpty())
    for (QJsonObject& r : now)
      if (refOf(r) == refusedRef) r.insert(kError, reason);
  co_await saveQueue(now);
}

QCoro::Task<FlushResult> OfflineSales::flush() {
  // Sent records leave the queue file together, at most kSettleEvery apart and at every stop,
  // rather than one rewrite each: a long queue would otherwise be rewritten once per sale. A
  // record sent but not yet removed when the program dies is sent again next time, and its
  // client_ref makes the server answer the first booking instead of booking it twice.
  constexpr qint64 kSettleEveryMs = 500;
  FlushResult result;
  // Works on the queue as read at the start; sales added during the flush wait for the next one.
  const QList<QJsonObject> list = co_await queue();
  const QString path = QStringLiteral("/provider/%1/sales").arg(pharmacyId_);
  QSet<QString> sent;
  QElapsedTimer sinceSettled;
  sinceSettled.start();
  std::exception_ptr failure;
  try {
    for (const QJsonObject& record : list) {
      QJsonObject body = record;
      // An earlier refusal reason is stripped so the server gets the sale as it was queued.
      body.remove(kError);
      const QString ref = refOf(record);
      std::optional<ApiException> refusal;
      try {
        co_await api_->post(path, body);
      } catch (const ApiException& e) {
        refusal = e;
      }
      if (!refusal) {
        sent.insert(ref);
        ++result.sent;
        // For example, if 500 ms have passed when the fourth sale goes through, all four refs
        // leave the queue in one rewrite and the set starts empty again.
        if (sinceSettled.elapsed() >= kSettleEveryMs) {
          co_await settle(std::exchange(sent, {}), QString(), QString());
          sinceSettled.restart();
        }
        continue;
      }
      // On a stop the unsent rest stays queued; the sent set still pending is settled after the
      // try.
      if (stopsTheFlush(*refusal)) {
        result.offline = true;
        break;
      }
      // A refusal settles the sent so far together with the refusal mark in one rewrite, then the
      // flush moves on to the next record.
      co_await settle(std::exchange(sent, {}), ref, refusal->message());
      sinceSettled.restart();
      ++result.refused;
    }
  } catch (...) {
    // Any other exception, from a post or a settle, ends the loop and is rethrown only after the
    // pending sent records are settled.
    failure = std::current_exception();
  }
  // What the server took leaves the queue even when the flush fails on something else.
  if (!sent.isEmpty()) co_await settle(std::move(sent), QString(), QString());
  if (failure) std::rethrow_exception(failure);
  co_return result;
}

QString OfflineSales::newRef() {
  // Microseconds since the epoch plus a random part make the ref unlikely to repeat; it serves as
  // the client_ref by which the server recognises a resent sale.
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const quint32 random = QRandomGenerator::global()->bounded(1073741824u);
  return QStringLiteral("%1-%2").arg(static_cast<qint64>(micros)).arg(random);
}
