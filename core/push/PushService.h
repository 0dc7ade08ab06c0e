#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DeviceRepository;

// Push notifications. The desktop has none: start() does nothing, no message arrives and
// neither callback is ever called; stop() still unregisters a device token if one was set.
class PushService {
 public:
  using OnOpen = std::function<void(const QVariantMap& data)>;
  using OnForeground = std::function<void(const QString& title, const QString& body, const QVariantMap& data)>;

  explicit PushService(std::shared_ptr<DeviceRepository> devices) : devices_(std::move(devices)) {}

  void setCallbacks(OnOpen onOpen, OnForeground onForeground);
  void start();
  // Cancels the subscriptions, forgets the token and, when there was one, unregisters it
  // (a failure of that is ignored).
  QCoro::Task<> stop();

  // Platforms with push hand the device token here once registered.
  void setRegisteredToken(std::optional<QString> token) { token_ = std::move(token); }
  const std::optional<QString>& registeredToken() const { return token_; }
  bool started() const { return started_; }

 private:
  std::shared_ptr<DeviceRepository> devices_;
  std::optional<QString> token_;
  std::vector<std::function<void()>> subscriptions_;  // cancel functions
  std::function<void()> tokenRefresh_;
  OnOpen onOpen_;
  OnForeground onForeground_;
  bool started_ = false;
};
