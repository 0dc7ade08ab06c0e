#include "api/ApiClient.h"

#include "api/JsonRules.h"
#include "api/TokenStorage.h"

#include <qcoro/qcoronetworkreply.h>

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

struct ApiClient::Body {
  std::optional<QJsonObject> json;
  std::optional<MultipartForm> form;
};

namespace {

// A value the server should not see at all: null, or a text with nothing in it.
bool isBlank(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return true;
  const QJsonValue j = QJsonValue::fromVariant(v);
  return j.isNull() || j.isUndefined() || (j.isString() && j.toString().isEmpty());
}

QUrl requestUrl(const QString& baseUrl, const QString& path, const QVariantMap& query) {
  const bool absolute = path.startsWith(QLatin1String("http:"), Qt::CaseInsensitive) ||
                        path.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
  QUrl url(absolute ? path : baseUrl + path);
  if (query.isEmpty()) return url;
  // Encoded by hand: QUrlQuery leaves "+" as it is, which servers read as a space.
  QByteArray encoded;
  for (auto it = query.cbegin(); it != query.cend(); ++it) {
    if (!encoded.isEmpty()) encoded += '&';
    encoded += QUrl::toPercentEncoding(it.key()) + '=' +
               QUrl::toPercentEncoding(json::textForm(QJsonValue::fromVariant(it.value())));
  }
  if (url.hasQuery()) encoded = url.query(QUrl::FullyEncoded).toLatin1() + '&' + encoded;
  url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
  return url;
}

// Quotes a name for a Content-Disposition parameter the way browsers do.
QByteArray dispositionParam(const QString& text) {
  QByteArray out = text.toUtf8();
  out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
  return '"' + out + '"';
}

QHttpMultiPart* buildMultipart(const MultipartForm& form) {
  auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  for (const auto& [name, value] : form.fields) {
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=" + dispositionParam(name));
    part.setBody(value.toUtf8());
    multipart->append(part);
  }
  for (const auto& [name, file] : form.files) {
    QHttpPart part;
    part.setRawHeader("Content-Disposition",
                      "form-data; name=" + dispositionParam(name) + "; filename=" + dispositionParam(file.fileName));
    part.setRawHeader("Content-Type", file.contentType.isEmpty() ? QByteArray("application/octet-stream")
                                                                 : file.contentType.toUtf8());
    part.setBody(file.bytes);
    multipart->append(part);
  }
  return multipart;
}

// Any JSON value, or absent when the bytes are not one JSON value. QJsonDocument only takes
// an object or a list, so a lone text or number is read as the one element of a list.
std::optional<QJsonValue> parseJsonValue(const QByteArray& bytes) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson('[' + bytes + ']', &error);
  if (error.error != QJsonParseError::NoError || doc.array().size() != 1) return std::nullopt;
  return doc.array().first();
}

QJsonObject successBody(const QByteArray& bytes) {
  if (bytes.trimmed().isEmpty()) return {{QStringLiteral("data"), QJsonValue::Null}};
  const std::optional<QJsonValue> value = parseJsonValue(bytes);
  if (!value) return {{QStringLiteral("data"), QString::fromUtf8(bytes)}};
  if (value->isObject()) return value->toObject();
  return {{QStringLiteral("data"), *value}};
}

// Deletes the reply once the coroutine is done with it, unless its manager already did.
struct ReplyGuard {
  QPointer<QNetworkReply> reply;
  ~ReplyGuard() {
    if (reply) reply->deleteLater();
  }
};

}  // namespace

ApiClient::ApiClient(std::shared_ptr<TokenStorage> tokens, QString baseUrl)
    : tokens_(std::move(tokens)), baseUrl_(std::move(baseUrl)), network_(std::make_unique<QNetworkAccessManager>()) {}

ApiClient::~ApiClient() = default;

QVariantMap ApiClient::cleanQuery(const QVariantMap& query) {
  QVariantMap out = query;
  out.removeIf([](auto it) { return isBlank(it.value()); });
  return out;
}

void ApiClient::setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds receive) {
  connectTimeout_ = connect;
  receiveTimeout_ = receive;
}

// The body is built in its own statement: GCC 12 destroys brace-initialised temporaries inside a
// co_await expression twice.
QCoro::Task<QJsonObject> ApiClient::get(QString path, QVariantMap query) {
  QVariantMap cleaned = cleanQuery(query);
  co_return co_await send("GET", std::move(path), std::move(cleaned), nullptr);
}

