/*
 * Tests the dialog that scanBarcode opens over a context widget. The start helper launches
 * scanBarcode in a detached coroutine and writes its result into a shared slot. The outer optional
 * of the slot fills once the dialog has answered; the inner one holds the code, or nullopt when
 * nothing was given. Each test finds the dialog and its named widgets through DialogHost, types or
 * clicks, then waits until the slot fills.
 */
#include "scan/ScanBarcode.h"

#include "DialogHost.h"
#include "Snapshot.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

namespace {

using Answer = std::shared_ptr<std::optional<std::optional<QString>>>;

Answer start(QWidget* context) {
  // The slot is shared so it outlives the coroutine frame; the outer optional lets the wait loops
  // tell "still open" from "answered nothing".
  auto out = std::make_shared<std::optional<std::optional<QString>>>();
  // context and out are passed as parameters rather than captured, because a coroutine frame
  // copies its parameters but not the lambda's captures.
  [](QWidget* c, Answer o) -> QCoro::Task<> { o->emplace(co_await scanBarcode(c)); }(context, out);
  return out;
}

// Key by key, as a keyboard-like reader types; QTest::keyClicks takes ASCII only.
void type(QWidget* w, const QString& text) {
  // Key_unknown with explicit text delivers each QChar as typed input, including Arabic-Indic
  // digits.
  for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

using Screen = DialogHost;

}  // namespace

TEST(ScanBarcode, ShowsTheFieldFocusedAtOnce) {
  Screen screen;
  auto answer = start(&screen.window);
  QDialog* dialog = screen.dialog();
  ASSERT_NE(dialog, nullptr);
  // The window has to be exposed before focus and layout are checked.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  auto* field = screen.find<QLineEdit>("code");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("امسح الباركود"));
  EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
  EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
  // The code field stays left-to-right inside the right-to-left dialog.
  EXPECT_EQ(field->layoutDirection(), Qt::LeftToRight);
  EXPECT_EQ(dialog->focusWidget(), field);
  EXPECT_EQ(field->actions().size(), 1);  // the scanner icon
  bool labelled = false;
  for (const QLabel* l : dialog->findChildren<QLabel*>()) labelled |= l->text() == QStringLiteral("امسح بالقارئ أو اكتب الكود");
  EXPECT_TRUE(labelled);
  EXPECT_EQ(screen.find<QPushButton>("cancel")->text(), QStringLiteral("رجوع"));
  EXPECT_EQ(screen.find<QPushButton>("confirm")->text(), QStringLiteral("تم"));
  QTest::keyClicks(field, QStringLiteral("(01)06221234567890(17)250600(10)B12"));
  snapshot(*dialog, QStringLiteral("scan-barcode"));
  // Cancelling lets the coroutine finish before the Screen is destroyed at the end of the test.
  screen.find<QPushButton>("cancel")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }, 5000));
}

TEST(ScanBarcode, EnterOrDoneAnswersTheTrimmedCode) {
  const struct {
    const char16_t* typed;
    const char* how;  // Enter as a reader sends it, keypad Enter, or the "تم" button
    const char16_t* expected;
  } cases[] = {
      {u"6221234567890", "return", u"6221234567890"},
      {u"  (01)06221234567890(10)B12 ", "return", u"(01)06221234567890(10)B12"},
      {u"٦٢٢١٢٣٤٥٦٧٨٩٠", "enter", u"6221234567890"},
      {u"01062212345678901725063010L7", "confirm", u"01062212345678901725063010L7"},
      {u"", "return", nullptr},
      {u"   ", "confirm", nullptr},
  };
  for (const auto& c : cases) {
    // A new Screen and dialog for each case, so no text carries over between cases.
    Screen screen;
    auto answer = start(&screen.window);
    auto* field = screen.find<QLineEdit>("code");
    ASSERT_NE(field, nullptr);
    type(field, QString::fromUtf16(c.typed));
    const QString how = QString::fromLatin1(c.how);
    if (how == u"return") QTest::keyClick(field, Qt::Key_Return);
    else if (how == u"enter") QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
    else screen.find<QPushButton>("confirm")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }, 5000)) << c.how;
    const std::optional<QString> expected =
        c.expected ? std::optional<QString>(QString::fromUtf16(c.expected)) : std::nullopt;
    // **answer unwraps the outer optional, leaving the code or nullopt.
    EXPECT_EQ(**answer, expected) << QString::fromUtf16(c.typed).toStdString();
  }
}

TEST(ScanBarcode, BackEscapeAndClosingAnswerNothing) {
  for (const char* how : {"cancel", "escape", "close", "screen gone"}) {
    // The Screen is held in a unique_ptr so the "screen gone" case can destroy it while the dialog
    // is open.
    auto screen = std::make_unique<Screen>();
    auto answer = start(&screen->window);
    auto* field = screen->find<QLineEdit>("code");
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, QStringLiteral("6221234567890"));
    const QString h = QString::fromLatin1(how);
    if (h == u"cancel") screen->find<QPushButton>("cancel")->click();
    else if (h == u"escape") QTest::keyClick(field, Qt::Key_Escape);
    else if (h == u"close") screen->dialog()->close();
    else screen.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }, 5000)) << how;
    // Every way out answers nullopt, even though a code had been typed.
    EXPECT_EQ(**answer, std::nullopt) << how;
  }
}
