/*
 * One items repository per facility id, each built on the shared API client.
 */
#include "providers/ItemProviders.h"

#include "providers/CoreProviders.h"
#include "repositories/ItemsRepository.h"

state::ProviderFamily<std::shared_ptr<ItemsRepository>, qint64> itemsRepositoryProvider(
    QStringLiteral("itemsRepositoryProvider"),
    [](state::Ref ref, qint64 facilityId) {
      return std::make_shared<ItemsRepository>(ref.watch(apiClientProvider), facilityId);
    },
    false);
