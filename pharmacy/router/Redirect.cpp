/*
 * Decides, for a session and a requested location, where the user must go instead, or nothing when
 * they may stay.
 */
#include "router/Redirect.h"

namespace routes {

QString pathOf(const QString& location) {
  // Drops the query: "/pos?x=1" gives "/pos".
  const qsizetype q = location.indexOf(QLatin1Char('?'));
  return q < 0 ? location : location.left(q);
}

bool isOpen(const QString& path) { return path == kLogin || path == kRegister || path == kForgotPassword; }

bool isGate(const QString& path) {
  return path == kSplash || path == kSelect || path == kBlocked || path == kCompleteProfile;
}

std::optional<QString> redirect(const StaffSession& session, const QString& location,
                                std::optional<QString>& remembered, bool remember) {
  const QString path = pathOf(location);
  // Only the first qualifying request is kept; home, open and gate screens are never kept.
  if (remember && !remembered && path != kHome && !isOpen(path) && !isGate(path)) remembered = location;

  // While loading, every location goes to the splash; signed out, only open screens are allowed.
  // Signed in falls through to the checks below.
  switch (session.status) {
    case SessionStatus::loading:
      return path == kSplash ? std::nullopt : std::optional<QString>(kSplash);
    case SessionStatus::signedOut:
      return isOpen(path) ? std::nullopt : std::optional<QString>(kLogin);
    case SessionStatus::signedIn:
      break;
  }
  // The checks run in order: selection, then an incomplete profile, then blocked. Each sends the
  // user to its own gate unless they are already there.
  if (session.needsSelection()) return path == kSelect ? std::nullopt : std::optional<QString>(kSelect);
  if (session.active->isIncomplete())
    return path == kCompleteProfile ? std::nullopt : std::optional<QString>(kCompleteProfile);
  if (session.active->isBlocked()) return path == kBlocked ? std::nullopt : std::optional<QString>(kBlocked);
  // A signed-in user on an open or gate screen goes to the remembered location, or home, and the
  // memory is emptied. For example, asking for /orders while signed out keeps /orders and goes to
  // /login; after sign-in, /login redirects to /orders.
  if (isOpen(path) || isGate(path)) {
    const QString target = remembered.value_or(kHome);
    remembered.reset();
    return target;
  }
  return std::nullopt;
}

}  // namespace routes
