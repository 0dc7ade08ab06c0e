#include "providers/OrderProviders.h"

// The order loaders join here with the order screens; until then no count is known.
state::Provider<std::optional<qint64>> newOrdersCountProvider(QStringLiteral("newOrdersCountProvider"),
                                                              [](state::Ref) { return std::optional<qint64>(); });

void refreshProviderOrders(state::Container& container) { container.invalidate(newOrdersCountProvider); }
