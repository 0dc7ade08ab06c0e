#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <stdexcept>

namespace http {

// A refusal with its status and an Arabic message the client shows as it stands.
class HttpError : public std::runtime_error {
 public:
  HttpError(int status, const QString& message, const QJsonObject& errors = {})
      : std::runtime_error(message.toStdString()), status_(status), message_(message), errors_(errors) {}

  int status() const { return status_; }
  const QString& message() const { return message_; }
  const QJsonObject& errors() const { return errors_; }

  QJsonObject body() const {
    QJsonObject o{{QStringLiteral("message"), message_}};
    if (!errors_.isEmpty()) o.insert(QStringLiteral("errors"), errors_);
    return o;
  }

 private:
  int status_;
  QString message_;
  QJsonObject errors_;
};

// Collects field errors; throws a 422 whose message is the first of them.
class FieldErrors {
 public:
  void add(const QString& field, const QString& message) {
    if (first_.isEmpty()) first_ = message;
    QJsonArray list = errors_.value(field).toArray();
    list.append(message);
    errors_.insert(field, list);
  }
  bool has(const QString& field) const { return errors_.contains(field); }
  bool empty() const { return errors_.isEmpty(); }
  void throwIfAny() const {
    if (!errors_.isEmpty()) throw HttpError(422, first_, errors_);
  }

 private:
  QJsonObject errors_;
  QString first_;
};

}  // namespace http
