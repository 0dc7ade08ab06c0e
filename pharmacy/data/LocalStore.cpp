#include "data/LocalStore.h"

#include "data/FileLocalStore.h"

#include <qcoro/qcorofuture.h>

#include <QDir>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace {

struct Opened {
  std::shared_ptr<LocalStore> store;
  QString error;
};

// GenericDataLocation is the user's own application-data folder of the system (~/.local/share,
// %LOCALAPPDATA%, ~/Library/Application Support) without the program's name in it, so the
// folder stays the same whatever the host program is called; backups copy it as a whole.
Opened open() {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (base.isEmpty()) return {nullptr, QStringLiteral("no application-data folder on this system")};
  return {std::make_shared<FileLocalStore>(QDir(base).filePath(QStringLiteral("zelu_pharmacy"))), {}};
}

}  // namespace

QCoro::Task<std::shared_ptr<LocalStore>> openLocalStore() {
  // Shared by every call of the process, pending or finished, failure included.
  static const QFuture<Opened> opening = QtConcurrent::run(open);
  const QFuture<Opened> future = opening;
  const Opened opened = co_await future;
  if (!opened.store) throw LocalStoreError(opened.error);
  co_return opened.store;
}
