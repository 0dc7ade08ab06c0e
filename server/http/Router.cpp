/*
 * Adapts cpp-httplib to a small JSON API. Router::add turns "{name}" route patterns into anchored
 * regexes and registers a lambda for each route. The lambda collects path parameters into a
 * Request, runs the authenticator for SignedIn routes, calls the handler, and turns any thrown
 * error into a Reply that write() sends. The constructor installs server-wide hooks: a body size
 * limit, a JSON error envelope for refusals the library makes itself, and a request log. The
 * pre-routing hook and the logger share per-thread timing state.
 */
#include "Router.h"

#include <httplib.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>

#include <QFile>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>

namespace http {
namespace {

// Set by the pre-routing hook and read by the logger on the same worker thread. t_timed stays
// false when the pre-routing hook did not run for a request, so the logger prints 0 ms instead of
// a stale time.
thread_local std::chrono::steady_clock::time_point t_started;
thread_local bool t_timed = false;

const char* kJson = "application/json; charset=utf-8";

// Any status without its own case, such as 500 or 405, gets the generic server-problem message.
QString statusMessage(int status) {
  switch (status) {
    case 400: return QStringLiteral("الطلب غير صالح.");
    case 401: return QStringLiteral("سجّل الدخول أولًا.");
    case 403: return QStringLiteral("ليس لديك صلاحية لهذا الإجراء.");
    case 404: return QStringLiteral("المطلوب غير موجود.");
    case 413: return QStringLiteral("حجم الطلب أكبر من المسموح.");
    default: return QStringLiteral("حدثت مشكلة في السيرفر. حاول مرة أخرى.");
  }
}

void writeJson(httplib::Response& res, int status, const QJsonObject& body) {
  res.status = status;
  res.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), kJson);
}

// The shared_ptr keeps the stream open after this function returns, for as long as cpp-httplib
// holds the provider. The size is measured by seeking to the end. Each provider call seeks to the
// requested offset and writes at most 64 KiB, so a 150 KiB file goes out in three or more calls.
void writeFile(httplib::Response& res, const Reply& reply) {
  auto in = std::make_shared<std::ifstream>(QFile::encodeName(reply.filePath).toStdString(), std::ios::binary);
  // A file that cannot be opened answers a 404 JSON body, whatever status the Reply carried.
  if (!*in) {
    writeJson(res, 404, QJsonObject{{QStringLiteral("message"), statusMessage(404)}});
    return;
  }
  in->seekg(0, std::ios::end);
  const auto size = static_cast<size_t>(in->tellg());
  in->seekg(0);
  res.status = reply.status;
  // The stored type is one the server checked; the browser must not guess another.
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Cache-Control", "private, no-store");
  res.set_content_provider(size, reply.fileType.toStdString(),
                           [in](size_t offset, size_t length, httplib::DataSink& sink) {
                             std::array<char, 64 * 1024> buf{};
                             in->seekg(static_cast<std::streamoff>(offset));
                             in->read(buf.data(), static_cast<std::streamsize>(std::min(length, buf.size())));
                             const auto n = in->gcount();
                             if (n <= 0) return false;  // the file shrank under us
                             return sink.write(buf.data(), static_cast<size_t>(n));
                           });
}

// Precedence is a file path first, then a pre-serialised raw body, then the JSON body.
void write(httplib::Response& res, const Reply& reply) {
  if (!reply.filePath.isEmpty()) {
    writeFile(res, reply);
    return;
  }
  res.status = reply.status;
  if (!reply.raw.isEmpty()) {
    res.set_content(reply.raw.toStdString(), kJson);
  } else {
    res.set_content(QJsonDocument(reply.body).toJson(QJsonDocument::Compact).toStdString(), kJson);
  }
}

}  // namespace

Request::Request(const httplib::Request& raw, QHash<QString, QString> params)
    : raw_(raw), params_(std::move(params)) {}

