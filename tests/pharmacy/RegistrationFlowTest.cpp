/*
 * Exercises the pharmacy sign-up and recovery screens end to end. Password reset is tested with a
 * code read from the server's outbox and typed in Arabic-Indic digits. The document picker's limit
 * of five images is tested through a fake platform channel. The registration form is checked for
 * server-side field errors, and registration is followed by sign-in to a pending or completed
 * facility. Screens are either built alone in a window with a NoticeArea beside them or reached
 * inside a running app through the router, and the helpers act only on visible widgets found by
 * object name.
 */
#include "api/ApiClient.h"
#include "api/TokenStorage.h"
#include "app/ZeluPharmacyApp.h"
#include "auth/FacilityRegistrationScreen.h"
#include "auth/ForgotPasswordScreen.h"
#include "Await.h"
#include "FakeSecureStorage.h"
#include "HttpJson.h"
#include "Snapshot.h"
#include "ClientScope.h"
#include "TestServer.h"
#include "locations/LocationPicker.h"
#include "platform/Channels.h"
#include "providers/CoreProviders.h"
#include "router/Router.h"
#include "session/PharmacySession.h"
#include "widgets/FormField.h"
#include "widgets/Notices.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Hands back the files the test prepared, and remembers how many were asked for.
class FakeImagePicker : public zelu::PlatformChannel {
 public:
  // Registers itself on the image picker channel for its lifetime, and the destructor unregisters
  // it so the channel does not outlive this object.
  FakeImagePicker() { platform::registerChannel(QString::fromLatin1(zelu::kImagePickerChannel), this); }
  ~FakeImagePicker() override { platform::unregisterChannel(QString::fromLatin1(zelu::kImagePickerChannel)); }
  // Records the max count requested in each call, then replies with the prepared file list and an
  // empty second argument.
  void call(const QString&, const QVariantMap& args, Reply reply) override {
    asked << args.value(QStringLiteral("max")).toInt();
    reply(files, {});
  }
  QStringList files;
  QList<int> asked;
};

// Replaces each decimal digit with the Arabic-Indic digit of the same value, counted from U+0660,
// so 7 becomes U+0667.
QString toArabicDigits(QString s) {
  for (QChar& c : s)
    if (c.isDigit()) c = QChar(0x0660 + c.digitValue());
  return s;
}

// Writes an 8 by 8 PNG under the given name and returns its path, whether the name has a
// lower-case extension, an upper-case one or none.
QString writePng(const QTemporaryDir& dir, const QString& name) {
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(Qt::darkCyan);
  const QString path = dir.filePath(name);
  img.save(path, "PNG");
  return path;
}


}  // namespace

TEST(Recovery, CodeTypedInArabicDigitsChangesThePassword) {
  FakeSecureStorage storage;
  TestServer server;
  state::Container c(againstServer(server));
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  bool wentBack = false;
  auto* screen = new ForgotPasswordScreen(c.read(authRepositoryProvider), [&] { wentBack = true; }, &window);
  layout->addWidget(screen);
  layout->addWidget(new NoticeArea(&window));
  window.show();

  screen->findChild<QLineEdit*>(QStringLiteral("email"))->setText(QStringLiteral("cashier@example.com"));
  screen->findChild<QPushButton*>(QStringLiteral("send"))->click();
  // The test waits until the screen reports step two, and then expects the email field to be
  // disabled.
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->onStepTwo(); }, 10000));
  EXPECT_FALSE(screen->findChild<QLineEdit*>(QStringLiteral("email"))->isEnabled());
  snapshot(window, QStringLiteral("forgot-step-two"));

  const QString out = server.runCommand({QStringLiteral("outbox")});
  // The code is the first standalone six-digit number in the outbox output, and the size check
  // fails the test if none is found.
  const QString code = QRegularExpression(QStringLiteral("\\b(\\d{6})\\b")).match(out).captured(1);
  ASSERT_EQ(code.size(), 6);
  auto* codeField = screen->findChild<QLineEdit*>(QStringLiteral("code"));
  // A two-digit code and a five-letter password are checked right after the click, so these errors
  // come from the screen's own validation.
  codeField->setText(QStringLiteral("12"));
  screen->findChild<QLineEdit*>(QStringLiteral("newPassword"))->setText(QStringLiteral("short"));
  screen->findChild<QPushButton*>(QStringLiteral("reset"))->click();
  EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("codeError"))->text(), QStringLiteral("الكود 6 أرقام"));
  EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("newPasswordError"))->text(),
            QStringLiteral("كلمة المرور يجب ألا تقل عن 8 أحرف"));

  // The test requires the real code, typed in Arabic-Indic digits, to be accepted.
  codeField->setText(toArabicDigits(code));
  screen->findChild<QLineEdit*>(QStringLiteral("newPassword"))->setText(QStringLiteral("Fresh-Pass-77"));
  screen->findChild<QPushButton*>(QStringLiteral("reset"))->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return wentBack; }, 10000));
  HttpJson probe(server.port());
  // A separate raw HTTP login confirms that the new password works on the server.
  EXPECT_EQ(probe.login(QStringLiteral("cashier@example.com"), QStringLiteral("Fresh-Pass-77")).status, 200);
}

