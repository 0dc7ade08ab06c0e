/*
 * Keeps uploaded files as flat files, named by random tokens, in one owner-only folder. write
 * creates each file exclusively and syncs both the file and the folder before answering its key.
 * path accepts only names shaped like those tokens, so a stored key cannot reach outside the
 * folder. StagedFiles remembers every key it writes and deletes those files when destroyed, unless
 * keep() ran first.
 */
#include "FileStore.h"

#include "auth/Secrets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace {

void syncDir(const QString& dir) {
  // Syncing the folder makes the new file name durable, not only its data. If the folder cannot be
  // opened, this step is skipped.
  const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

FileStore::FileStore(QString dir) : dir_(QDir::cleanPath(std::move(dir))) {
  if (QFileInfo(dir_).isDir()) return;
  const QFileInfo info(dir_);
  // Made owner-only from the start rather than tightened afterwards.
  if (!QDir().mkpath(info.absolutePath()) ||
      !QDir().mkdir(dir_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
    throw std::runtime_error("cannot create the files folder " + dir_.toStdString());
  }
}

QString FileStore::path(const QString& key) const {
  // Keys need 16 or more base64url characters; randomToken gives 43. This rules out "/", "..",
  // dots and the empty string.
  static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-]{16,}$"));
  if (!safe.match(key).hasMatch()) return {};
  return dir_ + QLatin1Char('/') + key;
}

QString FileStore::write(const QByteArray& bytes) const {
  const QString key = secrets::randomToken();
  QFile f(path(key));
  // NewOnly fails when the name already exists, so a repeated token throws instead of overwriting
  // a file.
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) {
    throw std::runtime_error("cannot create a file in " + dir_.toStdString());
  }
  const bool written = f.write(bytes) == bytes.size() && f.flush() && ::fsync(f.handle()) == 0;
  f.close();
  // A partly written file is deleted before throwing, so no key is answered for it.
  if (!written) {
    QFile::remove(f.fileName());
    throw std::runtime_error("cannot write a file in " + dir_.toStdString());
  }
  syncDir(dir_);
  return key;
}

void FileStore::remove(const QString& key) const {
  const QString p = path(key);
  if (!p.isEmpty()) QFile::remove(p);
}

StagedFiles::~StagedFiles() {
  if (kept_) return;
  for (const QString& k : keys_) store_.remove(k);
}

QString StagedFiles::write(const QByteArray& bytes) {
  keys_ << store_.write(bytes);
  return keys_.last();
}
