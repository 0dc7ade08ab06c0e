#pragma once

#include <QtGlobal>

namespace seed {

// Fills a pharmacy's catalogue with common Egyptian medicines and their batches. `every` > 1
// keeps every n-th product only (a smaller branch). Runs inside the caller's transaction.
int seedCatalogue(qint64 facilityId, int every, quint32 randomSeed);

}  // namespace seed
