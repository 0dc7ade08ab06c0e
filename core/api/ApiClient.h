#pragma once

#include "api/ApiException.h"
#include "config/ZeluConfig.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class TokenStorage;

// A file to upload: its name, content type and bytes.
struct UploadFile {
  QString fileName;
  QString contentType;
  QByteArray bytes;
};

// A multipart form: text fields and file parts, each in the order added (a name may repeat,
// as in "documents[]").
struct MultipartForm {
  QList<QPair<QString, QString>> fields;
  QList<QPair<QString, UploadFile>> files;
};

// The one road to the server. Every operation answers the reply as a JSON object (a body
// that is not an object comes wrapped under "data") and fails with ApiException.
class ApiClient {
 public:
  explicit ApiClient(std::shared_ptr<TokenStorage> tokens, QString baseUrl = ZeluConfig::apiBaseUrl());
  ~ApiClient();
  ApiClient(const ApiClient&) = delete;
  ApiClient& operator=(const ApiClient&) = delete;

  QCoro::Task<QJsonObject> get(QString path, QVariantMap query = {});
  QCoro::Task<QJsonObject> post(QString path, std::optional<QJsonObject> data = std::nullopt);
  QCoro::Task<QJsonObject> post(QString path, MultipartForm form);
  QCoro::Task<QJsonObject> put(QString path, QJsonObject data);
  QCoro::Task<QJsonObject> patch(QString path, QJsonObject data);
  QCoro::Task<QJsonObject> del(QString path, std::optional<QJsonObject> data = std::nullopt);

  // Called, without waiting, whenever any request fails with status 401.
  std::function<void()> onUnauthorized;

  // A copy without the entries whose value is null or the empty text.
  static QVariantMap cleanQuery(const QVariantMap& query);

  // Connect 15 s and receive 30 s by default; tests shorten them.
  void setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds receive);

  const QString& baseUrl() const { return baseUrl_; }

 private:
  struct Body;
  QCoro::Task<QJsonObject> send(QByteArray verb, QString path, QVariantMap query, std::shared_ptr<Body> body);

  std::shared_ptr<TokenStorage> tokens_;
  QString baseUrl_;
  std::unique_ptr<QNetworkAccessManager> network_;
  std::chrono::milliseconds connectTimeout_{15000};
  std::chrono::milliseconds receiveTimeout_{30000};
};
