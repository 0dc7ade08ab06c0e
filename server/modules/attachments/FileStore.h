#pragma once

#include <QString>
#include <QStringList>

// The folder that holds uploaded files, each under a random name.
class FileStore {
 public:
  // Creates the folder, readable by this user only, when it is missing; throws when it cannot.
  explicit FileStore(QString dir);

  const QString& dir() const { return dir_; }
  // Where the file with this key lives; empty for a key the store never makes.
  QString path(const QString& key) const;
  // Writes and syncs a new file; answers its key.
  QString write(const QByteArray& bytes) const;
  void remove(const QString& key) const;

 private:
  QString dir_;
};

// Files written ahead of the transaction that records them; removed again unless kept.
class StagedFiles {
 public:
  explicit StagedFiles(const FileStore& store) : store_(store) {}
  ~StagedFiles();
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;

  QString write(const QByteArray& bytes);
  // After the commit.
  void keep() { kept_ = true; }

 private:
  const FileStore& store_;
  QStringList keys_;
  bool kept_ = false;
};
