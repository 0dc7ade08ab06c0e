/*
 * Holds the staff session and moves it between loading, signed-out and signed-in states. The
 * constructor hooks the ApiClient's unauthorized callback to signOutLocally and schedules restore,
 * which reads the stored token and asks the server for the user. restore, login, refresh and
 * answerInvitation pass a fetched user to open, which keeps only memberships of the configured
 * facility type and picks the active one. signOutLocally clears the token before it publishes the
 * signed-out state. Each coroutine checks a QPointer after every await, since the notifier may be
 * destroyed while it waits.
 */
#include "session/StaffSessionNotifier.h"

#include "api/ApiClient.h"
#include "api/TokenStorage.h"
#include "providers/CoreProviders.h"
#include "push/PushService.h"
#include "repositories/AuthRepository.h"

#include <QPointer>
#include <QTimer>

const QString StaffSessionNotifier::kConnectionMessage = QStringLiteral("تعذّر الاتصال بالسيرفر.");

namespace {

// Starts from a default StaffSession, so user, memberships and active are empty; only the optional
// message is carried over.
StaffSession signedOut(std::optional<QString> message = std::nullopt) {
  StaffSession s;
  s.status = SessionStatus::signedOut;
  s.message = std::move(message);
  return s;
}

}  // namespace

StaffSessionNotifier::StaffSessionNotifier(state::Ref ref, SessionConfig config)
    : state::Notifier<StaffSession>(StaffSession{}),
      config_(std::move(config)),
      api_(ref.read(apiClientProvider)),
      auth_(ref.read(authRepositoryProvider)),
      tokens_(ref.read(tokenStorageProvider)),
      push_(ref.read(pushServiceProvider)) {
  // The callback can outlive this notifier; the QPointer makes a late call do nothing.
  QPointer<StaffSessionNotifier> self(this);
  api_->onUnauthorized = [self] {
    if (self) self->signOutLocally();
  };
  // Right after the first read, not inside it: listeners are attached by then.
  QTimer::singleShot(0, this, [this] { restore(); });
}

bool StaffSessionNotifier::open(const AppUser& user, std::optional<qint64> preferred) {
  QList<Membership> kept;
  for (const Membership& m : user.memberships)
    if (m.providerType == config_.facilityType) kept.append(m);
  // No membership of this facility type: the state is left as it was and the caller decides how to
  // sign out.
  if (kept.isEmpty()) return false;

  QList<Membership> usable;
  bool anyInvitation = false;
  for (const Membership& m : kept) {
    anyInvitation = anyInvitation || m.invited;
    if (!m.invited && m.memberActive) usable.append(m);
  }
  std::optional<Membership> active;
  // Any pending invitation leaves active empty, so needsSelection() is true even when exactly one
  // membership is usable.
  if (anyInvitation) {
    // The user first sees the selection screen with the invitation.
  } else if (usable.size() == 1) {
    active = usable.first();
  } else if (preferred) {
    for (const Membership& m : usable) {
      if (m.providerId == *preferred) {
        active = m;
        break;
      }
    }
  }
  StaffSession s;
  s.status = SessionStatus::signedIn;
  s.user = user;
  // Invited and inactive memberships stay in the list for the selection screen; only the active
  // choice is limited to usable ones.
  s.memberships = kept;
  s.active = active;
  setState(std::move(s));
  return true;
}

