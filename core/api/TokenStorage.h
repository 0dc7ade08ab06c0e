#pragma once

#include "platform/SecureStorage.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <optional>

// Owns the access token: an in-memory copy in front of the system's secure storage.
// Secure-storage failures propagate to the caller.
class TokenStorage {
 public:
  explicit TokenStorage(QString key = QStringLiteral("zelu.token.app"));

  const QString& key() const { return key_; }

  // The in-memory copy when present, else the stored value (which then becomes the copy).
  QCoro::Task<std::optional<QString>> read();
  // Sets the in-memory copy, then writes the entry.
  QCoro::Task<> write(QString token);
  // Empties the in-memory copy, then deletes the entry.
  QCoro::Task<> clear();

 private:
  QString key_;
  SecureStorage storage_;
  std::optional<QString> token_;
  quint64 generation_ = 0;  // bumped by write and clear
};
