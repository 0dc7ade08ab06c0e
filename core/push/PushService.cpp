/*
 * Keeps the callbacks and a started flag. Only stop does real work: it clears the subscriptions
 * and the token, then unregisters that token.
 */
#include "push/PushService.h"

#include "repositories/DeviceRepository.h"

void PushService::setCallbacks(OnOpen onOpen, OnForeground onForeground) {
  onOpen_ = std::move(onOpen);
  onForeground_ = std::move(onForeground);
}

void PushService::start() { started_ = true; }

QCoro::Task<> PushService::stop() {
  started_ = false;
  for (auto& cancel : subscriptions_) cancel();
  subscriptions_.clear();
  if (tokenRefresh_) tokenRefresh_();
  tokenRefresh_ = nullptr;
  // The token is cleared before awaiting, so a second stop during the await finds no token and
  // sends nothing.
  const std::optional<QString> token = std::exchange(token_, std::nullopt);
  if (!token) co_return;
  try {
    co_await devices_->unregister(*token);
  } catch (...) {
    // Unregistering is a courtesy to the server; signing out goes on regardless.
  }
}
