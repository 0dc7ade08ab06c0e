/*
 * Drives the whole pharmacy application window against a TestServer by clicking and typing into
 * real widgets. SetUp builds a fresh ZeluPharmacyApp for each test, laid out right to left in the
 * chosen theme, sized and shown. Each test then reads the app's Router from its container and
 * waits on the current path or on visible widgets, because server replies arrive asynchronously.
 * visibleText and visible look children up by object name and skip hidden ones, since a screen
 * that is no longer shown can keep a widget of the same name. signIn fills and submits the login
 * form, and it is used by most tests.
 */
#include "api/ApiClient.h"
#include "api/TokenStorage.h"
#include "app/ZeluPharmacyApp.h"
#include "FakeSecureStorage.h"
#include "Snapshot.h"
#include "ClientScope.h"
#include "TestServer.h"
#include "providers/CoreProviders.h"
#include "router/Router.h"
#include "router/RouterView.h"
#include "session/PharmacySession.h"
#include "shell/ShellScreen.h"
#include "theme/ZeluTheme.h"
#include "widgets/Notices.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Returns the text of the first visible label with this object name. If none is visible it returns
// an empty QString, so a missing error label fails the comparison instead of crashing.
QString visibleText(QWidget& root, const char* objectName) {
  for (auto* l : root.findChildren<QLabel*>(QString::fromLatin1(objectName)))
    if (l->isVisible()) return l->text();
  return {};
}

// Returns nullptr when no widget of type W with this name is visible. Callers first wait until the
// result is non-null and only then dereference it.
template <class W>
W* visible(QWidget& root, const QString& name) {
  for (auto* w : root.findChildren<W*>(name))
    if (w->isVisible()) return w;
  return nullptr;
}

class RootView : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set again before every app is built, so each test's widgets are created right to left.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    ZeluTheme::apply(*qApp, qEnvironmentVariableIsSet("ZELU_DARK"));
    root = std::make_unique<ZeluPharmacyApp>(againstServer(server));
    // 1366 is above the 840-pixel rail threshold checked in ShellRulesTest, so the shell later
    // shows its rail, as the owner test expects.
    root->resize(1366, 820);
    root->show();
  }

  Router& router() { return *root->container().read(routerProvider); }
  // qWaitFor keeps processing events while it polls f. It returns false after 10000 ms, and every
  // ASSERT_TRUE around it turns that timeout into a failure.
  bool waitFor(const std::function<bool()>& f) { return QTest::qWaitFor(f, 10000); }

  // An ASSERT inside this void helper only leaves the helper, so a caller whose login form never
  // appears goes on and fails at its own next wait.
  void signIn(const QString& email, const QString& password = QString::fromLatin1(TestServer::kPassword)) {
    ASSERT_TRUE(waitFor([&] { return visible<QLineEdit>(*root, QStringLiteral("email")) != nullptr; }));
    auto* e = visible<QLineEdit>(*root, QStringLiteral("email"));
    auto* p = visible<QLineEdit>(*root, QStringLiteral("password"));
    // Both fields are cleared first so the typed text is not appended to whatever an earlier
    // attempt left there.
    e->clear();
    p->clear();
    QTest::keyClicks(e, email);
    QTest::keyClicks(p, password);
    // Return in the password field submits the form, the same as the submit button.
    QTest::keyClick(p, Qt::Key_Return);
  }

  // storage and server are declared before root, so they are built before the app and destroyed
  // after it.
  FakeSecureStorage storage;
  TestServer server;
  std::unique_ptr<ZeluPharmacyApp> root;
};

}  // namespace

TEST_F(RootView, SignInRefusesBadInputAndShowsTheServersMessage) {
  ASSERT_TRUE(waitFor([&] { return router().path() == QStringLiteral("/login"); }));
  ASSERT_TRUE(waitFor([&] { return visible<QPushButton>(*root, QStringLiteral("submit")) != nullptr; }));
  // The click comes with both fields still empty. The next two lines check the errors at once,
  // without waiting, so this check runs locally before any request is sent.
  visible<QPushButton>(*root, QStringLiteral("submit"))->click();
  EXPECT_EQ(visibleText(*root, "emailError"), QStringLiteral("اكتب البريد الإلكتروني"));
  EXPECT_EQ(visibleText(*root, "passwordError"), QStringLiteral("اكتب كلمة المرور"));
  signIn(QStringLiteral("owner@example.com"), QStringLiteral("wrong-password"));
  snapshot(*root, QStringLiteral("sign-in"));
  auto* notices = root->findChild<NoticeArea*>();
  // The server's refusal arrives asynchronously, so the test waits for the notice before reading
  // its text.
  ASSERT_TRUE(waitFor([&] { return notices->isShowing(); }));
  EXPECT_EQ(notices->currentText(), QStringLiteral("البريد الإلكتروني أو كلمة المرور غير صحيحة."));
  EXPECT_EQ(router().path(), QStringLiteral("/login"));

  // The ways to recovery and registration, and back.
  visible<QPushButton>(*root, QStringLiteral("forgot"))->click();
  EXPECT_EQ(router().path(), QStringLiteral("/forgot-password"));
  // pop returns to /login so the register button is visible again.
  router().pop();
  visible<QPushButton>(*root, QStringLiteral("register"))->click();
  EXPECT_EQ(router().path(), QStringLiteral("/register"));
}

