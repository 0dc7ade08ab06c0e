#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include <optional>

// The system's secure storage (credential store, Secret Service, Keychain) through the
// host's secure-storage channel. Failures throw platform::PlatformException.
class SecureStorage {
 public:
  QCoro::Task<std::optional<QString>> read(QString key) const;
  QCoro::Task<> write(QString key, QString value) const;
  QCoro::Task<> remove(QString key) const;
};
