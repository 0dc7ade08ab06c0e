/*
 * Turns each auth action into one request on the shared API client and parses the reply where
 * there is one. The login and identity answers become an AuthSession or an AppUser; the other
 * calls ignore the reply body.
 */
#include "repositories/AuthRepository.h"

#include "api/ApiClient.h"

// Bodies are built before co_await: GCC 12 miscompiles braced lists inside co_await.

QCoro::Task<AuthSession> AuthRepository::login(QString email, QString password) {
  QJsonObject body;
  body.insert(QStringLiteral("email"), email);
  body.insert(QStringLiteral("password"), password);
  // Every login sends the same fixed device name.
  body.insert(QStringLiteral("device_name"), QString::fromLatin1(kDeviceName));
  const QJsonObject reply = co_await api_->post(QStringLiteral("/auth/login"), body);
  co_return AuthSession::fromJson(reply);
}

QCoro::Task<> AuthRepository::logout() { co_await api_->post(QStringLiteral("/auth/logout")); }

QCoro::Task<AppUser> AuthRepository::me() {
  const QJsonObject reply = co_await api_->get(QStringLiteral("/me"));
  // The user object sits under the reply's "data" key. A missing key passes an empty object to
  // AppUser::fromJson.
  co_return AppUser::fromJson(reply.value(QStringLiteral("data")).toObject());
}

QCoro::Task<> AuthRepository::forgotPassword(QString email) {
  QJsonObject body;
  body.insert(QStringLiteral("email"), email);
  co_await api_->post(QStringLiteral("/auth/password/forgot"), body);
}

QCoro::Task<> AuthRepository::resetPassword(QString code, QString email, QString password) {
  QJsonObject body;
  body.insert(QStringLiteral("email"), email);
  body.insert(QStringLiteral("code"), code);
  body.insert(QStringLiteral("password"), password);
  // The confirmation field is filled with the same password, so callers never supply it
  // separately.
  body.insert(QStringLiteral("password_confirmation"), password);
  co_await api_->post(QStringLiteral("/auth/password/reset"), body);
}

QCoro::Task<AppUser> AuthRepository::answerInvitation(qint64 memberId, bool accept) {
  // Example: member 42 accepting posts to /me/invitations/42/accept.
  const QString path = QStringLiteral("/me/invitations/%1/%2")
                           .arg(memberId)
                           .arg(accept ? QStringLiteral("accept") : QStringLiteral("decline"));
  const QJsonObject reply = co_await api_->post(path);
  co_return AppUser::fromJson(reply.value(QStringLiteral("data")).toObject());
}
