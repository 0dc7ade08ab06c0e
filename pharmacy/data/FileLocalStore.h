#pragma once

#include "data/LocalStore.h"
#include "platform/SecureStorage.h"

// The store as one file per key, "<key>.json", directly in `folder`. A write replaces the
// file through "<key>.json.tmp", synced to disk before the rename, so a reader (or the next
// start after a crash) sees the old content or the new, never a part. File work runs on
// Qt's thread pool. An entry found only in secure storage (where older versions kept it)
// moves into its file on first read.
class FileLocalStore : public LocalStore {
 public:
  explicit FileLocalStore(QString folder) : folder_(std::move(folder)) {}

  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<> write(QString key, QString text) override;

  const QString& folder() const { return folder_; }
  // The key with every character other than A-Z a-z 0-9 . _ - replaced by "_", plus ".json".
  static QString fileName(const QString& key);
  QString filePath(const QString& key) const;

 private:
  QString folder_;
  SecureStorage secure_;
};
