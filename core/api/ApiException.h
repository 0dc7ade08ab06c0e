#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <exception>
#include <optional>

// The only error that server calls raise. `message` is Arabic and shown as it stands.
class ApiException : public std::exception {
 public:
  static const QString kNoConnection;    // no reply reached the program
  static const QString kGeneric;         // anything without a usable message
  static const QString kSessionExpired;  // any 401

  explicit ApiException(QString message, std::optional<int> statusCode = std::nullopt,
                        QMap<QString, QString> fieldErrors = {});

  const QString& message() const { return message_; }
  // Absent when no reply came (no connection, time-out): the offline paths act only on that.
  std::optional<int> statusCode() const { return statusCode_; }
  // For each rejected field, the first of its messages.
  const QMap<QString, QString>& fieldErrors() const { return fieldErrors_; }
  const char* what() const noexcept override { return what_.constData(); }

  // From a failed request: `status` absent when no reply came, else the reply's status and body.
  static ApiException fromHttpFailure(std::optional<int> status, const QByteArray& body);

 private:
  QString message_;
  std::optional<int> statusCode_;
  QMap<QString, QString> fieldErrors_;
  QByteArray what_;
};