TEST(Registration, PickerOffersOnlyTheRoomLeftAndStopsAtFive) {
  FakeSecureStorage storage;
  FakeImagePicker picker;
  QTemporaryDir dir;
  state::Container c;
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  // No server is involved: the container uses its default providers, and only the picker is faked.
  auto* screen = new FacilityRegistrationScreen(c, FacilityType::pharmacy, nullptr, [] {}, &window);
  auto* notices = new NoticeArea(&window);
  layout->addWidget(screen);
  layout->addWidget(notices);
  window.show();

  picker.files = {writePng(dir, QStringLiteral("a.png")), writePng(dir, QStringLiteral("b")),
                  writePng(dir, QStringLiteral("c.PNG"))};
  await(screen->addDocuments());
  ASSERT_EQ(screen->documents().size(), 3);
  // The file written as b, with no extension, is expected to be listed as b.jpg.
  EXPECT_EQ(screen->documents()[1].fileName, QStringLiteral("b.jpg"));

  picker.files = {writePng(dir, QStringLiteral("d.png")), writePng(dir, QStringLiteral("e.png")),
                  writePng(dir, QStringLiteral("f.png")), writePng(dir, QStringLiteral("g.png"))};
  await(screen->addDocuments());
  // The first call offers 5 slots. With 3 taken, the second offers 2, and of the four files
  // returned only d and e are kept, which brings the total to 5.
  EXPECT_EQ(picker.asked, (QList<int>{5, 2}));
  ASSERT_EQ(screen->documents().size(), 5);
  EXPECT_EQ(screen->documents()[4].fileName, QStringLiteral("e.png"));
  window.resize(560, 900);
  snapshot(window, QStringLiteral("register-documents"));

  // With all 5 slots used, the picker is not called again and a notice reports the limit.
  await(screen->addDocuments());
  EXPECT_EQ(picker.asked.size(), 2);  // not opened again
  EXPECT_EQ(notices->currentText(), QStringLiteral("الحد الأقصى 5 صور."));

  // A removed thumbnail frees its place.
  QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("removeDocument0")), Qt::LeftButton);
  EXPECT_EQ(screen->documents().size(), 4);
  EXPECT_EQ(screen->documents()[0].fileName, QStringLiteral("b.jpg"));

  // A picker that fails says so and keeps what was chosen.
  platform::unregisterChannel(QString::fromLatin1(zelu::kImagePickerChannel));
  await(screen->addDocuments());
  EXPECT_EQ(notices->currentText(), QStringLiteral("تعذّر فتح الصور. تأكد من الأذونات وحاول مجددًا."));
  EXPECT_EQ(screen->documents().size(), 4);
}

namespace {

// Selects the option with this text in the first visible combo box of that name, and findText
// gives -1 if the text is absent. FAIL only returns from this helper, so the calling test carries
// on after it.
void choose(QWidget* root, const char* name, const QString& text) {
  for (auto* box : root->findChildren<QComboBox*>(QString::fromLatin1(name))) {
    if (!box->isVisible()) continue;
    box->setCurrentIndex(box->findText(text));
    return;
  }
  FAIL() << "no drop-down " << name;
}

// Sets the text of the first visible line edit with that name, or records a fatal failure and
// returns if there is none.
void type(QWidget* root, const char* name, const QString& text) {
  for (auto* edit : root->findChildren<QLineEdit*>(QString::fromLatin1(name))) {
    if (!edit->isVisible()) continue;
    edit->setText(text);
    return;
  }
  FAIL() << "no field " << name;
}

// Clicks the first visible push button with that name, or records a fatal failure and returns if
// there is none.
void press(QWidget* root, const char* name) {
  for (auto* b : root->findChildren<QPushButton*>(QString::fromLatin1(name))) {
    if (!b->isVisible()) continue;
    b->click();
    return;
  }
  FAIL() << "no button " << name;
}

// Returns the text of the visible label named after the field with Error appended, or an empty
// string when no such label is visible.
QString errorUnder(QWidget* root, const char* name) {
  for (auto* l : root->findChildren<QLabel*>(QString::fromLatin1(name) + QStringLiteral("Error")))
    if (l->isVisible()) return l->text();
  return {};
}

// Fills every field of the pharmacy registration form, typing the owner phone in Arabic-Indic
// digits and choosing governorate, city and district in that order.
void fillPharmacy(QWidget* root, const QString& email, const QString& phone) {
  type(root, "name_ar", QStringLiteral("صيدلية الأمانة"));
  type(root, "phone", phone);
  choose(root, "governorate", QStringLiteral("القاهرة"));
  choose(root, "city", QStringLiteral("مدينة نصر"));
  choose(root, "district", QStringLiteral("الحي السابع"));
  type(root, "address", QStringLiteral("8 شارع الطيران"));
  type(root, "license_number", QStringLiteral("PH-55120"));
  type(root, "owner_name", QStringLiteral("هشام عادل"));
  type(root, "owner_phone", QStringLiteral("٠١٠٩٨٧٦٥٤٣٢"));
  type(root, "owner_email", email);
  type(root, "password", QStringLiteral("Amana-Pass-1"));
  type(root, "password_confirmation", QStringLiteral("Amana-Pass-1"));
}

}  // namespace