TEST_F(RootView, OwnerChoosesAPharmacySwitchesFromTheBarAndSignsOutWithConfirmation) {
  signIn(QStringLiteral("owner@example.com"));
  ASSERT_TRUE(waitFor([&] { return router().path() == QStringLiteral("/select"); }));
  const StaffSession s = root->container().read(sessionProvider);
  // The test relies on the membership order: the card for the first membership is clicked, and the
  // second is selected later through the notifier.
  const Membership shifa = s.memberships.at(0);
  const Membership nour = s.memberships.at(1);
  auto* card = root->findChild<QWidget*>(QStringLiteral("facility-%1").arg(shifa.providerId));
  ASSERT_NE(card, nullptr);
  snapshot(*root, QStringLiteral("select"));
  QTest::mouseClick(card, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return router().path() == QStringLiteral("/"); }));
  ShellScreen* shell = root->routerView()->shell();
  ASSERT_NE(shell, nullptr);
  EXPECT_TRUE(shell->railShown());
  snapshot(*root, QStringLiteral("shell"));

  // The settings tab, then another pharmacy from the facility bar: back to the first tab.
  auto* settingsTab = visible<QWidget>(*root, QStringLiteral("tab4"));
  ASSERT_NE(settingsTab, nullptr);
  QTest::mouseClick(settingsTab, Qt::LeftButton);
  EXPECT_EQ(router().path(), QStringLiteral("/settings"));
  snapshot(*root, QStringLiteral("settings"));
  // Switching goes through the session notifier rather than the bar's widgets. Success shows as a
  // different ShellScreen object, which means the shell was rebuilt on its first tab, so tab4 has
  // to be clicked again below.
  root->container().notifier(sessionProvider).select(nour);
  ASSERT_TRUE(waitFor([&] { return root->routerView()->shell() != nullptr && root->routerView()->shell() != shell; }));

  // Sign out asks first; "رجوع" keeps the user in.
  QTest::mouseClick(visible<QWidget>(*root, QStringLiteral("tab4")), Qt::LeftButton);
  auto* logout = visible<QPushButton>(*root, QStringLiteral("logout"));
  ASSERT_NE(logout, nullptr);
  logout->click();
  QDialog* dialog = nullptr;
  ASSERT_TRUE(waitFor([&] { return (dialog = root->findChild<QDialog*>()) != nullptr && dialog->isVisible(); }));
  snapshot(*dialog, QStringLiteral("sign-out-dialog"));
  dialog->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
  // The short wait lets any session change caused by the cancelled dialog run before the status is
  // checked.
  QTest::qWait(50);
  EXPECT_EQ(root->container().read(sessionProvider).status, SessionStatus::signedIn);
  logout->click();
  // All dialogs are scanned for a visible one, because the cancelled dialog may still exist as a
  // hidden child that findChild could return first.
  ASSERT_TRUE(waitFor([&] {
    for (auto* d : root->findChildren<QDialog*>())
      if (d->isVisible()) return (dialog = d) != nullptr;
    return false;
  }));
  dialog->findChild<QPushButton*>(QStringLiteral("confirm"))->click();
  ASSERT_TRUE(waitFor([&] { return router().path() == QStringLiteral("/login"); }));
  EXPECT_FALSE(storage.entries.contains(QString::fromLatin1(kPharmacyTokenKey)));
}

TEST_F(RootView, SignInLandsOnTheRememberedOrder) {
  ASSERT_TRUE(waitFor([&] { return router().path() == QStringLiteral("/login"); }));
  // Going to an order while signed out stays on /login. The target is kept and reached after
  // sign-in.
  router().go(QStringLiteral("/orders/42"));
  EXPECT_EQ(router().path(), QStringLiteral("/login"));
  // The cashier has a single pharmacy and is entered directly, so nothing stops the app from
  // reaching the remembered order.
  signIn(QStringLiteral("cashier@example.com"));
  ASSERT_TRUE(waitFor([&] { return router().path() == QStringLiteral("/orders/42"); }));
  auto* title = visible<QLabel>(*root, QStringLiteral("pageTitle"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), QStringLiteral("طلب رقم 42"));
}

TEST_F(RootView, PendingStaffSeeTheBannerAndBlockedOnesTheReason) {
  signIn(QStringLiteral("owner@example.com"));
  ASSERT_TRUE(waitFor([&] { return router().path() == QStringLiteral("/select"); }));
  const StaffSession s = root->container().read(sessionProvider);
  // Returns a default-constructed Membership when no membership has this name.
  auto byName = [&](const QString& name) {
    for (const Membership& m : s.memberships)
      if (m.providerName == name) return m;
    return Membership{};
  };
  root->container().notifier(sessionProvider).select(byName(QStringLiteral("صيدلية الرحمة")));
  ASSERT_TRUE(waitFor([&] { return router().path() == QStringLiteral("/"); }));
  ASSERT_TRUE(waitFor([&] { return visible<QWidget>(*root, QStringLiteral("pendingBanner")) != nullptr; }));
  snapshot(*root, QStringLiteral("pending"));

  root->container().notifier(sessionProvider).select(byName(QStringLiteral("صيدلية الأمل")));
  ASSERT_TRUE(waitFor([&] { return router().path() == QStringLiteral("/blocked"); }));
  EXPECT_EQ(visibleText(*root, "heading"), QStringLiteral("تم رفض طلب صيدلية الأمل"));
  // The heading is checked at once, but the reason is waited for because it appears later than the
  // heading.
  ASSERT_TRUE(waitFor([&] { return visibleText(*root, "reason").startsWith(QStringLiteral("السبب: ")); }));
  snapshot(*root, QStringLiteral("blocked"));

  root->container().notifier(sessionProvider).select(byName(QStringLiteral("صيدلية السلام")));
  // The path is already /blocked, so only the changed heading shows that the third selection took
  // effect.
  ASSERT_TRUE(waitFor([&] { return visibleText(*root, "heading") == QStringLiteral("تم إيقاف صيدلية السلام"); }));
}