QString Request::method() const { return QString::fromStdString(raw_.method); }
QString Request::path() const { return QString::fromStdString(raw_.path); }
QString Request::remoteAddr() const { return QString::fromStdString(raw_.remote_addr); }

QString Request::header(const char* name) const {
  return QString::fromStdString(raw_.get_header_value(name));
}

// The scheme matches in any case. mid(7) drops the seven characters of "Bearer ", and a missing or
// non-Bearer header gives an empty string.
QString Request::bearerToken() const {
  const QString h = header("Authorization");
  if (!h.startsWith(QLatin1String("Bearer "), Qt::CaseInsensitive)) return {};
  return h.mid(7).trimmed();
}

QString Request::localHostPort() const {
  const QString addr = QString::fromStdString(raw_.local_addr);
  // An IPv6 address contains ':' and is bracketed, so "::1" on port 8000 becomes "[::1]:8000".
  const QString host = addr.contains(QLatin1Char(':')) ? QLatin1Char('[') + addr + QLatin1Char(']') : addr;
  return host + QLatin1Char(':') + QString::number(raw_.local_port);
}

QString Request::query(const char* name) const { return QString::fromStdString(raw_.get_param_value(name)); }

QString Request::field(const QString& name) const {
  // httplib keeps parts in a multimap, and find() returns one part with this name.
  const auto it = raw_.files.find(name.toStdString());
  return it == raw_.files.end() ? QString() : QString::fromStdString(it->second.content);
}

QList<Upload> Request::uploads(const QString& name) const {
  QList<Upload> out;
  const auto [from, to] = raw_.files.equal_range(name.toStdString());
  for (auto it = from; it != to; ++it) {
    const httplib::MultipartFormData& part = it->second;
    out.append({QString::fromStdString(part.filename), QString::fromStdString(part.content_type),
                QByteArray::fromRawData(part.content.data(), static_cast<qsizetype>(part.content.size()))});
  }
  return out;
}

// "12" gives 12, while "0", "-3", "abc" or an empty parameter all answer 404, so a malformed id
// looks the same as a missing row.
qint64 Request::id(const QString& name) const {
  bool ok = false;
  const qint64 v = param(name).toLongLong(&ok);
  if (!ok || v <= 0) throw HttpError(404, statusMessage(404));
  return v;
}

// The parsed object is cached in the mutable json_, so repeated calls parse the body once. A body
// of only whitespace counts as empty.
const QJsonObject& Request::json() const {
  if (json_) return *json_;
  const std::string& body = raw_.body;
  if (body.find_first_not_of(" \t\r\n") == std::string::npos) {
    json_ = QJsonObject();
    return *json_;
  }
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(body), &err);
  // A body such as "[1,2]" parses cleanly but is not an object, so it is refused with 400 as well.
  if (err.error != QJsonParseError::NoError || !doc.isObject()) {
    throw HttpError(400, QStringLiteral("بيانات الطلب ليست JSON صالحًا."));
  }
  json_ = doc.object();
  return *json_;
}

Reply ok(const QJsonValue& data) { return Reply{200, QJsonObject{{QStringLiteral("data"), data}}, {}}; }

Reply file(const QString& path, const QString& contentType) {
  Reply r;
  r.filePath = path;
  r.fileType = contentType;
  return r;
}

Reply okMessage(const QString& message) {
  return Reply{200, QJsonObject{{QStringLiteral("message"), message}}, {}};
}

Reply okData(const QJsonValue& data, const QString& message) {
  return Reply{200, QJsonObject{{QStringLiteral("data"), data}, {QStringLiteral("message"), message}}, {}};
}