TEST(Registration, ServerFieldErrorsShowUnderTheirFieldsAndNothingTypedIsLost) {
  RunningApp app;
  ZeluPharmacyApp& root = app.root;
  Router& router = app.router();
  ASSERT_EQ(router.path(), QStringLiteral("/login"));
  router.push(QStringLiteral("/register"));
  ASSERT_EQ(router.path(), QStringLiteral("/register"));

  // The phone passes the form's own rule but not the server's; the e-mail already has an account.
  fillPharmacy(&root, QStringLiteral("Owner@Example.com"), QStringLiteral("0222345678123456789"));
  press(&root, "submit");
  // The notice area is looked up anywhere under root, and its showing is taken as the sign that
  // the server has replied.
  auto* notices = root.findChild<NoticeArea*>();
  ASSERT_TRUE(QTest::qWaitFor([&] { return notices->isShowing(); }, 10000));
  const QString emailError = errorUnder(&root, "owner_email");
  EXPECT_FALSE(emailError.isEmpty());
  EXPECT_FALSE(errorUnder(&root, "phone").isEmpty());
  EXPECT_EQ(notices->currentText(), emailError);  // the first field error
  snapshot(root, QStringLiteral("register-refused"));
  // A field the server did not reject still holds what was typed.
  EXPECT_EQ(root.findChild<QLineEdit*>(QStringLiteral("license_number"))->text(), QStringLiteral("PH-55120"));
}

TEST(Registration, NewPharmacyRegistersAndItsOwnerWorksUnderThePendingBanner) {
  RunningApp app;
  ZeluPharmacyApp& root = app.root;
  Router& router = app.router();
  ASSERT_EQ(router.path(), QStringLiteral("/login"));
  router.push(QStringLiteral("/register"));
  fillPharmacy(&root, QStringLiteral("amana@example.com"), QStringLiteral("0224567890"));
  press(&root, "submit");

  // Success is confirmed in a dialog whose message must contain the expected text, and confirming
  // it returns to login.
  QDialog* dialog = app.waitForDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("message"))->text().contains(QStringLiteral("وسيظهر الصيدلية للمرضى")));
  dialog->findChild<QPushButton*>(QStringLiteral("confirm"))->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return router.path() == QStringLiteral("/login"); }, 5000));

  // Signs in as the new owner with the password entered on the form.
  await(root.container().notifier(sessionProvider).login(QStringLiteral("amana@example.com"), QStringLiteral("Amana-Pass-1")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return router.path() == QStringLiteral("/"); }, 5000));
  const StaffSession& s = root.container().read(sessionProvider);
  ASSERT_TRUE(s.active);
  EXPECT_TRUE(s.active->isPending());
  EXPECT_EQ(s.active->providerName, QStringLiteral("صيدلية الأمانة"));
  bool banner = false;
  // The banner may be in several pages, so any visible one counts, and the flag stays true once it
  // has been seen.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (auto* w : root.findChildren<QWidget*>(QStringLiteral("pendingBanner"))) banner = banner || w->isVisible();
    return banner;
  }, 5000));
}

TEST(Registration, IncompletePharmacyIsCompletedAndOpensTheShell) {
  RunningApp app;
  ZeluPharmacyApp& root = app.root;
  Router& router = app.router();
  ASSERT_EQ(router.path(), QStringLiteral("/login"));
  // This account's facility is incomplete, so the redirect sends it to /complete-profile instead
  // of home.
  await(root.container().notifier(sessionProvider).login(QStringLiteral("incomplete@example.com"),
                                                         QString::fromLatin1(TestServer::kPassword)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return router.path() == QStringLiteral("/complete-profile"); }, 5000));
  // The completion form has no owner section, so no owner_email field exists anywhere under root.
  EXPECT_TRUE(root.findChildren<QLineEdit*>(QStringLiteral("owner_email")).isEmpty());  // no owner part here

  type(&root, "name_ar", QStringLiteral("صيدلية الحياة"));
  type(&root, "phone", QStringLiteral("0233334444"));
  choose(&root, "governorate", QStringLiteral("الجيزة"));
  choose(&root, "city", QStringLiteral("6 أكتوبر"));
  choose(&root, "district", QStringLiteral("الحي المتميز"));
  type(&root, "address", QStringLiteral("مول العرب، الدور الأرضي"));
  type(&root, "license_number", QStringLiteral("PH-77001"));
  press(&root, "submit");
  QDialog* dialog = app.waitForDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QPushButton*>(QStringLiteral("confirm"))->click();
  // After confirming, the test expects the router at home and the active facility reported as
  // active.
  ASSERT_TRUE(QTest::qWaitFor([&] { return router.path() == QStringLiteral("/"); }, 10000));
  EXPECT_TRUE(root.container().read(sessionProvider).active->isActive());
}