QCoro::Task<QJsonObject> ApiClient::post(QString path, std::optional<QJsonObject> data) {
  auto body = std::make_shared<Body>();
  body->json = std::move(data);
  co_return co_await send("POST", std::move(path), QVariantMap(), std::move(body));
}

QCoro::Task<QJsonObject> ApiClient::post(QString path, MultipartForm form) {
  auto body = std::make_shared<Body>();
  body->form = std::move(form);
  co_return co_await send("POST", std::move(path), QVariantMap(), std::move(body));
}

QCoro::Task<QJsonObject> ApiClient::put(QString path, QJsonObject data) {
  auto body = std::make_shared<Body>();
  body->json = std::move(data);
  co_return co_await send("PUT", std::move(path), QVariantMap(), std::move(body));
}

QCoro::Task<QJsonObject> ApiClient::patch(QString path, QJsonObject data) {
  auto body = std::make_shared<Body>();
  body->json = std::move(data);
  co_return co_await send("PATCH", std::move(path), QVariantMap(), std::move(body));
}

QCoro::Task<QJsonObject> ApiClient::del(QString path, std::optional<QJsonObject> data) {
  auto body = std::make_shared<Body>();
  body->json = std::move(data);
  co_return co_await send("DELETE", std::move(path), QVariantMap(), std::move(body));
}

QCoro::Task<QJsonObject> ApiClient::send(QByteArray verb, QString path, QVariantMap query, std::shared_ptr<Body> body) {
  // The client may be destroyed while a request waits; `network` going null tells us so,
  // and nothing of `this` is touched after that.
  const QPointer<QNetworkAccessManager> network = network_.get();
  const std::shared_ptr<TokenStorage> tokens = tokens_;
  const std::optional<QString> token = co_await tokens->read();
  if (!network) throw ApiException(ApiException::kNoConnection);

  QNetworkRequest request(requestUrl(baseUrl_, path, query));
  request.setRawHeader("Accept", "application/json");
  request.setRawHeader("Accept-Language", "ar");
  if (token) request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
  request.setTransferTimeout(static_cast<int>(receiveTimeout_.count()));

  QByteArray json;
  if (body && body->json) {
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    json = QJsonDocument(*body->json).toJson(QJsonDocument::Compact);
  }

  QNetworkReply* reply = nullptr;
  if (verb == "GET") {
    reply = network->get(request);
  } else if (verb == "POST" && body && body->form) {
    QHttpMultiPart* multipart = buildMultipart(*body->form);
    reply = network->post(request, multipart);
    multipart->setParent(reply);
  } else if (verb == "POST") {
    reply = network->post(request, json);
  } else if (verb == "PUT") {
    reply = network->put(request, json);
  } else if (verb == "DELETE" && !(body && body->json)) {
    reply = network->deleteResource(request);
  } else {
    reply = network->sendCustomRequest(request, verb, json);
  }
  const ReplyGuard guard{reply};

  // Connecting may take at most the connect time-out. Once the request (or the first part of
  // a large upload) is out, only the receive time-out applies, so a slow upload that keeps
  // moving is never cut.
  QTimer connectTimer;
  connectTimer.setSingleShot(true);
  QObject::connect(&connectTimer, &QTimer::timeout, reply, &QNetworkReply::abort);
  QObject::connect(reply, &QNetworkReply::requestSent, &connectTimer, &QTimer::stop);
  QObject::connect(reply, &QNetworkReply::uploadProgress, &connectTimer, [&connectTimer](qint64 sent, qint64) {
    if (sent > 0) connectTimer.stop();
  });
  connectTimer.start(connectTimeout_);

  co_await reply;
  connectTimer.stop();
  if (!network || !guard.reply) throw ApiException(ApiException::kNoConnection);

  // Transport and proxy failures (codes below 200), our own abort and time-outs included,
  // mean no complete reply reached us, whatever part of one arrived.
  const QNetworkReply::NetworkError error = reply->error();
  const bool transportFailed = error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
  const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (transportFailed || !statusAttribute.isValid()) throw ApiException::fromHttpFailure(std::nullopt, {});
  const QByteArray bytes = reply->readAll();

  const int status = statusAttribute.toInt();
  if (status >= 200 && status <= 299) co_return successBody(bytes);

  if (status == 401 && onUnauthorized) {
    const std::function<void()> notify = onUnauthorized;
    notify();
  }
  throw ApiException::fromHttpFailure(status, bytes);
}
