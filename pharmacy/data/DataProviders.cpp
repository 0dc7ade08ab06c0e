/*
 * Defines the data providers the screens read: the local store opener, the per-pharmacy
 * OfflineSales and its queue, and item-list loaders for the stock, credit, items-management and
 * sell screens. Only the sell loader falls back to the locally cached catalogue when the server
 * gives no reply. It also refreshes that cache on every unfiltered load.
 */
#include "data/DataProviders.h"

#include "api/ApiClient.h"
#include "providers/CoreProviders.h"
#include "providers/ItemProviders.h"
#include "repositories/ItemsRepository.h"
#include "session/PharmacySession.h"

using state::Ref;

state::Provider<OfflineSales::StoreOpener> localStoreOpenerProvider(
    QStringLiteral("localStoreOpenerProvider"), [](Ref) { return OfflineSales::StoreOpener(openLocalStore); });

// The API client and the pharmacy id are watched; the store opener is only read.
state::Provider<std::shared_ptr<OfflineSales>> offlineSalesProvider(QStringLiteral("offlineSalesProvider"), [](Ref ref) {
  return std::make_shared<OfflineSales>(ref.watch(apiClientProvider), ref.watch(pharmacyIdProvider),
                                        ref.read(localStoreOpenerProvider));
});

state::LoaderProvider<QList<QJsonObject>> offlineQueueProvider(
    QStringLiteral("offlineQueueProvider"), [](Ref ref) { return ref.watch(offlineSalesProvider)->queue(); }, true);

namespace {

// A free function, not a lambda coroutine: a lambda's captures die with the lambda object.
QCoro::Task<QList<PharmacyItem>> loadSellItems(std::shared_ptr<ItemsRepository> repository,
                                               std::shared_ptr<OfflineSales> sales, QString query) {
  // The exception is kept outside the catch block because co_await is not allowed inside a
  // handler.
  std::optional<ApiException> unreachable;
  try {
    QList<PharmacyItem> items = co_await repository->list(query);
    // Only the unfiltered list refreshes the cache, so a search never replaces the whole catalogue
    // with a subset.
    if (query.isEmpty()) co_await sales->cacheItems(items);
    co_return items;
  } catch (const ApiException& e) {
    // A status code means the server did answer, so the error propagates. Only an error without a
    // status code falls back to the cache.
    if (e.statusCode()) throw;
    unreachable = e;
  }
  QList<PharmacyItem> cached = co_await sales->cachedItems(query);
  // When the cache has nothing for this query, the original connection error is rethrown instead
  // of an empty list.
  if (cached.isEmpty()) throw *unreachable;
  co_return cached;
}

QCoro::Task<QList<PharmacyItem>> listItems(std::shared_ptr<ItemsRepository> repository, QString query) {
  co_return co_await repository->list(std::move(query));
}

// The whole list of the facility being worked in.
QCoro::Task<QList<PharmacyItem>> currentCatalogue(Ref ref) {
  // The pharmacy id is watched, so choosing another facility re-runs the loader; the repository is
  // only read.
  return listItems(ref.read(itemsRepositoryProvider(ref.watch(pharmacyIdProvider))), QString());
}

}  // namespace

namespace stock {
// The stock and credit loaders run the same function over the current catalogue under separate
// names.
state::LoaderProvider<QList<PharmacyItem>> _allItemsProvider(QStringLiteral("_allItemsProvider"), currentCatalogue, true);
}  // namespace stock

namespace credit {
state::LoaderProvider<QList<PharmacyItem>> _stockProvider(QStringLiteral("_stockProvider"), currentCatalogue, true);
}  // namespace credit

namespace itemsManagement {
state::LoaderFamily<QList<PharmacyItem>, ItemsKey> _itemsProvider(
    QStringLiteral("_itemsProvider"),
    [](Ref ref, ItemsKey key) { return listItems(ref.read(itemsRepositoryProvider(key.first)), key.second); }, false);
}  // namespace itemsManagement

namespace sell {

state::LoaderFamily<QList<PharmacyItem>, ItemsKey> _itemsProvider(
    QStringLiteral("_itemsProvider"),
    [](Ref ref, ItemsKey key) {
      auto repository = ref.read(itemsRepositoryProvider(key.first));
      // A fresh OfflineSales for key.first, rather than offlineSalesProvider's, so the cache read
      // and written is that of the key's pharmacy.
      auto sales = std::make_shared<OfflineSales>(ref.read(apiClientProvider), key.first,
                                                  ref.read(localStoreOpenerProvider));
      return loadSellItems(std::move(repository), std::move(sales), key.second);
    },
    false);

}  // namespace sell
