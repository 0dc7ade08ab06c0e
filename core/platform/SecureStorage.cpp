#include "platform/SecureStorage.h"

#include "platform/Channels.h"

QCoro::Task<std::optional<QString>> SecureStorage::read(QString key) const {
  const QVariant v =
      co_await platform::invoke(QString::fromLatin1(zelu::kSecureStorageChannel), QStringLiteral("read"),
                                {{QStringLiteral("key"), key}});
  if (v.isNull() || !v.isValid()) co_return std::nullopt;
  co_return v.toString();
}

QCoro::Task<> SecureStorage::write(QString key, QString value) const {
  co_await platform::invoke(QString::fromLatin1(zelu::kSecureStorageChannel), QStringLiteral("write"),
                            {{QStringLiteral("key"), key}, {QStringLiteral("value"), value}});
}

QCoro::Task<> SecureStorage::remove(QString key) const {
  co_await platform::invoke(QString::fromLatin1(zelu::kSecureStorageChannel), QStringLiteral("delete"),
                            {{QStringLiteral("key"), key}});
}
