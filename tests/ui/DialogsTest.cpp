/*
 * GUI tests for the confirm and reason dialogs, each in a fresh DialogHost. A dialog call returns
 * a QCoro task, which start() feeds into a shared optional. The test then clicks, types or closes
 * the dialog and polls with qWaitFor until the optional holds the answer. The checks cover
 * modality, right-to-left layout, button text, the validation of a required reason and the
 * 300-character cap. They also check that both dialogs answer their negative value when their host
 * is destroyed.
 */
#include "dialogs/Dialogs.h"

#include "DialogHost.h"
#include "Snapshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>


namespace {

// Starts a task and keeps its answer for the test to wait on.
template <class T>
std::shared_ptr<std::optional<T>> start(QCoro::Task<T> task) {
  // The shared_ptr lets the result outlive this function and be read by the test; the optional
  // stays empty until the task finishes.
  auto out = std::make_shared<std::optional<T>>();
  // Task and result are taken as parameters rather than captures, so they are copied into the
  // coroutine frame and do not depend on the temporary lambda object.
  [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> o) -> QCoro::Task<> {
    o->emplace(co_await std::move(t));
  }(std::move(task), out);
  return out;
}

using Screen = DialogHost;

void dismiss(QDialog* dialog, const char* how) {
  const QString h = QString::fromLatin1(how);
  // Escape goes to the focused child when there is one, as a real key press would; any other word
  // is taken as the object name of an existing button.
  if (h == u"escape") QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
  else if (h == u"close") dialog->close();
  else dialog->findChild<QPushButton*>(h)->click();
}

}  // namespace

TEST(ConfirmDialog, AnswersByHowItIsClosed) {
  const struct {
    const char* how;
    bool expected;
  } cases[] = {{"confirm", true}, {"cancel", false}, {"escape", false}, {"close", false}};
  for (const auto& c : cases) {
    Screen screen;
    auto answer = start(confirmDialog(&screen.window, QStringLiteral("حذف الصنف"),
                                      QStringLiteral("سيُحذف الصنف من القائمة ولا يمكن التراجع."), QStringLiteral("حذف")));
    QDialog* dialog = screen.dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(screen.find<QPushButton>("cancel")->text(), QStringLiteral("رجوع"));
    EXPECT_EQ(screen.find<QPushButton>("confirm")->text(), QStringLiteral("حذف"));
    // The snapshot is taken only in the confirm case, so one image is saved per run instead of
    // being overwritten four times.
    if (c.expected) snapshot(*dialog, QStringLiteral("confirm-dialog"));

    dismiss(dialog, c.how);
    // Each wait allows 5 seconds, and on failure the message names the way the dialog was closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }, 5000)) << c.how;
    EXPECT_EQ(**answer, c.expected) << c.how;
  }
}

TEST(ConfirmDialog, OnlyADangerousConfirmIsRed) {
  for (const bool danger : {true, false}) {
    Screen screen;
    auto answer = start(confirmDialog(&screen.window, QStringLiteral("تأكيد"), QStringLiteral("متأكد؟"),
                                      QStringLiteral("نعم"), danger));
    auto* confirm = screen.find<QPushButton>("confirm");
    ASSERT_NE(confirm, nullptr);
    // Polishing applies the style first, so the palette already holds the colour the style sheet
    // sets.
    confirm->ensurePolished();
    // The comparison is true only for that exact colour, and it must be true exactly when danger
    // is set.
    EXPECT_EQ(confirm->palette().color(QPalette::ButtonText) == QColor(0xD9, 0x3F, 0x3F), danger);
    // Confirming and waiting lets each loop's dialog finish before the next host is made.
    confirm->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }, 5000));
  }
}

