/*
 * Keeps secure-storage entries in a hash while the object lives, answering read, write and delete
 * right away inside call rather than on the event loop.
 */
#include "FakeSecureStorage.h"

#include "platform/Channels.h"

FakeSecureStorage::FakeSecureStorage() {
  platform::registerChannel(QString::fromLatin1(zelu::kSecureStorageChannel), this);
}

FakeSecureStorage::~FakeSecureStorage() {
  platform::unregisterChannel(QString::fromLatin1(zelu::kSecureStorageChannel));
}

void FakeSecureStorage::call(const QString& method, const QVariantMap& args, Reply reply) {
  ++calls;
  // A set failWith refuses every method before any entry is touched, yet the call still counts.
  if (!failWith.isEmpty()) {
    reply({}, failWith);
    return;
  }
  const QString key = args.value(QStringLiteral("key")).toString();
  if (method == QLatin1String("read")) {
    // A missing key reads as a null QVariant, which stays distinct from a stored empty string.
    reply(entries.contains(key) ? QVariant(entries.value(key)) : QVariant(), {});
  } else if (method == QLatin1String("write")) {
    entries.insert(key, args.value(QStringLiteral("value")).toString());
    reply({}, {});
  } else if (method == QLatin1String("delete")) {
    entries.remove(key);
    reply({}, {});
  } else {
    reply({}, QStringLiteral("unknown method ") + method);
  }
}
