#pragma once

#include "session/StaffSession.h"
#include "state/Container.h"

#include <qcoro/qcorotask.h>

#include <QObject>

#include <memory>

class ApiClient;
class AuthRepository;
class PushService;
class TokenStorage;

// The signed-in staff session: restores itself from the stored token, signs in and out,
// keeps the memberships of this program's facility type and chooses the active one.
class StaffSessionNotifier : public QObject, public state::Notifier<StaffSession> {
 public:
  static const QString kConnectionMessage;  // "تعذّر الاتصال بالسيرفر."

  StaffSessionNotifier(state::Ref ref, SessionConfig config);

  // Fails with ApiException; the wrong-account message when the account has no facility here.
  QCoro::Task<> login(QString email, QString password);
  // Never fails: a server that cannot be reached does not keep anyone signed in.
  QCoro::Task<> logout();
  void select(const Membership& m);
  void switchFacility();
  // Reloads the user, keeping the current facility while it is still usable. Fails with ApiException.
  QCoro::Task<> refresh();
  QCoro::Task<> answerInvitation(Membership m, bool accept);

  // Clears the token, then signs out without a message. Also runs on every 401.
  QCoro::Task<> signOutLocally();

 private:
  QCoro::Task<> restore();
  bool open(const AppUser& user, std::optional<qint64> preferred);

  SessionConfig config_;
  std::shared_ptr<ApiClient> api_;
  std::shared_ptr<AuthRepository> auth_;
  std::shared_ptr<TokenStorage> tokens_;
  std::shared_ptr<PushService> push_;
};
