#pragma once

#include "session/StaffSession.h"

#include <QString>

#include <optional>

// Where the user may be, given the session: the one rule every navigation and every session
// change goes through. Pure, so it is tested as a table.
namespace routes {

inline const QString kSplash = QStringLiteral("/splash");
inline const QString kLogin = QStringLiteral("/login");
inline const QString kRegister = QStringLiteral("/register");
inline const QString kCompleteProfile = QStringLiteral("/complete-profile");
inline const QString kForgotPassword = QStringLiteral("/forgot-password");
inline const QString kSelect = QStringLiteral("/select");
inline const QString kBlocked = QStringLiteral("/blocked");
inline const QString kHome = QStringLiteral("/");

QString pathOf(const QString& location);
bool isOpen(const QString& path);  // reachable while signed out
bool isGate(const QString& path);  // the screens that stand between the user and the shell

// The first qualifying location asked for since it was last used. `remembered` lives for the
// process; redirect fills and empties it.
// `remember` is false when the router checks a location that the rule itself sent it to: only
// what the user asked for is remembered.
std::optional<QString> redirect(const StaffSession& session, const QString& location,
                                std::optional<QString>& remembered, bool remember = true);

}  // namespace routes
