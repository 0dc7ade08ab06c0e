/*
 * Builds a ShellScreen in a plain window next to a NoticeArea, with a container whose new-order
 * count is overridden to read the global g_count. Setting g_count and invalidating the provider
 * stands for a new count from the server. FakeAlert registers itself on the alert channel for its
 * lifetime and counts the sounds the shell requests. The tests check the rail width threshold,
 * that a sound and a notice come only when the count rises, that a tick reloads the count, and
 * that clicking the current tab again pops it back to its first screen.
 */
#include "FakeSecureStorage.h"
#include "platform/Channels.h"
#include "providers/OrderProviders.h"
#include "router/Router.h"
#include "shell/ShellScreen.h"
#include "widgets/Notices.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

namespace {

// Counts the alert sounds the shell asks the host for.
class FakeAlert : public zelu::PlatformChannel {
 public:
  // Registered in the constructor and removed in the destructor, so the channel is held only while
  // this object lives.
  FakeAlert() { platform::registerChannel(QString::fromLatin1(zelu::kAlertChannel), this); }
  ~FakeAlert() override { platform::unregisterChannel(QString::fromLatin1(zelu::kAlertChannel)); }
  void call(const QString&, const QVariantMap&, Reply reply) override {
    ++plays;
    reply({}, {});
  }
  int plays = 0;
};

// A namespace-scope global, so the capture-less override lambda can read it. Each invalidate makes
// the provider read the current value again.
std::optional<qint64> g_count;

}  // namespace

TEST(Shell, RailFromEightHundredFortyAndANewOrderRingsOnlyOnARise) {
  FakeSecureStorage storage;
  FakeAlert alert;
  state::Container c({newOrdersCountProvider.overrideWith([](state::Ref) { return g_count; })});
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  Router& router = *c.read(routerProvider);
  auto* shell = new ShellScreen(c, router, &window);
  auto* notices = new NoticeArea(&window);
  layout->addWidget(shell);
  layout->addWidget(notices);
  // With zero margins the shell's width equals the window's, which the width checks below rely on.
  layout->setContentsMargins(0, 0, 0, 0);
  window.show();

  window.resize(839, 700);
  // The short wait lets the resize and layout run before widths are read.
  QTest::qWait(20);
  EXPECT_EQ(shell->width(), 839);
  EXPECT_FALSE(shell->railShown());
  window.resize(840, 700);
  QTest::qWait(20);
  EXPECT_EQ(shell->width(), 840);
  EXPECT_TRUE(shell->railShown());

  const auto countBecomes = [&](std::optional<qint64> n) {
    g_count = n;
    c.invalidate(newOrdersCountProvider);
  };
  countBecomes(4);  // the first load: silent
  EXPECT_EQ(alert.plays, 0);
  countBecomes(3);  // fewer: silent
  EXPECT_EQ(alert.plays, 0);
  EXPECT_FALSE(notices->isShowing());
  countBecomes(4);
  // The sound goes through the platform channel asynchronously, so the test waits for it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return alert.plays == 1; }, 2000));
  EXPECT_EQ(notices->currentText(), QStringLiteral("وصل طلب جديد"));

  // The tick reloads the order count every time.
  g_count = 9;
  shell->onTick(1);
  EXPECT_EQ(c.read(newOrdersCountProvider), 9);
  // Reset so the global holds no count after this test.
  g_count.reset();
}

TEST(Shell, SelectingTheCurrentTabReturnsItToItsFirstScreen) {
  FakeSecureStorage storage;
  state::Container c;
  Router& router = *c.read(routerProvider);
  ShellScreen shell(c, router);
  shell.showTab(1);
  // The pushed screen makes the tab's depth 2.
  shell.pushInTab(new QWidget());
  EXPECT_EQ(shell.tabDepth(1), 2);
  QTest::mouseClick(shell.findChild<QWidget*>(QStringLiteral("tab1")), Qt::LeftButton);
  EXPECT_EQ(shell.tabDepth(1), 1);
  EXPECT_EQ(shell.currentTab(), 1);
}
