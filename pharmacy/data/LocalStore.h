#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

// A small key-value store of texts on the local disk. Operations are awaited; failures throw.
class LocalStore {
 public:
  virtual ~LocalStore() = default;
  // Absent when the key was never written.
  virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
  virtual QCoro::Task<> write(QString key, QString text) = 0;
};

// A file-system failure of the store, or content that is not what the reader expects.
class LocalStoreError : public std::runtime_error {
 public:
  explicit LocalStoreError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// The program's one store, in the folder "zelu_pharmacy" of the user's application-data
// location. The first call starts opening it; every call answers that same result, a
// failure included, for the life of the process.
QCoro::Task<std::shared_ptr<LocalStore>> openLocalStore();
