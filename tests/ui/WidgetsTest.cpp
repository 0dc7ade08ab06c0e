/*
 * Tests the shared widgets: notices, BusyButton, CountdownText, AsyncView, and the logo, title and
 * empty-state blocks. MainWindow copies the root layout so that showInfo and showError called on
 * its body reach its NoticeArea. Fetches lets a test answer or fail each load by hand.
 * numberLoader reaches it through g_fetches, so each AsyncView test points g_fetches at its own
 * Fetches before building the view.
 */
#include "api/ApiException.h"
#include "state/Container.h"
#include "theme/ZeluTheme.h"
#include "widgets/AsyncView.h"
#include "widgets/BusyButton.h"
#include "widgets/CountdownText.h"
#include "widgets/EmptyState.h"
#include "widgets/ErrorRetry.h"
#include "widgets/Notices.h"
#include "widgets/ProgressRing.h"
#include "widgets/SectionTitle.h"
#include "widgets/ZeluLogo.h"

#include "Await.h"

#include "Snapshot.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <deque>
#include <memory>
#include <stdexcept>


namespace {

// A main window as the application root lays it out: the screen, then the notice area.
struct MainWindow {
  MainWindow() {
    root.setObjectName(QStringLiteral("page"));
    // WA_StyledBackground makes a plain QWidget paint a stylesheet background, so snapshots show
    // the page colour.
    root.setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(&root);
    layout->setContentsMargins(0, 0, 0, 0);
    body = new QWidget(&root);
    column = new QVBoxLayout(body);
    layout->addWidget(body, 1);
    area = new NoticeArea(&root);
    layout->addWidget(area);
    root.resize(720, 420);
    root.show();
  }
  int visibleNotices() const {
    // Counts visible notice frames; a count of 1 shows that a new notice replaces the old one
    // instead of stacking.
    int n = 0;
    for (auto* f : root.findChildren<QFrame*>(QStringLiteral("notice"))) n += f->isVisible();
    return n;
  }
  QWidget root;
  QWidget* body = nullptr;
  QVBoxLayout* column = nullptr;
  NoticeArea* area = nullptr;
};

// Fetches that a test answers or fails by hand.
class Fetches : public QObject {
  Q_OBJECT
 public:
  struct Call {
    // A call is pending until either value or failure is set.
    std::optional<int> value;
    QString failure;
  };
  QCoro::Task<int> fetch() {
    auto call = std::make_shared<Call>();
    calls.push_back(call);
    while (!call->value && call->failure.isEmpty()) co_await qCoro(this, &Fetches::settled);
    // A failure surfaces as an ApiException with status 500, carrying the test's message.
    if (!call->failure.isEmpty()) throw ApiException(call->failure, 500);
    co_return *call->value;
  }
  void answer(size_t i, int v) {
    // at() throws for an index that has not been fetched yet.
    calls.at(i)->value = v;
    Q_EMIT settled();
  }
  void fail(size_t i, const QString& message) {
    calls.at(i)->failure = message;
    Q_EMIT settled();
  }
  std::deque<std::shared_ptr<Call>> calls;
 Q_SIGNALS:
  void settled();
};

// A global, because the loader lambda only receives a state::Ref.
Fetches* g_fetches = nullptr;
state::LoaderProvider<int> numberLoader(QStringLiteral("number"), [](state::Ref) { return g_fetches->fetch(); });

// The label is named "value" so shownValue can find it.
QWidget* numberView(const int& v) {
  auto* label = new QLabel(QString::number(v));
  label->setObjectName(QStringLiteral("value"));
  return label;
}

QString shownValue(QWidget& view) {
  auto* label = view.findChild<QLabel*>(QStringLiteral("value"));
  // Empty when the data view is missing or hidden, for example while loading or after a failure.
  return label && label->isVisible() ? label->text() : QString();
}

bool visible(QWidget& parent, const char* name) {
  auto* w = parent.findChild<QWidget*>(QString::fromLatin1(name));
  return w && w->isVisible();
}

// A test emits opened() to release a coroutine that is waiting on it.
class Gate : public QObject {
  Q_OBJECT
 Q_SIGNALS:
  void opened();
};

}  // namespace

