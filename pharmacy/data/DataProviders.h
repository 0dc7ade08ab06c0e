#pragma once

#include "data/OfflineSales.h"
#include "models/PharmacyItem.h"
#include "state/Container.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

// How the program reaches its local store: openLocalStore, replaced in tests by a store in a
// temporary folder.
extern state::Provider<OfflineSales::StoreOpener> localStoreOpenerProvider;
// The offline sales of the current pharmacy; rebuilt when another facility is chosen.
extern state::Provider<std::shared_ptr<OfflineSales>> offlineSalesProvider;
// The queued sales of the current pharmacy. Invalidate after a sale is queued, after every
// flush and after a drop.
extern state::LoaderProvider<QList<QJsonObject>> offlineQueueProvider;

// The whole catalogue of the current pharmacy, for the stock tools (purchase scan, stocktake).
// Auto-disposed; re-runs when another facility is chosen.
namespace stock {
extern state::LoaderProvider<QList<PharmacyItem>> _allItemsProvider;
}  // namespace stock

// The same list for the credit screens' stock transfers. Auto-disposed; re-runs when another
// facility is chosen.
namespace credit {
extern state::LoaderProvider<QList<PharmacyItem>> _stockProvider;
}  // namespace credit

// The items management screen's list for (pharmacy id, search text); kept until invalidated.
namespace itemsManagement {
using ItemsKey = std::pair<qint64, QString>;
extern state::LoaderFamily<QList<PharmacyItem>, ItemsKey> _itemsProvider;
}  // namespace itemsManagement

namespace sell {

// The sell screen's items for (pharmacy id, search text): the server's list, which refreshes
// the catalogue copy when unfiltered, or the copy when no reply comes.
using ItemsKey = std::pair<qint64, QString>;
extern state::LoaderFamily<QList<PharmacyItem>, ItemsKey> _itemsProvider;

}  // namespace sell