Router::Router(httplib::Server& server, QString prefix) : server_(server), prefix_(std::move(prefix)) {
  // cpp-httplib refuses larger bodies with 413, which the error handler below turns into the JSON
  // envelope.
  server_.set_payload_max_length(kMaxBody);
  server_.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    t_started = std::chrono::steady_clock::now();
    t_timed = true;
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Refusals that cpp-httplib makes itself (unknown route, oversized body) still answer JSON.
  server_.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    // A body already written, for example by a route's own reply, is left as it stands; only empty
    // error responses get the generic message.
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    res.set_content(QJsonDocument(QJsonObject{{QStringLiteral("message"), statusMessage(res.status)}})
                        .toJson(QJsonDocument::Compact)
                        .toStdString(),
                    kJson);
    return httplib::Server::HandlerResponse::Handled;
  }));
  // Method, path, status and time only: never bodies, queries or headers, which carry secrets.
  server_.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    double ms = 0;
    if (t_timed) {
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t_started).count();
      t_timed = false;
    }
    std::fprintf(stderr, "%s %s %s %d %.1fms\n",
                 QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8().constData(),
                 req.method.c_str(), req.path.c_str(), res.status, ms);
  });
}

void Router::get(const QString& p, Handler h, Access a) { add("GET", p, std::move(h), a); }
void Router::post(const QString& p, Handler h, Access a) { add("POST", p, std::move(h), a); }
void Router::put(const QString& p, Handler h, Access a) { add("PUT", p, std::move(h), a); }
void Router::patch(const QString& p, Handler h, Access a) { add("PATCH", p, std::move(h), a); }
void Router::del(const QString& p, Handler h, Access a) { add("DELETE", p, std::move(h), a); }

// For example, prefix "/api" plus "/provider/{id}/items" gives "^/api/provider/([^/]+)/items$"
// with names ["id"]. The literal text between parameters is escaped, so characters such as '.'
// match only themselves.
void Router::add(const char* method, const QString& route, Handler h, Access a) {
  const QString pattern = prefix_ + route;
  // "/provider/{id}/items" → ^/provider/([^/]+)/items$
  static const QRegularExpression paramRx(QStringLiteral("\\{([a-zA-Z_]+)\\}"));
  QStringList names;
  QString regex = QStringLiteral("^");
  qsizetype last = 0;
  // Each match appends the escaped literal text since the previous parameter, then a capture group
  // that matches one path segment.
  for (auto it = paramRx.globalMatch(pattern); it.hasNext();) {
    const auto m = it.next();
    regex += QRegularExpression::escape(pattern.mid(last, m.capturedStart() - last));
    regex += QStringLiteral("([^/]+)");
    names << m.captured(1);
    last = m.capturedEnd();
  }
  regex += QRegularExpression::escape(pattern.mid(last)) + QStringLiteral("$");

  // The lambda captures this so that it reads auth_ when a request arrives; the Router must
  // outlive the server's handling of requests.
  auto fn = [this, names, h = std::move(h), a](const httplib::Request& req, httplib::Response& res) {
    QHash<QString, QString> params;
    for (qsizetype i = 0; i < names.size(); ++i) {
      // matches[0] is the whole path, so capture i+1 belongs to the i-th name.
      params.insert(names[i], QString::fromStdString(req.matches[i + 1].str()));
    }
    Request r(req, std::move(params));
    Reply reply;
    try {
      // setAuthenticator must be called before SignedIn routes are served. An HttpError thrown by
      // the authenticator, such as a 401, is caught below just like one from the handler.
      if (a == Access::SignedIn) r.setCaller(auth_(r));
      reply = h(r);
    } catch (const HttpError& e) {
      reply = Reply{e.status(), e.body(), {}};
    } catch (const std::exception& e) {
      std::fprintf(stderr, "error in %s %s: %s\n", req.method.c_str(), req.path.c_str(), e.what());
      reply = Reply{500, QJsonObject{{QStringLiteral("message"), statusMessage(500)}}, {}};
    }
    write(res, reply);
  };

  // A method string other than these five registers nothing.
  const std::string rx = regex.toStdString();
  const std::string m = method;
  if (m == "GET") server_.Get(rx, fn);
  else if (m == "POST") server_.Post(rx, fn);
  else if (m == "PUT") server_.Put(rx, fn);
  else if (m == "PATCH") server_.Patch(rx, fn);
  else if (m == "DELETE") server_.Delete(rx, fn);
}

}  // namespace http
