/*
 * Drives TokenStorage against FakeSecureStorage and a store answered by hand, to pin down its
 * in-memory copy: a found token is read from the store once and then served from memory, an absent
 * one is asked for again, a write updates the copy even when the store fails, and a clear issued
 * during a read wins over that read's late answer. Store failures reach the caller as
 * platform::PlatformException, caught through platformErrorOf.
 */
#include "api/TokenStorage.h"
#include "platform/Channels.h"

#include "Await.h"
#include "FakeSecureStorage.h"

#include <gtest/gtest.h>

#include <QList>

#include <string>
#include <utility>

namespace {

// Key under which each TokenStorage here keeps its token in secure storage.
const QString kKey = QStringLiteral("zelu.token.test");

// The message of the PlatformException the task threw, absent when it threw nothing. Caught
// inside a coroutine because waitFor never returns when the awaited task throws.
template <class T>
QCoro::Task<std::optional<std::string>> platformErrorOf(QCoro::Task<T> task) {
  try {
    // Awaiting inside the coroutine lets the catch blocks see the task's exception.
    co_await std::move(task);
  } catch (const platform::PlatformException& e) {
    co_return std::string(e.what());
  } catch (...) {
    // Any other exception type still returns text, which then fails the equality checks.
    co_return std::string("an exception of another type");
  }
  co_return std::nullopt;
}

TEST(TokenStorage, ReadsTheStoredTokenOnceAndKeepsACopy) {
  FakeSecureStorage storage;
  storage.entries.insert(kKey, QStringLiteral("t1"));
  TokenStorage tokens(kKey);

  EXPECT_EQ(await(tokens.read()), QStringLiteral("t1"));
  // Counting store calls after the first read shows that later reads never reach the store.
  const int callsAfterFirstRead = storage.calls;
  // Changing the entry behind the storage shows that later reads come from the copy.
  storage.entries.insert(kKey, QStringLiteral("changed behind our back"));
  EXPECT_EQ(await(tokens.read()), QStringLiteral("t1"));
  EXPECT_EQ(await(tokens.read()), QStringLiteral("t1"));  // returning the copy must not use it up
  EXPECT_EQ(storage.calls, callsAfterFirstRead);
}

TEST(TokenStorage, NothingStoredIsAskedAgainNextTime) {
  FakeSecureStorage storage;
  TokenStorage tokens(kKey);

  // Absence is not cached: once the entry appears, the next read finds it.
  EXPECT_EQ(await(tokens.read()), std::nullopt);
  storage.entries.insert(kKey, QStringLiteral("t2"));
  EXPECT_EQ(await(tokens.read()), QStringLiteral("t2"));
}

TEST(TokenStorage, WriteAndClearReachTheStore) {
  FakeSecureStorage storage;
  TokenStorage tokens(kKey);

  await(tokens.write(QStringLiteral("abc")));
  // The write lands in the store, and the following read returns it.
  EXPECT_EQ(storage.entries.value(kKey), QStringLiteral("abc"));
  EXPECT_EQ(await(tokens.read()), QStringLiteral("abc"));

  await(tokens.clear());
  // Clear removes the entry, and the following read finds nothing.
  EXPECT_FALSE(storage.entries.contains(kKey));
  EXPECT_EQ(await(tokens.read()), std::nullopt);
}

TEST(TokenStorage, StoreFailuresReachTheCaller) {
  FakeSecureStorage storage;
  storage.failWith = QStringLiteral("keyring locked");
  TokenStorage tokens(kKey);

  // Each of the three operations surfaces the store's failure text unchanged.
  EXPECT_EQ(await(platformErrorOf(tokens.read())), "keyring locked");
  EXPECT_EQ(await(platformErrorOf(tokens.write(QStringLiteral("x")))), "keyring locked");
  EXPECT_EQ(await(platformErrorOf(tokens.clear())), "keyring locked");
}

TEST(TokenStorage, AFailedWriteStillLeavesTheNewCopyInMemory) {
  FakeSecureStorage storage;
  storage.failWith = QStringLiteral("keyring locked");
  TokenStorage tokens(kKey);

  // The write fails, yet the next read returns the new token from memory.
  EXPECT_EQ(await(platformErrorOf(tokens.write(QStringLiteral("fresh")))), "keyring locked");
  EXPECT_EQ(await(tokens.read()), QStringLiteral("fresh"));
}

// Holds every answer until the test releases it, like a keyring waiting for the user.
class SlowSecureStorage : public zelu::PlatformChannel {
 public:
  // Registering under the secure-storage channel name routes TokenStorage's calls here for this
  // object's lifetime; the destructor removes the registration.
  SlowSecureStorage() { platform::registerChannel(QString::fromLatin1(zelu::kSecureStorageChannel), this); }
  ~SlowSecureStorage() override { platform::unregisterChannel(QString::fromLatin1(zelu::kSecureStorageChannel)); }
  // Keeps each method name with its reply callback, so the test decides when, and with what, each
  // call finishes.
  void call(const QString& method, const QVariantMap&, Reply reply) override { pending.append({method, std::move(reply)}); }
  QList<std::pair<QString, Reply>> pending;
};

TEST(TokenStorage, SignOutDuringAReadDoesNotBringTheOldTokenBack) {
  SlowSecureStorage storage;
  TokenStorage tokens(kKey);

  QCoro::Task<std::optional<QString>> reading = tokens.read();
  QCoro::Task<> clearing = tokens.clear();
  // Both calls reach the store before either is answered: the read first, then the clear.
  ASSERT_EQ(storage.pending.size(), 2);
  storage.pending[0].second(QStringLiteral("old"), {});  // the read answers the value from before
  storage.pending[1].second({}, {});

  // The read got old after the clear was issued, yet yields nothing, so the late answer does not
  // restore the token.
  EXPECT_EQ(await(std::move(reading)), std::nullopt);
  await(std::move(clearing));
  storage.pending.clear();

  QCoro::Task<std::optional<QString>> again = tokens.read();
  ASSERT_EQ(storage.pending.size(), 1);
  // After the clear, a new read goes back to the store instead of trusting memory.
  EXPECT_EQ(storage.pending[0].first, QStringLiteral("read"));
  storage.pending[0].second(QVariant(), {});
  EXPECT_EQ(await(std::move(again)), std::nullopt);
}

}  // namespace
