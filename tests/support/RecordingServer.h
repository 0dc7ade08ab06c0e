#pragma once

// A loopback HTTP server that records every request and answers what the test decides, for
// endpoints the real server does not have yet and for failures it never gives. Header only.

#include <httplib.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct RecordedRequest {
  QString method;
  QString path;
  std::map<QString, QString> query;
  QJsonObject body;
};

class RecordingServer {
 public:
  struct Reply {
    int status = 200;
    QJsonObject body;
  };
  // Called on a server thread; `index` counts requests from 0.
  using Handler = std::function<Reply(const RecordedRequest&, int index)>;

  explicit RecordingServer(Handler handler = {}) : handler_(std::move(handler)) {
    const auto handle = [this](const httplib::Request& req, httplib::Response& res) {
      RecordedRequest r;
      r.method = QString::fromStdString(req.method);
      r.path = QString::fromStdString(req.path);
      for (const auto& [k, v] : req.params) r.query[QString::fromStdString(k)] = QString::fromStdString(v);
      r.body = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
      int index = 0;
      {
        std::lock_guard lock(mutex_);
        index = static_cast<int>(requests_.size());
        requests_.push_back(r);
      }
      // Outside the lock, so a handler may hold its request back while the test looks on.
      const Reply reply = handler_ ? handler_(r, index) : Reply();
      res.status = reply.status;
      res.set_content(QJsonDocument(reply.body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    };
    server_.Get(".*", handle);
    server_.Post(".*", handle);
    server_.Patch(".*", handle);
    server_.Delete(".*", handle);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("recording server could not bind");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 5000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~RecordingServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  RecordingServer(const RecordingServer&) = delete;
  RecordingServer& operator=(const RecordingServer&) = delete;

  int port() const { return port_; }
  QString apiUrl() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(port_); }
  std::vector<RecordedRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  Handler handler_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
};
