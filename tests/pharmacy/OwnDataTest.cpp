/*
 * Runs two end-to-end scenarios against a test server. In the first, a signed-in cashier edits
 * their own profile from the settings hub, and the session's user shows the change. In the second,
 * an authenticated image widget loads a registration document for the account that uploaded it but
 * fails for another user. Widgets are found by object name through the visible helper, because
 * several pages can hold children with the same name while only one is on screen. Each step waits
 * with QTest::qWaitFor for navigation or network results before it asserts.
 */
#include "api/ApiClient.h"
#include "api/TokenStorage.h"
#include "app/ZeluPharmacyApp.h"
#include "Await.h"
#include "FakeSecureStorage.h"
#include "HttpJson.h"
#include "ClientScope.h"
#include "TestServer.h"
#include "Forms.h"
#include "providers/CoreProviders.h"
#include "router/Router.h"
#include "session/PharmacySession.h"
#include "widgets/AuthImage.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {


// Returns the first visible descendant of root with this type and object name, or nullptr if none
// is visible, so a hidden page with a same-named child is skipped.
template <class W>
W* visible(QWidget& root, const QString& name) {
  for (auto* w : root.findChildren<W*>(name))
    if (w->isVisible()) return w;
  return nullptr;
}

}  // namespace

TEST(OwnData, EditedFromTheHubAndSeenByTheSession) {
  RunningApp app;
  ZeluPharmacyApp& root = app.root;
  Router& router = app.router();
  // A fresh app starts on the login route before any sign-in.
  ASSERT_EQ(router.path(), QStringLiteral("/login"));
  await(root.container().notifier(sessionProvider).login(QStringLiteral("cashier@example.com"),
                                                         QString::fromLatin1(TestServer::kPassword)));
  // Sign-in goes through the session notifier, not the login form, and the test then waits for the
  // router to leave login for home.
  ASSERT_TRUE(QTest::qWaitFor([&] { return router.path() == QStringLiteral("/"); }, 5000));
  router.go(QStringLiteral("/settings"));
  auto* edit = visible<QToolButton>(root, QStringLiteral("editMyData"));
  ASSERT_NE(edit, nullptr);
  // Opening the edit page is asynchronous, so the name field is waited for before it is read.
  edit->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return visible<QLineEdit>(root, QStringLiteral("name")) != nullptr; }, 5000));
  auto* name = visible<QLineEdit>(root, QStringLiteral("name"));
  EXPECT_EQ(name->text(), QStringLiteral("سارة إبراهيم"));
  name->setText(QStringLiteral("سارة إبراهيم علي"));
  visible<QLineEdit>(root, QStringLiteral("mobile"))->clear();
  visible<QPushButton>(root, QStringLiteral("save"))->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !router.canPop(); }, 10000));  // saved, refreshed, closed

  // The session is read only after the page has closed, so the name checked here comes from
  // session state, not from the form.
  const AppUser& user = *root.container().read(sessionProvider).user;
  EXPECT_EQ(user.name, QStringLiteral("سارة إبراهيم علي"));
  EXPECT_FALSE(user.phone);  // the cleared mobile went as null
}

TEST(Attachments, ImageShownWithTheTokenOfAUserWhoMaySeeIt) {
  FakeSecureStorage storage;
  TestServer server;
  HttpJson http(server.port());
  Form form = validRegistration(QStringLiteral("huda@example.com"));
  form.files = {document(QStringLiteral("licence.png"), imageBytes("PNG"))};
  // The registration is posted as multipart with one PNG document, and status 201 is required
  // before continuing.
  ASSERT_EQ(http.postMultipart(QStringLiteral("/provider-registrations"), form.parts()).status, 201);

  state::Container c(againstServer(server));
  await(c.notifier(sessionProvider).login(QStringLiteral("huda@example.com"), QStringLiteral("  Secret-Pass-9")));
  const qint64 facility = c.read(sessionProvider).active->providerId;
  // The token that the login stored in the fake storage under the pharmacy key is reused by the
  // raw HTTP helper to list the facility's documents.
  http.setToken(storage.entries.value(QString::fromLatin1(kPharmacyTokenKey)));
  const QJsonArray docs = http.get(QStringLiteral("/provider/%1/documents").arg(facility)).body[QStringLiteral("data")].toArray();
  ASSERT_EQ(docs.size(), 1);
  const qint64 id = docs[0][QStringLiteral("id")].toInteger();

  AuthImage image(c, id, 76);
  image.show();
  // The wait ends on either outcome, so a load failure shows up as a failed expectation and not as
  // a timeout.
  ASSERT_TRUE(QTest::qWaitFor([&] { return image.loaded() || image.failed(); }, 10000));
  EXPECT_TRUE(image.loaded());

  // Someone without a right to it sees the broken-image square.
  await(c.notifier(sessionProvider).logout());
  await(c.notifier(sessionProvider).login(QStringLiteral("cashier@example.com"), QString::fromLatin1(TestServer::kPassword)));
  // A new widget for the same document id is built after the switch to the cashier, and it is
  // expected to end in the failed state.
  AuthImage refused(c, id, 76);
  ASSERT_TRUE(QTest::qWaitFor([&] { return refused.loaded() || refused.failed(); }, 10000));
  EXPECT_TRUE(refused.failed());
}
