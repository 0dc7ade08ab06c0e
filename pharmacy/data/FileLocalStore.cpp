/*
 * Stores text by key as files in folder_. All file work runs on the Qt thread pool and is awaited
 * with QCoro. Workers report through FileResult or an error string, and the coroutines turn a
 * non-empty error into LocalStoreError. Writes go to a temporary file that is synced and then
 * renamed over the target. A read that finds no file falls back to secure_ and moves any value
 * found there into a file.
 */
#include "data/FileLocalStore.h"

#include <qcoro/qcorofuture.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// What a worker hands back: no exception crosses the thread pool.
struct FileResult {
  bool exists = false;
  QString content;
  QString error;
};

FileResult readFile(const QString& path) {
  FileResult r;
  QFile file(path);
  // A missing file is not an error: exists stays false and error stays empty.
  if (!file.exists()) return r;
  if (!file.open(QIODevice::ReadOnly)) {
    r.error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    return r;
  }
  const QByteArray bytes = file.readAll();
  // readAll alone cannot tell a failed read from an empty file, hence this check.
  if (file.error() != QFileDevice::NoError) {
    r.error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    return r;
  }
  r.exists = true;
  r.content = QString::fromUtf8(bytes);
  return r;
}

bool syncToDisk(QFile& file) {
#ifdef Q_OS_WIN
  // Pushes the file's data from the system's buffers to disk before the rename makes it visible.
  return ::_commit(file.handle()) == 0;
#else
  return ::fdatasync(file.handle()) == 0;
#endif
}

// The rename itself lives in the folder's entry list, which needs its own sync to survive a
// power cut. Windows has no such call; its rename is written through by the file system.
void syncFolder(const QString& folder) {
#ifndef Q_OS_WIN
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
  // A failed open is ignored, because the file itself is already written and renamed.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
#else
  Q_UNUSED(folder);
#endif
}

QString writeFile(const QString& folder, const QString& path, const QByteArray& bytes) {
  // mkpath also succeeds when the folder already exists.
  if (!QDir().mkpath(folder)) return QStringLiteral("cannot create the folder %1").arg(folder);
  // The temporary file sits beside the target, so the rename stays inside one folder.
  const QString tmp = path + QStringLiteral(".tmp");
  QString error;
  {
    QFile file(tmp);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      return QStringLiteral("cannot write %1: %2").arg(tmp, file.errorString());
    }
    // flush moves Qt's buffer into the system, then the sync puts it on disk. A short write counts
    // as a failure too.
    if (file.write(bytes) != bytes.size() || !file.flush() || !syncToDisk(file)) {
      error = QStringLiteral("cannot write %1: %2").arg(tmp, file.errorString());
    }
  }
  if (error.isEmpty()) {
    // std::filesystem::rename replaces the target in one step on every platform.
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(tmp).toStdString(), QFile::encodeName(path).toStdString(), ec);
    if (!ec) {
      syncFolder(folder);
      return {};
    }
    error = QStringLiteral("cannot replace %1: %2").arg(path, QString::fromStdString(ec.message()));
  }
  // On any failure after the temporary file was opened, that file is removed and the target keeps
  // its old contents.
  QFile::remove(tmp);
  return error;
}

}  // namespace

QString FileLocalStore::fileName(const QString& key) {
  // Every character other than letters, digits, dot, underscore and hyphen becomes an underscore,
  // so "cart/42 a" gives "cart_42_a.json".
  static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9._-]"));
  QString name = key;
  name.replace(other, QStringLiteral("_"));
  return name + QStringLiteral(".json");
}

QString FileLocalStore::filePath(const QString& key) const { return QDir(folder_).filePath(fileName(key)); }

QCoro::Task<std::optional<QString>> FileLocalStore::read(QString key) {
  const QString path = filePath(key);
  // The file is read on the thread pool, so the caller's thread is not blocked.
  const FileResult r = co_await QtConcurrent::run(readFile, path);
  // An unreadable file throws here and never falls back to secure_.
  if (!r.error.isEmpty()) throw LocalStoreError(r.error);
  if (r.exists) co_return std::optional<QString>(r.content);
  // Only when no file exists: a value still held in secure_ is written to a file first and removed
  // from secure_ after. If the write throws, secure_ keeps the value.
  std::optional<QString> old = co_await secure_.read(key);
  if (!old) co_return std::nullopt;
  co_await write(key, *old);
  co_await secure_.remove(key);
  co_return old;
}

QCoro::Task<> FileLocalStore::write(QString key, QString text) {
  // Copies are made on this thread and handed by value to the worker, so the worker touches no
  // member of the store.
  const QString folder = folder_;
  const QString path = filePath(key);
  const QByteArray bytes = text.toUtf8();
  const QString error = co_await QtConcurrent::run(writeFile, folder, path, bytes);
  if (!error.isEmpty()) throw LocalStoreError(error);
}
