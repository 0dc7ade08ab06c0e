#pragma once

#include "platform/PlatformChannel.h"

#include <QHash>
#include <QString>

// In-memory secure storage registered under the real channel name for the test's lifetime.
// `failWith` makes every call answer that error, as a locked keyring would.
class FakeSecureStorage : public zelu::PlatformChannel {
 public:
  FakeSecureStorage();
  ~FakeSecureStorage() override;

  void call(const QString& method, const QVariantMap& args, Reply reply) override;

  QHash<QString, QString> entries;
  QString failWith;
  int calls = 0;
};
