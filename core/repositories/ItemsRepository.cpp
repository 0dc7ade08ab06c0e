/*
 * Lists, updates and deletes the catalogue items of one facility, through paths built from its id.
 */
#include "repositories/ItemsRepository.h"

#include "api/ApiClient.h"
#include "api/Paged.h"

QCoro::Task<QList<PharmacyItem>> ItemsRepository::list(QString q) {
  QVariantMap query;
  query.insert(QStringLiteral("q"), q);
  // A single page of up to 1000 items is requested, and only that page's data is returned.
  query.insert(QStringLiteral("per_page"), 1000);
  const QJsonObject reply = co_await api_->get(QStringLiteral("/provider/%1/items").arg(pharmacyId_), query);
  co_return Paged<PharmacyItem>::fromJson(reply, &PharmacyItem::fromJson).data;
}

QCoro::Task<> ItemsRepository::update(qint64 id, QJsonObject fields) {
  co_await api_->patch(QStringLiteral("/provider/%1/items/%2").arg(pharmacyId_).arg(id), fields);
}

QCoro::Task<> ItemsRepository::remove(qint64 id) {
  co_await api_->del(QStringLiteral("/provider/%1/items/%2").arg(pharmacyId_).arg(id));
}
