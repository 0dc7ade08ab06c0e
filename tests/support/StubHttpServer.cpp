/*
 * Runs a cpp-httplib server on a loopback port in its own thread. It serves the /reply, /echo and
 * /hang routes, each under GET, POST, PUT, PATCH and DELETE. Impl holds the server and its thread,
 * plus a mutex, condition variable and stopped flag that the hang handler and the destructor
 * share. Construction binds first, then listens on the thread and waits up to about five seconds
 * for it to run. Destruction releases hanging requests before stopping the server and joining the
 * thread.
 */
#include "StubHttpServer.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

// stopped is read and written only under mutex; stopping is the signal that it changed.
struct StubHttpServer::Impl {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::mutex mutex;
  std::condition_variable stopping;
  bool stopped = false;
};

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

StubHttpServer::StubHttpServer() : d_(std::make_unique<Impl>()) {
  Impl* d = d_.get();
  const auto reply = [](const httplib::Request& req, httplib::Response& res) {
    // std::stoi parses the status, so ?status=503 answers 503, and a value that is not a number
    // throws inside the handler.
    res.status = req.has_param("status") ? std::stoi(req.get_param_value("status")) : 200;
    res.set_content(req.get_param_value("body"),
                    req.has_param("type") ? req.get_param_value("type").c_str() : "application/json");
  };
  const auto echo = [](const httplib::Request& req, httplib::Response& res) {
    QJsonObject query;
    // QJsonObject::insert replaces an existing key, so a repeated parameter keeps only the value
    // met last.
    for (const auto& [key, value] : req.params) query.insert(q(key), q(value));
    QJsonObject headers;
    for (const auto& [key, value] : req.headers) {
      // Names are lowercased so tests can look them up whatever casing the client used; for
      // example, Content-Type becomes content-type. Two headers that differ only in case collapse
      // into one.
      std::string lower = key;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
      headers.insert(q(lower), q(value));
    }
    QJsonArray parts;
    // req.files is ordered by field name, which is why parts come out in name order.
    for (const auto& [name, part] : req.files) {
      parts.append(QJsonObject{{QStringLiteral("name"), q(name)},
                               {QStringLiteral("filename"), q(part.filename)},
                               {QStringLiteral("content_type"), q(part.content_type)},
                               {QStringLiteral("content"), q(part.content)}});
    }
    const QJsonObject o{{QStringLiteral("method"), q(req.method)},
                        {QStringLiteral("query"), query},
                        {QStringLiteral("headers"), headers},
                        {QStringLiteral("body"), q(req.body)},
                        {QStringLiteral("parts"), parts}};
    res.set_content(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(), "application/json");
  };
  // Bounded, so a forgotten stub cannot keep a worker forever.
  const auto hang = [d](const httplib::Request&, httplib::Response& res) {
    // Waits until the destructor sets stopped or 60 seconds pass, then answers 504. The predicate
    // also covers a stop that happened before the wait began.
    std::unique_lock lock(d->mutex);
    d->stopping.wait_for(lock, std::chrono::seconds(60), [d] { return d->stopped; });
    res.status = 504;
  };
  for (const auto& [path, handler] : {std::pair<const char*, httplib::Server::Handler>{"/reply", reply},
                                      {"/echo", echo},
                                      {"/hang", hang}}) {
    d->server.Get(path, handler);
    d->server.Post(path, handler);
    d->server.Put(path, handler);
    d->server.Patch(path, handler);
    d->server.Delete(path, handler);
  }
  d->port = d->server.bind_to_any_port("127.0.0.1");
  if (d->port <= 0) throw std::runtime_error("stub server could not bind");
  // The thread captures the raw Impl pointer, which stays valid because the destructor joins the
  // thread before d_ is freed.
  d->thread = std::thread([d] { d->server.listen_after_bind(); });
  // stop() only works once the accept loop runs, so wait for it (bounded).
  for (int i = 0; i < 5000 && !d->server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

StubHttpServer::~StubHttpServer() {
  {
    // The flag is set under the lock before notifying, so a hang handler between its check and its
    // wait cannot miss the wake-up.
    std::lock_guard lock(d_->mutex);
    d_->stopped = true;
  }
  d_->stopping.notify_all();
  // The hanging handlers are released before stop, so they finish promptly instead of sitting out
  // their 60 seconds.
  d_->server.stop();
  if (d_->thread.joinable()) d_->thread.join();
}

int StubHttpServer::port() const { return d_->port; }

QString StubHttpServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(d_->port); }
