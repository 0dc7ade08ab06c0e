#pragma once

#include "models/AppUser.h"

#include <qcoro/qcorotask.h>

#include <memory>

class ApiClient;

// Sign-in, identity, password recovery and invitations. Failures are ApiException.
class AuthRepository {
 public:
  static constexpr const char* kDeviceName = "pharmacy-app";

  explicit AuthRepository(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}

  QCoro::Task<AuthSession> login(QString email, QString password);
  QCoro::Task<> logout();
  QCoro::Task<AppUser> me();
  QCoro::Task<> forgotPassword(QString email);
  QCoro::Task<> resetPassword(QString code, QString email, QString password);
  // "accept" or "decline"; answers the user as the server now sees them.
  QCoro::Task<AppUser> answerInvitation(qint64 memberId, bool accept);

 private:
  std::shared_ptr<ApiClient> api_;
};
