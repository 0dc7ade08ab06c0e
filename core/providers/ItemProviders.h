#pragma once

#include "state/Container.h"

#include <memory>

class ItemsRepository;

// The catalogue of each pharmacy, one repository per facility id.
extern state::ProviderFamily<std::shared_ptr<ItemsRepository>, qint64> itemsRepositoryProvider;
