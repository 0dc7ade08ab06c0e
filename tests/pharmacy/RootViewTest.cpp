#include "api/ApiClient.h"
#include "api/TokenStorage.h"
#include "app/ZeluPharmacyApp.h"
#include "FakeSecureStorage.h"
#include "TestServer.h"
#include "providers/CoreProviders.h"
#include "session/PharmacySession.h"
#include "theme/ZeluTheme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Saves what the user would see when ZELU_SCREENSHOTS names a folder.
void snapshot(QWidget& w, const char* name) {
  const QString dir = qEnvironmentVariable("ZELU_SCREENSHOTS");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  w.grab().save(QDir(dir).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
}

QString visibleText(QWidget& root, const char* objectName) {
  auto* l = root.findChild<QLabel*>(QString::fromLatin1(objectName));
  return l && l->isVisible() ? l->text() : QString();
}

}  // namespace

TEST(RootView, SignsInChoosesAFacilityAndSignsOut) {
  FakeSecureStorage storage;
  TestServer server;
  QApplication::setLayoutDirection(Qt::RightToLeft);
  ZeluTheme::apply(*qApp, qEnvironmentVariableIsSet("ZELU_DARK"));
  const QString url = server.baseUrl() + QStringLiteral("/api");
  ZeluPharmacyApp root({tokenStorageProvider.overrideWith([](state::Ref) {
                          return std::make_shared<TokenStorage>(QString::fromLatin1(kPharmacyTokenKey));
                        }),
                        apiClientProvider.overrideWith([url](state::Ref ref) {
                          return std::make_shared<ApiClient>(ref.watch(tokenStorageProvider), url);
                        })});
  root.resize(1366, 820);
  root.show();

  ASSERT_TRUE(QTest::qWaitFor([&] { return root.findChild<QLineEdit*>(QStringLiteral("email")) != nullptr; }, 10000));
  auto* email = root.findChild<QLineEdit*>(QStringLiteral("email"));
  auto* password = root.findChild<QLineEdit*>(QStringLiteral("password"));
  auto* submit = root.findChild<QPushButton*>(QStringLiteral("submit"));

  // An empty form is refused before any request.
  submit->click();
  EXPECT_EQ(visibleText(root, "message"), QStringLiteral("اكتب البريد الإلكتروني"));

  QTest::keyClicks(email, QStringLiteral("owner@example.com"));
  QTest::keyClicks(password, QStringLiteral("wrong-password"));
  snapshot(root, "sign-in");
  QTest::keyClick(password, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !visibleText(root, "message").contains(QStringLiteral("اكتب")); }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return submit->isEnabled(); }, 10000));
  EXPECT_EQ(visibleText(root, "message"), QStringLiteral("البريد الإلكتروني أو كلمة المرور غير صحيحة."));

  password->clear();
  QTest::keyClicks(password, QString::fromLatin1(TestServer::kPassword));
  submit->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !visibleText(root, "userName").isEmpty(); }, 10000));
  EXPECT_EQ(visibleText(root, "userName"), QStringLiteral("مرحبًا، أحمد منصور"));
  snapshot(root, "choose-pharmacy");

  // The owner has several pharmacies: choose one.
  QPushButton* nour = nullptr;
  for (auto* b : root.findChildren<QPushButton*>())
    if (b->text().startsWith(QStringLiteral("صيدلية النور"))) nour = b;
  ASSERT_NE(nour, nullptr);
  nour->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !visibleText(root, "activeFacility").isEmpty(); }, 5000));
  EXPECT_EQ(visibleText(root, "activeFacility"), QStringLiteral("صيدلية النور — مالك"));
  snapshot(root, "signed-in");

  root.findChild<QPushButton*>(QStringLiteral("signOut"))->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return root.findChild<QLineEdit*>(QStringLiteral("email")) != nullptr; }, 10000));
  EXPECT_FALSE(storage.entries.contains(QString::fromLatin1(kPharmacyTokenKey)));
}
