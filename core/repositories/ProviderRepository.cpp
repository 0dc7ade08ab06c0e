/*
 * Reads and patches the facility's record at /provider/<facilityId> through the shared ApiClient,
 * each turning the reply into a ProviderProfile.
 */
#include "repositories/ProviderRepository.h"

#include "api/ApiClient.h"

QCoro::Task<ProviderProfile> ProviderRepository::profile() {
  const QJsonObject reply = co_await api_->get(QStringLiteral("/provider/%1").arg(facilityId_));
  // A missing "data" key yields an empty object, which is what fromJson then receives.
  co_return ProviderProfile::fromJson(reply.value(QStringLiteral("data")).toObject());
}

QCoro::Task<ProviderProfile> ProviderRepository::update(QJsonObject fields) {
  const QJsonObject reply = co_await api_->patch(QStringLiteral("/provider/%1").arg(facilityId_), fields);
  co_return ProviderProfile::fromJson(reply.value(QStringLiteral("data")).toObject());
}
