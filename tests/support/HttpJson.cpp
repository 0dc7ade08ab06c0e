#include "HttpJson.h"

#include <httplib.h>

#include <QJsonDocument>

struct HttpJson::Impl {
  // Connecting may take up to 10 seconds and a reply up to 30. Nodelay sends small requests at
  // once instead of letting them wait to be batched.
  explicit Impl(int port) : client("127.0.0.1", port) {
    client.set_connection_timeout(10);
    client.set_read_timeout(30);
    client.set_tcp_nodelay(true);
  }
  httplib::Client client;
};

namespace {

// A transport failure with no response returns the default reply, status 0 and empty fields, so
// callers can tell "no reply" from an HTTP error. A body that is not a JSON object leaves body
// empty while raw keeps the bytes.
JsonReply toReply(const httplib::Result& r) {
  JsonReply out;
  if (!r) return out;
  out.status = r->status;
  out.raw = QByteArray::fromStdString(r->body);
  out.body = QJsonDocument::fromJson(out.raw).object();
  out.contentType = QString::fromStdString(r->get_header_value("Content-Type"));
  return out;
}

}  // namespace

HttpJson::HttpJson(int port) : d_(std::make_unique<Impl>(port)) {}
HttpJson::~HttpJson() = default;

void HttpJson::setKeepAlive(bool on) { d_->client.set_keep_alive(on); }

static httplib::Headers headers(const QString& token) {
  httplib::Headers h{{"Accept", "application/json"}};
  // An empty token sends no Authorization header at all, rather than a bare "Bearer ".
  if (!token.isEmpty()) h.emplace("Authorization", "Bearer " + token.toStdString());
  return h;
}

JsonReply HttpJson::get(const QString& path) const {
  return toReply(d_->client.Get((QStringLiteral("/api") + path).toStdString(), headers(token_)));
}

JsonReply HttpJson::post(const QString& path, const QJsonObject& body) const {
  // post goes through postRaw; the object is sent as compact JSON with the application/json type.
  return postRaw(path, QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json");
}

JsonReply HttpJson::postRaw(const QString& path, const QByteArray& body, const char* contentType) const {
  return toReply(d_->client.Post((QStringLiteral("/api") + path).toStdString(), headers(token_), body.toStdString(), contentType));
}

JsonReply HttpJson::patch(const QString& path, const QJsonObject& body) const {
  return toReply(d_->client.Patch((QStringLiteral("/api") + path).toStdString(), headers(token_),
                                  QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(),
                                  "application/json"));
}

JsonReply HttpJson::postMultipart(const QString& path, const QList<FormPart>& parts) const {
  httplib::MultipartFormDataItems items;
  for (const FormPart& p : parts) {
    // The braces fill httplib's item in its order: name, content, filename, content type.
    items.push_back({p.name.toStdString(), p.content.toStdString(), p.filename.toStdString(),
                     p.contentType.toStdString()});
  }
  return toReply(d_->client.Post((QStringLiteral("/api") + path).toStdString(), headers(token_), items));
}

JsonReply HttpJson::del(const QString& path, const QJsonObject& body) const {
  return toReply(d_->client.Delete((QStringLiteral("/api") + path).toStdString(), headers(token_),
                                   QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(),
                                   "application/json"));
}

JsonReply HttpJson::login(const QString& email, const QString& password) {
  JsonReply r = post(QStringLiteral("/auth/login"), {{QStringLiteral("email"), email},
                                                    {QStringLiteral("password"), password},
                                                    {QStringLiteral("device_name"), QStringLiteral("tests")}});
  // Only a 200 stores the token, so a 401 keeps the earlier one. A 200 without a "token" key
  // stores an empty string, and later requests then go out with no Authorization header.
  if (r.status == 200) token_ = r.body.value(QStringLiteral("token")).toString();
  return r;
}
