#pragma once

#include <QStringList>

namespace db {

// Applies the numbered migrations that the database lacks, each in its own transaction,
// and answers the names of those it applied. Safe to run from several processes at once.
QStringList migrate();

}  // namespace db
