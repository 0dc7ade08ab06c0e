/*
 * Binds the shared staff session to the pharmacy facility type, with the message for accounts of
 * another kind, and derives the active facility id from that session.
 */
#include "session/PharmacySession.h"

const SessionConfig kPharmacySessionConfig{
    FacilityType::pharmacy,
    QStringLiteral("هذا الحساب غير مسجَّل كصيدلية. إن كنت مريضًا فحمّل تطبيق زيلو للمرضى، وإن كانت لديك عيادة أو "
                   "معمل فاستخدم تطبيقها."),
};

state::NotifierProvider<StaffSessionNotifier> sessionProvider(QStringLiteral("sessionProvider"), [](state::Ref ref) {
  return std::make_shared<StaffSessionNotifier>(ref, kPharmacySessionConfig);
});

state::Provider<qint64> pharmacyIdProvider(QStringLiteral("pharmacyIdProvider"), [](state::Ref ref) -> qint64 {
  const StaffSession& s = ref.watch(sessionProvider);
  return s.active ? s.active->providerId : 0;
});