TEST(Notices, ANewNoticeReplacesTheOne) {
  MainWindow w;
  EXPECT_FALSE(w.area->isShowing());
  EXPECT_FALSE(w.area->isVisible());  // takes no room while empty

  bool undone = false;
  // The undo callback only runs on a click on the action, which this test never makes.
  showInfo(w.body, QStringLiteral("حُذف الصنف"), QStringLiteral("تراجع"), [&] { undone = true; });
  EXPECT_TRUE(w.area->isShowing());
  EXPECT_EQ(w.area->currentText(), QStringLiteral("حُذف الصنف"));
  snapshot(w.root, QStringLiteral("notice-info"));

  // The error replaces the info notice; only one frame stays visible.
  showError(w.body, ApiException(QStringLiteral("الكمية المطلوبة غير متاحة في المخزون.")));
  EXPECT_EQ(w.area->currentText(), QStringLiteral("الكمية المطلوبة غير متاحة في المخزون."));
  EXPECT_EQ(w.visibleNotices(), 1);
  snapshot(w.root, QStringLiteral("notice-error"));

  const QString generic = QStringLiteral("حدثت مشكلة. حاول مرة أخرى.");
  // Worked cases: any error that is not an ApiException, even a thrown int, shows the generic
  // text; an ApiException shows its own message whatever its status.
  const struct {
    std::exception_ptr error;
    QString expected;
  } failures[] = {
      {std::make_exception_ptr(std::runtime_error("disk")), generic},
      {std::make_exception_ptr(ApiException(QStringLiteral("انتهت الجلسة."), 401)), QStringLiteral("انتهت الجلسة.")},
      {std::make_exception_ptr(42), generic},
  };
  for (const auto& f : failures) {
    showError(w.body, f.error);
    EXPECT_EQ(w.area->currentText(), f.expected);
    EXPECT_EQ(w.visibleNotices(), 1);
  }
  // The overload taking an exception object behaves the same: a logic_error gets the generic text.
  showError(w.body, std::logic_error("bug"));
  EXPECT_EQ(w.area->currentText(), generic);
  EXPECT_FALSE(undone);
}

TEST(Notices, ActionRunsOnceAndNoticesGoAwayByThemselves) {
  MainWindow w;
  int undone = 0;
  showInfo(w.body, QStringLiteral("حُذف الصنف"), QStringLiteral("تراجع"), [&] { ++undone; });
  auto* action = w.root.findChild<QPushButton*>(QStringLiteral("noticeAction"));
  ASSERT_NE(action, nullptr);
  action->click();
  // A click runs the action once and dismisses the notice at once.
  EXPECT_EQ(undone, 1);
  EXPECT_FALSE(w.area->isShowing());

  showInfo(w.body, QStringLiteral("تم الحفظ"));
  ASSERT_TRUE(w.area->isShowing());
  // A notice without an action hides by itself after NoticeArea::kShownMs; 3000 ms of slack allows
  // for slow timers.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w.area->isShowing(); }, NoticeArea::kShownMs + 3000));
  // An empty area is hidden again, so it takes no space.
  EXPECT_FALSE(w.area->isVisible());
}

TEST(Notices, ADialogUsesItsMainWindowsArea) {
  MainWindow w;
  QDialog dialog(&w.root);
  auto* inside = new QLabel(&dialog);
  // A widget inside a dialog finds the notice area of the dialog's parent window.
  showInfo(inside, QStringLiteral("تم الإرسال"));
  EXPECT_EQ(w.area->currentText(), QStringLiteral("تم الإرسال"));

  QWidget lonely;  // no notice area anywhere above it
  showInfo(&lonely, QStringLiteral("لا مكان"));
  // With no area above the widget, the notice is dropped and the main window keeps its previous
  // text.
  EXPECT_EQ(w.area->currentText(), QStringLiteral("تم الإرسال"));
}

TEST(BusyButton, RunsOncePerPressAndShowsARingMeanwhile) {
  MainWindow w;
  Gate gate;
  int runs = 0;
  // The action counts its runs and then waits on the gate, so the button stays busy until the test
  // opens it.
  auto* button = new BusyButton(QStringLiteral("حفظ"), [&]() -> QCoro::Task<> {
    ++runs;
    co_await qCoro(&gate, &Gate::opened);
  }, w.body);
  w.column->addWidget(button, 0, Qt::AlignHCenter);
  auto* ring = button->findChild<ProgressRing*>();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.root));
  EXPECT_FALSE(ring->isVisible());

  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(runs, 1);
  // While busy, the button is disabled and shows its ring.
  EXPECT_TRUE(button->isBusy());
  EXPECT_FALSE(button->isEnabled());
  EXPECT_TRUE(ring->isVisible());
  snapshot(*button, QStringLiteral("busy-button"));

  QTest::mouseClick(button, Qt::LeftButton);
  Q_EMIT button->clicked();  // even a press that reaches it while disabled
  // Further presses, even a clicked() emitted directly, start no second run.
  EXPECT_EQ(runs, 1);

  Q_EMIT gate.opened();
  ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, 5000));
  EXPECT_FALSE(button->isBusy());
  EXPECT_FALSE(ring->isVisible());
  EXPECT_EQ(button->text(), QStringLiteral("حفظ"));
  // A run that succeeds shows no notice.
  EXPECT_FALSE(w.area->isShowing());
  EXPECT_EQ(runs, 1);
}

