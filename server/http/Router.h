#pragma once

#include "HttpError.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace http {

// The signed-in caller, set by the authenticator on routes that need one.
struct Caller {
  qint64 userId = 0;
  qint64 tokenId = 0;
};

// One part of a multipart body. `content` refers to the request's own buffer, so it is
// valid only while the request is being handled.
struct Upload {
  QString filename;
  QString contentType;
  QByteArray content;
};

class Request {
 public:
  Request(const httplib::Request& raw, QHash<QString, QString> params);

  QString method() const;
  QString path() const;
  QString remoteAddr() const;
  QString header(const char* name) const;
  QString bearerToken() const;
  // "host:port" this connection arrived at, for when the Host header is missing.
  QString localHostPort() const;
  // One query-string parameter.
  QString query(const char* name) const;

  // Path parameter by name; a missing one is a routing bug.
  QString param(const QString& name) const { return params_.value(name); }
  // Path parameter as a positive id; anything else answers 404.
  qint64 id(const QString& name) const;

  // The JSON object body; an empty body reads as {}. Malformed JSON or a non-object body is a 400.
  const QJsonObject& json() const;

  // multipart/form-data: the first part with this name as text ("" when absent), and every
  // part with this name, in the order sent.
  QString field(const QString& name) const;
  QList<Upload> uploads(const QString& name) const;

  const Caller& caller() const { return *caller_; }
  void setCaller(const Caller& c) { caller_ = c; }

 private:
  const httplib::Request& raw_;
  QHash<QString, QString> params_;
  mutable std::optional<QJsonObject> json_;
  std::optional<Caller> caller_;
};

struct Reply {
  int status = 200;
  QJsonObject body;
  // A body already serialised (large, fixed replies).
  QByteArray raw;
  // A stored file, streamed with this type instead of a JSON body.
  QString filePath;
  QString fileType;
};

// Streams a stored file; a file gone missing answers 404.
Reply file(const QString& path, const QString& contentType);

// {"data": ...} with an optional "message".
Reply ok(const QJsonValue& data);
Reply okMessage(const QString& message);
Reply okData(const QJsonValue& data, const QString& message);

using Handler = std::function<Reply(Request&)>;
using Authenticator = std::function<Caller(const Request&)>;

enum class Access { Public, SignedIn };

// Routes with {name} parameters over cpp-httplib, JSON replies, the error envelope,
// size limits and the request log.
class Router {
 public:
  // Every route lives under `prefix`, as the client's API base URL ends in /api.
  explicit Router(httplib::Server& server, QString prefix = QStringLiteral("/api"));

  void setAuthenticator(Authenticator a) { auth_ = std::move(a); }
  const QString& prefix() const { return prefix_; }
  void get(const QString& pattern, Handler h, Access a = Access::SignedIn);
  void post(const QString& pattern, Handler h, Access a = Access::SignedIn);
  void put(const QString& pattern, Handler h, Access a = Access::SignedIn);
  void patch(const QString& pattern, Handler h, Access a = Access::SignedIn);
  void del(const QString& pattern, Handler h, Access a = Access::SignedIn);

  // Five 5 MiB documents and the form around them fit.
  static constexpr size_t kMaxBody = 30 * 1024 * 1024;

 private:
  void add(const char* method, const QString& pattern, Handler h, Access a);
  httplib::Server& server_;
  QString prefix_;
  Authenticator auth_;
};

}  // namespace http
