/*
 * Runs the stock, credit and items-management catalogue loaders inside a state::Container wired to
 * the demo TestServer, while HttpJson queries the same server directly for the expected item
 * names. Two loaders are listened to while the session switches between two pharmacies, and the
 * items loader is queried with search text.
 */
#include "Await.h"
#include "ClientScope.h"
#include "data/DataProviders.h"
#include "FakeSecureStorage.h"
#include "HttpJson.h"
#include "session/PharmacySession.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTest>
#include <QUrl>

namespace {

// Finds a membership by facility name; when there is none it records a failure and returns a
// default Membership, so the test goes on and fails at its checks.
Membership membershipNamed(const StaffSession& s, const QString& name) {
  for (const Membership& m : s.memberships)
    if (m.providerName == name) return m;
  ADD_FAILURE() << "no membership in " << name.toStdString();
  return {};
}

QStringList names(const QList<PharmacyItem>& items) {
  QStringList out;
  for (const PharmacyItem& i : items) out << i.name;
  return out;
}

}  // namespace

// The catalogue loaders of the stock, credit and items screens against the demo server: the
// whole list follows the chosen facility, and the items screen's list follows its search text.
TEST(ItemLoaders, FollowTheChosenFacilityAndTheSearchText) {
  FakeSecureStorage storage;
  TestServer server;
  HttpJson http(server.port());
  // HttpJson logs in on its own so it can fetch the expected lists without going through the
  // container.
  ASSERT_EQ(http.login(QStringLiteral("owner@example.com"), QString::fromLatin1(TestServer::kPassword)).status, 200);
  state::Container c(againstServer(server));
  auto& session = c.notifier(sessionProvider);
  // The container's session logs in with the same account, giving the memberships that the loaders
  // follow.
  await(session.login(QStringLiteral("owner@example.com"), QString::fromLatin1(TestServer::kPassword)));

  const Membership shifa = membershipNamed(c.read(sessionProvider), QStringLiteral("صيدلية الشفاء"));
  const Membership nour = membershipNamed(c.read(sessionProvider), QStringLiteral("صيدلية النور"));
  // Item names as the server lists them for one facility, with optional extra query text appended
  // after per_page=1000.
  auto serverNames = [&](const Membership& m, const QString& query) {
    const JsonReply r = http.get(QStringLiteral("/provider/%1/items?per_page=1000%2").arg(m.providerId).arg(query));
    QStringList out;
    for (const QJsonValue& v : r.body.value(QStringLiteral("data")).toArray()) out << v[QStringLiteral("name")].toString();
    return out;
  };

  // Each loader watched as a screen would, so a facility change re-runs it.
  QStringList seenByStock, seenByCredit;
  // Records names only from settled values, so loading states and errors leave the last seen list
  // in place.
  auto watchNames = [&](const auto& provider, QStringList& seen) {
    return c.listen(provider, [&seen](const AsyncValue<QList<PharmacyItem>>& v) {
      if (v.hasValue() && !v.isLoading()) seen = names(v.value());
    });
  };
  const auto stockWatch = watchNames(stock::_allItemsProvider, seenByStock);
  const auto creditWatch = watchNames(credit::_stockProvider, seenByCredit);

  // Selecting each facility in turn must make both loaders deliver that facility's full list.
  for (const Membership& m : {shifa, nour}) {
    session.select(m);
    const QStringList expected = serverNames(m, QString());
    // Demands more than 50 items so that an empty or short list cannot pass.
    ASSERT_GT(expected.size(), 50);
    // Polls for up to 10 seconds, printing how many names each loader holds if they never match.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seenByStock == expected && seenByCredit == expected; }, 10000))
        << m.providerName.toStdString() << ": " << seenByStock.size() << " / " << seenByCredit.size() << " of "
        << expected.size();
  }

  const QString query = QStringLiteral("بانادول");
  // The items loader is keyed by facility id and search text.
  const QList<PharmacyItem> found = await(c.future(itemsManagement::_itemsProvider({shifa.providerId, query})));
  // The Arabic search text is percent-encoded as UTF-8 for the direct query.
  const QStringList expected = serverNames(shifa, QStringLiteral("&q=") + QString::fromUtf8(QUrl::toPercentEncoding(query)));
  ASSERT_FALSE(expected.isEmpty());
  EXPECT_EQ(names(found), expected);
}