TEST(BusyButton, AFailedClickIsShownAndRunRethrows) {
  MainWindow w;
  auto* button = new BusyButton(QStringLiteral("حفظ"), []() -> QCoro::Task<> {
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    throw ApiException(QStringLiteral("تعذّر حفظ الصنف."), 422);
  }, w.body, QColor(0xD9, 0x3F, 0x3F));
  w.column->addWidget(button, 0, Qt::AlignHCenter);

  // The failure is caught on click: its message becomes a notice and the button is enabled again.
  button->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.area->isShowing(); }, 5000));
  EXPECT_EQ(w.area->currentText(), QStringLiteral("تعذّر حفظ الصنف."));
  EXPECT_TRUE(button->isEnabled());

  // Called directly, run() rethrows the failure to the caller while still restoring the button.
  EXPECT_THROW(await(button->run()), ApiException);
  EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(button->text(), QStringLiteral("حفظ"));
}

TEST(BusyButton, TheActionOutlivesItsButton) {
  MainWindow w;
  Gate gate;
  bool finished = false;
  // The captured text is copied into the lambda, so it stays readable after the button is deleted.
  auto* button = new BusyButton(QStringLiteral("إرسال"), [&gate, &finished, text = QStringLiteral("تم")]() -> QCoro::Task<> {
    co_await qCoro(&gate, &Gate::opened);
    finished = text == u"تم";  // reads a capture after the button is gone
    throw ApiException(QStringLiteral("رُفض الطلب."), 409);
  }, w.body);
  button->click();
  // The button is deleted while its action is still waiting on the gate.
  delete button;
  Q_EMIT gate.opened();
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 5000));
  // The screen is gone but its window is not: the failure still reaches the user.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.area->isShowing(); }, 5000));
  EXPECT_EQ(w.area->currentText(), QStringLiteral("رُفض الطلب."));
}

TEST(CountdownText, Format) {
  const struct {
    qint64 seconds;
    const char16_t* expected;
  } cases[] = {{3725, u"١:٠٢:٠٥"}, {65, u"٠١:٠٥"}, {0, u"٠٠:٠٠"}, {59, u"٠٠:٥٩"},
               {3599, u"٥٩:٥٩"},  {3600, u"١:٠٠:٠٠"}, {36000 + 61, u"١٠:٠١:٠١"}};
  for (const auto& c : cases) EXPECT_EQ(CountdownText::format(c.seconds), QString::fromUtf16(c.expected)) << c.seconds;
}

TEST(CountdownText, CountsDownToTheExpiredText) {
  const QString prefix = QStringLiteral("ينتهي العرض خلال");
  const QString expired = QStringLiteral("انتهت مهلة العرض");
  const QDateTime now = QDateTime::currentDateTime();
  CountdownText later(now.addSecs(90), prefix, expired);
  // 90 seconds left shows the prefix and minutes "01"; the seconds are not checked because time
  // passes during the test.
  EXPECT_TRUE(later.text().startsWith(prefix + QStringLiteral(" ٠١:"))) << later.text().toStdString();
  CountdownText past(now.addSecs(-1), prefix, expired);
  // A deadline already passed shows the expired text straight away.
  EXPECT_EQ(past.text(), expired);
  CountdownText soon(now.addMSecs(1200), prefix, expired);
  EXPECT_TRUE(soon.text().startsWith(prefix));
  // 1.2 seconds out, the timer switches to the expired text within the wait.
  EXPECT_TRUE(QTest::qWaitFor([&] { return soon.text() == expired; }, 5000));
}

