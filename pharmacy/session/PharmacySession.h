#pragma once

#include "session/StaffSessionNotifier.h"
#include "state/Container.h"

// The session of the pharmacy program and the facility every repository works for.
extern const SessionConfig kPharmacySessionConfig;
extern state::NotifierProvider<StaffSessionNotifier> sessionProvider;
// The active membership's facility id, 0 when there is none; changes only when that id does.
extern state::Provider<qint64> pharmacyIdProvider;

// The secure-storage key under which this program keeps its token.
inline constexpr const char* kPharmacyTokenKey = "zelu.token.pharmacy";
