/*
 * Tests FileLocalStore, which keeps each key's whole value as one .json file in a folder. It
 * covers how keys map to file names, replacing values, moving an existing secure-storage entry
 * into its file on first read, keeping the old content when a write fails, and openLocalStore
 * handing out one store per process.
 */
#include "Await.h"
#include "data/FileLocalStore.h"
#include "FakeSecureStorage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Returns a file's bytes, or the marker <missing> when it cannot be opened, so a missing file
// fails comparisons visibly.
QByteArray contentOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

TEST(LocalStore, FileNamesFromKeys) {
  const struct {
    QString key, file;
  } cases[] = {
      {QStringLiteral("zelu.pos.items.7"), QStringLiteral("zelu.pos.items.7.json")},
      {QStringLiteral("zelu.pos.queue.12"), QStringLiteral("zelu.pos.queue.12.json")},
      {QStringLiteral("a/b"), QStringLiteral("a_b.json")},
      {QStringLiteral("x-صيدلية_1"), QStringLiteral("x-_______1.json")},
      {QStringLiteral("a b:c"), QStringLiteral("a_b_c.json")},
  };
  // Traces: dots, digits, hyphens, underscores and Latin letters stay; a slash, a space, a colon
  // and each Arabic letter become an underscore; .json is appended.
  for (const auto& c : cases) EXPECT_EQ(FileLocalStore::fileName(c.key), c.file) << c.key.toStdString();
}

TEST(LocalStore, WritesAndReadsWholeValues) {
  FakeSecureStorage secure;
  QTemporaryDir dir;
  FileLocalStore store(dir.filePath(QStringLiteral("a/zelu_pharmacy")));  // missing parents are made
  // A key never written reads as absent.
  EXPECT_EQ(await(store.read(QStringLiteral("zelu.pos.queue.7"))), std::nullopt);

  await(store.write(QStringLiteral("zelu.pos.queue.7"), QStringLiteral("[1]")));
  // The second write replaces the first in whole.
  await(store.write(QStringLiteral("zelu.pos.queue.7"), QStringLiteral("[\"بيع\"]")));
  EXPECT_EQ(await(store.read(QStringLiteral("zelu.pos.queue.7"))), QStringLiteral("[\"بيع\"]"));
  // The file holds the value's UTF-8 bytes.
  EXPECT_EQ(contentOf(store.filePath(QStringLiteral("zelu.pos.queue.7"))), QStringLiteral("[\"بيع\"]").toUtf8());
  // Only the target file is left in the folder, with no temporary file beside it.
  EXPECT_EQ(QDir(store.folder()).entryList(QDir::Files), QStringList{QStringLiteral("zelu.pos.queue.7.json")});
}

TEST(LocalStore, EntryOfSecureStorageMovesIntoItsFile) {
  FakeSecureStorage secure;
  secure.entries.insert(QStringLiteral("zelu.pos.items.7"), QStringLiteral("[{\"id\":1}]"));
  QTemporaryDir dir;
  FileLocalStore store(dir.path());

  // The first read of a key with no file finds the secure-storage entry, returns it, removes it
  // there and writes it to the file.
  EXPECT_EQ(await(store.read(QStringLiteral("zelu.pos.items.7"))), QStringLiteral("[{\"id\":1}]"));
  EXPECT_FALSE(secure.entries.contains(QStringLiteral("zelu.pos.items.7")));
  EXPECT_EQ(contentOf(store.filePath(QStringLiteral("zelu.pos.items.7"))), QByteArray("[{\"id\":1}]"));

  secure.failWith = QStringLiteral("locked");  // the second read never asks secure storage
  EXPECT_EQ(await(store.read(QStringLiteral("zelu.pos.items.7"))), QStringLiteral("[{\"id\":1}]"));
  EXPECT_ANY_THROW(await(store.read(QStringLiteral("zelu.pos.queue.7"))));  // its failure reaches the caller
}

// Each fault stops root too: a directory where the temporary file goes, a disk that is full
// (/dev/full), a folder whose parent is a regular file.
TEST(LocalStore, FailedWriteKeepsThePreviousContentAndThrows) {
  FakeSecureStorage secure;
  const QString key = QStringLiteral("zelu.pos.queue.7");
  enum Fault { TmpIsFolder, DiskFull };
  for (Fault fault : {TmpIsFolder, DiskFull}) {
    SCOPED_TRACE(fault);
    QTemporaryDir dir;
    FileLocalStore store(dir.path());
    await(store.write(key, QStringLiteral("[\"old\"]")));
    // Writes go through this temporary path beside the target, so each fault is planted there.
    const QString tmp = store.filePath(key) + QStringLiteral(".tmp");
    if (fault == TmpIsFolder) {
      // A folder at the temporary path makes opening it as a file fail.
      ASSERT_TRUE(QDir().mkpath(tmp));
    } else {
      // The disk-full case is skipped where /dev/full does not exist.
      if (!QFile::exists(QStringLiteral("/dev/full"))) continue;
      // A link to /dev/full makes the write fail for lack of space.
      ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), tmp));
    }
    EXPECT_THROW(await(store.write(key, QStringLiteral("[\"new\"]"))), LocalStoreError);
    // The failed write leaves the old value in place.
    EXPECT_EQ(await(store.read(key)), QStringLiteral("[\"old\"]"));
  }

  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("plain")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // The store's folder would sit under a regular file, so making it fails and the write throws.
  FileLocalStore blocked(dir.filePath(QStringLiteral("plain/zelu_pharmacy")));
  EXPECT_THROW(await(blocked.write(key, QStringLiteral("[]"))), LocalStoreError);
}

TEST(LocalStore, OpenedOncePerProcess) {
  QTemporaryDir home;
  // Keeps the test away from the real user's folder; nothing is written by opening.
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  // Two opens return the same shared instance.
  const std::shared_ptr<LocalStore> first = await(openLocalStore());
  const std::shared_ptr<LocalStore> second = await(openLocalStore());
  EXPECT_EQ(first, second);
  // The store opened by default is file-based, with a folder ending in zelu_pharmacy.
  auto* file = dynamic_cast<FileLocalStore*>(first.get());
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->folder().endsWith(QStringLiteral("/zelu_pharmacy")));
  EXPECT_FALSE(QDir(file->folder()).exists());  // made by the first write
}
