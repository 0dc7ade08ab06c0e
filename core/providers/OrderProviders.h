#pragma once

#include "state/Container.h"

#include <optional>

// The number of new orders waiting for the facility, absent while unknown. The shell rings
// when it rises.
extern state::Provider<std::optional<qint64>> newOrdersCountProvider;

// Reloads every order list, single order and dashboard on screen.
void refreshProviderOrders(state::Container& container);
