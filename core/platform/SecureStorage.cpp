/*
 * Forwards reads, writes and deletes by key to the secure-storage channel, building each argument
 * map before awaiting. Channel errors propagate as PlatformException.
 */
#include "platform/SecureStorage.h"

#include "platform/Channels.h"

namespace {

QString channelName() { return QString::fromLatin1(zelu::kSecureStorageChannel); }

}  // namespace

// Arguments are built before co_await: GCC 12 miscompiles braced lists inside co_await.
QCoro::Task<std::optional<QString>> SecureStorage::read(QString key) const {
  QVariantMap args;
  args.insert(QStringLiteral("key"), key);
  const QVariant v = co_await platform::invoke(channelName(), QStringLiteral("read"), args);
  // A null answer and an invalid QVariant both mean the key has no stored value.
  if (v.isNull() || !v.isValid()) co_return std::nullopt;
  co_return v.toString();
}

QCoro::Task<> SecureStorage::write(QString key, QString value) const {
  QVariantMap args;
  args.insert(QStringLiteral("key"), key);
  args.insert(QStringLiteral("value"), value);
  co_await platform::invoke(channelName(), QStringLiteral("write"), args);
}

QCoro::Task<> SecureStorage::remove(QString key) const {
  QVariantMap args;
  args.insert(QStringLiteral("key"), key);
  co_await platform::invoke(channelName(), QStringLiteral("delete"), args);
}