TEST(AsyncView, ShowsLoadingThenDataAndKeepsItWhileRefetching) {
  Fetches fetches;
  g_fetches = &fetches;
  state::Container container;
  AsyncView<int> view(container, numberLoader, numberView);
  view.show();
  // Before any answer the view is in Loading mode and exactly one fetch has started.
  EXPECT_EQ(view.mode(), AsyncViewBase::Mode::Loading);
  EXPECT_TRUE(visible(view, "loading"));
  ASSERT_EQ(fetches.calls.size(), 1u);

  fetches.answer(0, 7);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownValue(view) == u"7"; }, 5000));
  EXPECT_FALSE(visible(view, "loading"));

  // invalidate starts a second fetch at once, while the old value stays on screen with no loading
  // indicator.
  container.invalidate(numberLoader);
  ASSERT_EQ(fetches.calls.size(), 2u);
  QCoreApplication::processEvents();
  EXPECT_EQ(shownValue(view), QStringLiteral("7"));
  EXPECT_FALSE(visible(view, "loading"));

  fetches.answer(1, 8);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownValue(view) == u"8"; }, 5000));
}

TEST(AsyncView, RetryAfterAFailureFetchesAgain) {
  Fetches fetches;
  g_fetches = &fetches;
  state::Container container;
  AsyncView<int> view(container, numberLoader, numberView);
  view.resize(480, 320);
  view.show();
  fetches.fail(0, QStringLiteral("تعذّر تحميل الأصناف."));
  // A failed fetch switches to Failure mode and shows the exception's message.
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.mode() == AsyncViewBase::Mode::Failure; }, 5000));
  EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("errorMessage"))->text(), QStringLiteral("تعذّر تحميل الأصناف."));
  snapshot(view, QStringLiteral("error-retry"));

  // Retry starts a new fetch and returns to Loading; a successful answer then hides the error
  // block.
  view.findChild<QPushButton*>(QStringLiteral("retry"))->click();
  ASSERT_EQ(fetches.calls.size(), 2u);
  EXPECT_EQ(view.mode(), AsyncViewBase::Mode::Loading);
  fetches.answer(1, 5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownValue(view) == u"5"; }, 5000));
  EXPECT_FALSE(visible(view, "errorRetry"));
}

TEST(Blocks, EmptyStateTitleAndLogo) {
  MainWindow w;
  auto* layout = w.column;
  auto* logoRow = new QHBoxLayout();
  auto* logo = new ZeluLogo(QStringLiteral("pharmacy"), 44, w.body);
  // An unknown kind still takes the full 44 by 44 size but has no image.
  auto* missing = new ZeluLogo(QStringLiteral("no-such-kind"), 44, w.body);
  logoRow->addWidget(logo);
  logoRow->addWidget(missing);
  logoRow->addStretch(1);
  layout->addLayout(logoRow);
  layout->addWidget(new SectionTitle(QStringLiteral("أصناف قاربت على النفاد"), 16, w.body));
  auto* empty = new EmptyState(QStringLiteral("inventory_2"), QStringLiteral("لا توجد أصناف بعد"), w.body);
  layout->addWidget(empty);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.root));
  snapshot(w.root, QStringLiteral("empty-state"));

  EXPECT_EQ(empty->findChild<QLabel*>(QStringLiteral("emptyText"))->text(), QStringLiteral("لا توجد أصناف بعد"));
  EXPECT_EQ(logo->size(), QSize(44, 44));
  EXPECT_EQ(missing->size(), QSize(44, 44));
  EXPECT_TRUE(logo->hasImage());
  EXPECT_FALSE(missing->hasImage());
  // The mark is drawn: teal beside the cross, white on its upper arm; nothing for a missing one.
  const QImage drawn = logo->grab().toImage();
  // Points are sampled at fractions of the size, so the check still holds if the grab is scaled.
  const QColor teal = drawn.pixelColor(drawn.width() * 5 / 44, drawn.height() / 2);
  const QColor arm = drawn.pixelColor(drawn.width() / 2, drawn.height() * 12 / 44);
  // The colour passes when the summed per-channel distance from the expected teal is under 40.
  EXPECT_LT(qAbs(teal.red() - 0x0E) + qAbs(teal.green() - 0x9F) + qAbs(teal.blue() - 0x8E), 40) << teal.name().toStdString();
  EXPECT_GT(arm.lightness(), 240);
  const QImage none = missing->grab().toImage();
  // A logo with no image draws nothing, so both sample points have the same colour.
  EXPECT_EQ(none.pixelColor(none.width() * 5 / 44, none.height() / 2), none.pixelColor(none.width() / 2, none.height() * 12 / 44));
}

#include "WidgetsTest.moc"