TEST(AskForReason, ARequiredReasonNeedsThreeLettersAndTypingClearsTheError) {
  // Two letters, two letters padded with spaces (so length is counted after trimming), and an
  // empty field are all too short.
  for (const char16_t* tooShort : {u"ab", u"  ab  ", u""}) {
    Screen screen;
    auto answer = start(askForReason(&screen.window, QStringLiteral("رفض الطلب"), QStringLiteral("سبب الرفض"),
                                     QStringLiteral("رفض"), true));
    auto* field = screen.find<QPlainTextEdit>("reason");
    auto* error = screen.find<QLabel>("reasonError");
    ASSERT_TRUE(field && error);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.dialog()));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("سبب الرفض"));
    QTest::keyClicks(field, QString::fromUtf16(tooShort));
    screen.find<QPushButton>("confirm")->click();
    // Processing events lets the error label's change take effect before its visibility is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("اكتب السبب (٣ حروف على الأقل)."));
    EXPECT_TRUE(screen.dialog()->isVisible());
    EXPECT_FALSE(answer->has_value());
    snapshot(*screen.dialog(), QStringLiteral("reason-error"));

    // Typing any character hides the error even if the text is still short; the empty case becomes
    // a single letter.
    QTest::keyClicks(field, QStringLiteral("c"));
    EXPECT_FALSE(error->isVisible());
    dismiss(screen.dialog(), "cancel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }, 5000));
  }
}

TEST(AskForReason, AnswersTheTextAsTyped) {
  const struct {
    bool required;
    const char16_t* typed;
  } cases[] = {{true, u"  abc  "}, {false, u"  abc  "}, {true, u"الكمية غير متوفرة\nحاليًا"}, {false, u""}};
  for (const auto& c : cases) {
    Screen screen;
    auto answer = start(askForReason(&screen.window, QStringLiteral("إلغاء الطلب"), QStringLiteral("السبب"),
                                     QStringLiteral("إلغاء الطلب"), c.required));
    auto* field = screen.find<QPlainTextEdit>("reason");
    ASSERT_NE(field, nullptr);
    // insertPlainText puts the whole string, line break included, into the field in one step.
    field->insertPlainText(QString::fromUtf16(c.typed));
    if (c.required) snapshot(*screen.dialog(), QStringLiteral("reason-dialog"));
    screen.find<QPushButton>("confirm")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }, 5000));
    EXPECT_EQ(**answer, std::optional<QString>(QString::fromUtf16(c.typed)));
  }
}

TEST(AskForReason, BackAndEscapeAnswerNothing) {
  for (const char* how : {"cancel", "escape"}) {
    Screen screen;
    auto answer = start(askForReason(&screen.window, QStringLiteral("رفض الطلب"), QStringLiteral("السبب"),
                                     QStringLiteral("رفض"), true));
    // The reason is long enough, so an empty answer can come only from the way the dialog is
    // closed.
    screen.find<QPlainTextEdit>("reason")->insertPlainText(QStringLiteral("سبب كافٍ"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.dialog()));
    EXPECT_EQ(screen.dialog()->windowModality(), Qt::WindowModal);
    dismiss(screen.dialog(), how);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }, 5000)) << how;
    EXPECT_EQ(**answer, std::nullopt) << how;
  }
}

TEST(AskForReason, KeepsAtMostThreeHundredCharacters) {
  Screen screen;
  auto answer = start(askForReason(&screen.window, QStringLiteral("ملاحظة"), QStringLiteral("اكتب"),
                                   QStringLiteral("حفظ"), false));
  auto* field = screen.find<QPlainTextEdit>("reason");
  // 310 characters are inserted, the field keeps 300, and the counter shows 300 of 300 in
  // Arabic-Indic digits.
  field->insertPlainText(QString(310, QLatin1Char('x')));
  EXPECT_EQ(field->toPlainText().size(), 300);
  EXPECT_EQ(screen.find<QLabel>("reasonCounter")->text(), QStringLiteral("٣٠٠/٣٠٠"));
  screen.find<QPushButton>("confirm")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }, 5000));
  EXPECT_EQ(answer->value()->size(), 300);
}

TEST(Dialogs, AnswerWhenTheirScreenGoesAway) {
  auto screen = std::make_unique<Screen>();
  auto confirmed = start(confirmDialog(&screen->window, QStringLiteral("حذف"), QStringLiteral("متأكد؟"),
                                       QStringLiteral("حذف")));
  auto reason = start(askForReason(&screen->window, QStringLiteral("رفض"), QStringLiteral("السبب"),
                                   QStringLiteral("رفض")));
  // Destroying the host while both dialogs are open must still finish both tasks: false for the
  // confirm dialog and nothing for the reason dialog.
  screen.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return confirmed->has_value() && reason->has_value(); }, 5000));
  EXPECT_FALSE(**confirmed);
  EXPECT_EQ(**reason, std::nullopt);
}