QCoro::Task<> StaffSessionNotifier::restore() {
  QPointer<StaffSessionNotifier> self(this);
  std::optional<QString> token;
  try {
    token = co_await tokens_->read();
  } catch (...) {
    // The system's secure storage is locked or missing: nobody can be signed in.
    if (self) setState(signedOut());
    co_return;
  }
  if (!self) co_return;
  if (!token) {
    setState(signedOut());
    co_return;
  }
  AppUser user;
  bool rejected = false;  // the token is no longer valid
  try {
    user = co_await auth_->me();
  } catch (const ApiException& e) {
    if (!self) co_return;
    const auto status = e.statusCode();
    // Only 401 or 403 count as a rejected token; a reply with no status code is handled as a
    // connection failure.
    rejected = status && (*status == 401 || *status == 403);
    // Otherwise the token stays, so the next start tries again.
    if (!rejected) {
      setState(signedOut(kConnectionMessage));
      co_return;
    }
  } catch (...) {
    // A reply the program cannot read: never leave the user on the splash screen.
    if (self) setState(signedOut(kConnectionMessage));
    co_return;
  }
  if (rejected) {
    // The sign-out runs outside the catch block because co_await is not allowed inside a handler.
    co_await signOutLocally();
    co_return;
  }
  if (!self) co_return;
  if (!open(user, std::nullopt)) {
    co_await signOutLocally();
    // signOutLocally publishes a state without a message; this second setState adds the
    // wrong-account message.
    if (self) setState(signedOut(config_.wrongAccountMessage));
  }
}

QCoro::Task<> StaffSessionNotifier::login(QString email, QString password) {
  QPointer<StaffSessionNotifier> self(this);
  const AuthSession session = co_await auth_->login(email.trimmed(), password);
  if (!self) co_return;
  // The token is stored before open checks the memberships, so an account with no facility here
  // must be logged out on the server and cleared locally below.
  co_await tokens_->write(session.token);
  if (!self) co_return;
  if (!open(session.user, std::nullopt)) {
    try {
      co_await auth_->logout();
    } catch (...) {
    }
    if (!self) co_return;
    co_await signOutLocally();
    // Thrown only after the local sign-out, so the caller gets the error with the state already
    // signed out.
    throw ApiException(config_.wrongAccountMessage);
  }
}

QCoro::Task<> StaffSessionNotifier::logout() {
  QPointer<StaffSessionNotifier> self(this);
  // Push is stopped before the server logout; a failed server logout is swallowed so the local
  // sign-out still runs.
  co_await push_->stop();
  if (!self) co_return;
  try {
    co_await auth_->logout();
  } catch (...) {
  }
  if (!self) co_return;
  co_await signOutLocally();
}

QCoro::Task<> StaffSessionNotifier::signOutLocally() {
  QPointer<StaffSessionNotifier> self(this);
  try {
    co_await tokens_->clear();
  } catch (...) {
    // A stored token that could not be deleted is refused by the server at the next start;
    // the user is signed out here in any case.
  }
  if (self) setState(signedOut());
}

void StaffSessionNotifier::select(const Membership& m) {
  // Copies the current state, so user and memberships stay; the membership passed in is not
  // checked against them.
  StaffSession s = state();
  s.status = SessionStatus::signedIn;
  s.active = m;
  s.message.reset();
  setState(std::move(s));
}

void StaffSessionNotifier::switchFacility() {
  StaffSession s = state();
  s.status = SessionStatus::signedIn;
  s.active.reset();
  s.message.reset();
  setState(std::move(s));
}

QCoro::Task<> StaffSessionNotifier::refresh() {
  QPointer<StaffSessionNotifier> self(this);
  const std::optional<qint64> preferred =
      state().active ? std::optional<qint64>(state().active->providerId) : std::nullopt;
  const AppUser user = co_await auth_->me();
  if (!self) co_return;
  // The result of open is ignored: a user with no membership of this type leaves the previous
  // state in place.
  open(user, preferred);
}

QCoro::Task<> StaffSessionNotifier::answerInvitation(Membership m, bool accept) {
  QPointer<StaffSessionNotifier> self(this);
  // A membership without a member id throws here, before any request is sent.
  if (!m.memberId) throw ApiException(ApiException::kGeneric);
  const AppUser user = co_await auth_->answerInvitation(*m.memberId, accept);
  if (!self) co_return;
  if (!open(user, std::nullopt)) co_await signOutLocally();
}
