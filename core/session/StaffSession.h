#pragma once

#include "models/AppUser.h"

#include <QList>
#include <QString>

#include <optional>

enum class SessionStatus { loading, signedOut, signedIn };

// Replaced as a whole on every change.
struct StaffSession {
  SessionStatus status = SessionStatus::loading;
  std::optional<AppUser> user;
  QList<Membership> memberships;  // the user's memberships in facilities this program serves
  std::optional<Membership> active;
  std::optional<QString> message;  // for the sign-in screen, when signed out for a reason

  bool needsSelection() const { return status == SessionStatus::signedIn && !active; }
  bool operator==(const StaffSession&) const = default;
};

// What differs between the facility programs.
struct SessionConfig {
  FacilityType facilityType;
  QString wrongAccountMessage;
};
