/*
 * Builds the app's frame of five tabs and keeps its navigation, order badge and periodic refresh
 * in step. The constructor assembles both navigation bars, the divider, the facility bar, the
 * pending banner and a stacked widget holding one inner stack per tab; updateLayout then shows one
 * bar by width. showTab keeps all ten buttons' checked state and icon colours matching the visible
 * tab. Two container watches follow the session (for the banner) and the new-order count (for the
 * sound, notice and badge). A 20-second timer, plus the jump on return to the foreground, drives
 * onTick, which refreshes orders each time and the session every third tick.
 */
#include "shell/ShellScreen.h"

#include "format/Fmt.h"
#include "platform/AlertSound.h"
#include "providers/OrderProviders.h"
#include "router/Router.h"
#include "session/PharmacySession.h"
#include "shell/FacilityBar.h"
#include "shell/ProviderSettingsScreen.h"
#include "shell/ShellRules.h"
#include "theme/Icons.h"
#include "theme/ZeluTheme.h"
#include "widgets/EmptyState.h"
#include "widgets/Notices.h"
#include "widgets/SectionTitle.h"
#include "widgets/ZeluLogo.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

const QString ShellScreen::kNewOrderNotice = QStringLiteral("وصل طلب جديد");

namespace {

struct Destination {
  const char* label;
  const char* icon;
};
// Tab order used everywhere below: the stacks, both button arrays and Router::tabLocations() are
// all indexed by it. Index 2 carries the order badge and index 4 holds the settings screen.
const Destination kTabs[5] = {
    {"اليوم", "today"}, {"البيع", "point_of_sale"}, {"الطلبات", "receipt_long"}, {"المحادثات", "chat_bubble"},
    {"الإعدادات", "settings"}};

// The tabs whose screens arrive with later work show their title and say so plainly.
QWidget* comingScreen(const QString& title, const QString& icon, QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* layout = new QVBoxLayout(w);
  layout->setContentsMargins(24, 8, 24, 24);
  layout->addWidget(new SectionTitle(title, 0, w));
  // The empty state gets stretch 1 so it fills the space below the title.
  layout->addWidget(new EmptyState(icon, QStringLiteral("هذه الشاشة قيد الإعداد، وتصل في تحديث قادم."), w), 1);
  return w;
}

// The orders icon with its count in a red dot.
QIcon badgeIcon(const QString& name, const QColor& colour, std::optional<qint64> count) {
  QPixmap pm = Icons::pixmap(name, 24, colour);
  // With no count, or a count of 0 or less, the plain icon comes back unchanged.
  if (count && *count > 0) {
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF dot(12, 0, 14, 14);
    p.setBrush(ZeluTheme::current().error);
    p.setPen(Qt::NoPen);
    p.drawEllipse(dot);
    QFont f = p.font();
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // Fmt::n takes a double, hence the cast from qint64.
    p.drawText(dot, Qt::AlignCenter, Fmt::n(static_cast<double>(*count)));
  }
  return QIcon(pm);
}

}  // namespace

ShellScreen::ShellScreen(state::Container& container, Router& router, QWidget* parent)
    : QWidget(parent), container_(container), router_(router) {
  setObjectName(QStringLiteral("page"));
  setAttribute(Qt::WA_StyledBackground, true);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* row = new QHBoxLayout();
  row->setSpacing(0);
  rail_ = buildNav(true);
  row->addWidget(rail_);
  divider_ = new QFrame(this);
  divider_->setFixedWidth(1);
  divider_->setStyleSheet(QStringLiteral("background: %1;").arg(ZeluTheme::current().outline.name()));
  row->addWidget(divider_);

  auto* column = new QVBoxLayout();
  column->setSpacing(0);
  // When the facility bar calls back, tab 0 is unwound to its first screen and the router goes to
  // "/"; the other tabs' stacks are left as they are.
  column->addWidget(new FacilityBar(container_, [this] {
    popTabToFirst(0);
    router_.go(QStringLiteral("/"));
  }, this));
  banner_ = new PendingApprovalBanner(this);
  column->addWidget(banner_);
  tabs_ = new QStackedWidget(this);
  for (int i = 0; i < 5; ++i) {
    stacks_[i] = new QStackedWidget(tabs_);
    // Only the settings tab (4) starts with a real screen; the other four get a placeholder. Each
    // stack is added to tabs_ in order, so the index in tabs_ equals the tab index.
    QWidget* first = i == 4 ? static_cast<QWidget*>(new ProviderSettingsScreen(container_, router_, stacks_[i]))
                            : comingScreen(QString::fromUtf8(kTabs[i].label), QString::fromLatin1(kTabs[i].icon),
                                           stacks_[i]);
    stacks_[i]->addWidget(first);
    tabs_->addWidget(stacks_[i]);
  }
  column->addWidget(tabs_, 1);
  row->addLayout(column, 1);
  outer->addLayout(row, 1);
  bottom_ = buildNav(false);
  outer->addWidget(bottom_);

  // The banner shows only when there is an active membership and it is pending. The direct call
  // sets the banner from the current session straight away, and the watch covers later changes.
  const auto showPending = [this](const StaffSession& s) { banner_->setVisible(s.active && s.active->isPending()); };
  state::watch(this, container_, sessionProvider, showPending);
  showPending(container_.read(sessionProvider));

  // The count is compared with the previous value before it is stored. For example, 3 then 5 plays
  // the sound and shows the notice, while 5 then 2, or a first value after none, stays silent; the
  // badge is redrawn every time.
  state::watch(this, container_, newOrdersCountProvider, [this](std::optional<qint64> count) {
    if (shell::signalsNewOrder(newOrders_, count)) {
      playAlertSound();
      showInfo(this, kNewOrderNotice);
    }
    newOrders_ = count;
    updateBadge(count);
  });
  // Seeding from the current value means the first watched change is compared against it, so a
  // count already waiting at startup does not ring.
  newOrders_ = container_.read(newOrdersCountProvider);
  updateBadge(newOrders_);

  timer_ = new QTimer(this);
  timer_->setInterval(shell::kTickSeconds * 1000);
  // tick_ is incremented before onTick, so ticks run 1, 2, 3 and so on. The session refreshes at
  // 3, 6, 9, which is once a minute at 20 s per tick.
  connect(timer_, &QTimer::timeout, this, [this] { onTick(++tick_); });
  timer_->start();
  // Only becoming active counts. foregroundTick jumps to the next multiple of 3 (4 becomes 6, 6
  // becomes 9), so orders and session refresh at once, and the timer keeps counting from the new
  // value.
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) return;
    tick_ = shell::foregroundTick(tick_);
    onTick(tick_);
  });
  // showTab sets the checked buttons and icons, then updateLayout picks the rail or the bottom bar
  // for the current width.
  showTab(0);
  updateLayout();
}

// Builds either the vertical rail (logo, 80 px minimum buttons, trailing stretch) or the
// horizontal bottom bar (buttons expanding to share the width), and fills the matching button
// array. Both bars always exist and one is only hidden. The checked background is primary at alpha
// 36 of 255, written as #AARRGGBB.
QWidget* ShellScreen::buildNav(bool rail) {
  const ThemeTokens& t = ZeluTheme::current();
  auto* nav = new QFrame(this);
  nav->setObjectName(rail ? QStringLiteral("rail") : QStringLiteral("bottomBar"));
  nav->setAttribute(Qt::WA_StyledBackground, true);
  nav->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; } QToolButton { border: none; border-radius: 12px;"
                                    " padding: 6px; color: %3; } QToolButton:checked { background: %4; color: %5;"
                                    " font-weight: 600; }")
                         .arg(nav->objectName(), t.surface.name(), t.muted.name(),
                              QColor(t.primary.red(), t.primary.green(), t.primary.blue(), 36).name(QColor::HexArgb),
                              t.primary.name()));
  QBoxLayout* layout = rail ? static_cast<QBoxLayout*>(new QVBoxLayout(nav)) : new QHBoxLayout(nav);
  layout->setContentsMargins(8, 12, 8, 12);
  layout->setSpacing(6);
  if (rail) {
    auto* logo = new ZeluLogo(QStringLiteral("pharmacy"), 44, nav);
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
  }
  auto& buttons = rail ? railButtons_ : bottomButtons_;
  for (int i = 0; i < 5; ++i) {
    auto* b = new QToolButton(nav);
    b->setObjectName(QStringLiteral("tab%1").arg(i));
    b->setText(QString::fromUtf8(kTabs[i].label));
    b->setIcon(Icons::icon(QString::fromLatin1(kTabs[i].icon), t.muted));
    b->setIconSize(QSize(24, 24));
    b->setCheckable(true);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setMinimumWidth(rail ? 80 : 0);
    b->setSizePolicy(rail ? QSizePolicy::Preferred : QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Button i of either bar calls select(i), so both bars take the same path.
    connect(b, &QToolButton::clicked, this, [this, i] { select(i); });
    layout->addWidget(b);
    buttons[i] = b;
  }
  if (rail) layout->addStretch(1);
  return nav;
}

void ShellScreen::select(int index) {
  // The tab already shown goes back to its first screen.
  if (index == currentTab()) popTabToFirst(index);
  router_.go(Router::tabLocations().at(index));
  showTab(index);  // the router may not move when it is already there
}

// Indexes outside 0 to 4 are ignored. Every button of both bars is re-checked and recoloured:
// primary for the shown tab, muted for the rest. The orders icon is rebuilt from newOrders_ so
// that a colour change keeps its count.
void ShellScreen::showTab(int index) {
  if (index < 0 || index > 4) return;
  tabs_->setCurrentIndex(index);
  const ThemeTokens& t = ZeluTheme::current();
  for (int i = 0; i < 5; ++i) {
    for (QToolButton* b : {railButtons_[i], bottomButtons_[i]}) {
      b->setChecked(i == index);
      const QColor c = i == index ? t.primary : t.muted;
      b->setIcon(i == 2 ? badgeIcon(QString::fromLatin1(kTabs[i].icon), c, newOrders_)
                        : Icons::icon(QString::fromLatin1(kTabs[i].icon), c));
    }
  }
}

int ShellScreen::currentTab() const { return tabs_->currentIndex(); }
// isVisibleTo(this) tells whether the rail would show if the shell were shown, so the answer holds
// before the window appears.
bool ShellScreen::railShown() const { return rail_->isVisibleTo(this); }

void ShellScreen::updateBadge(std::optional<qint64> count) {
  // Uses the colour showTab would choose, primary only while the orders tab is current, and
  // updates button 2 on both bars.
  const QColor c = currentTab() == 2 ? ZeluTheme::current().primary : ZeluTheme::current().muted;
  for (QToolButton* b : {railButtons_[2], bottomButtons_[2]}) b->setIcon(badgeIcon(QStringLiteral("receipt_long"), c, count));
}

void ShellScreen::onTick(int tick) {
  refreshProviderOrders(container_);
  // Orders refresh on every tick; the session refreshes only when the tick is a multiple of 3.
  if (!shell::refreshesSession(tick)) return;
  // The lambda's task is started here and not kept, so its exceptions are caught inside it. It
  // holds the container by reference across the await, so the container must outlive it.
  [](state::Container& c) -> QCoro::Task<> {
    try {
      co_await c.notifier(sessionProvider).refresh();
    } catch (...) {
      // A missed refresh is retried at the next third tick; a 401 has signed the user out.
    }
  }(container_);
}

void ShellScreen::pushInTab(QWidget* screen) {
  // Pushes onto whichever tab is shown now, and the stack takes ownership of the widget.
  QStackedWidget* stack = stacks_[currentTab()];
  stack->addWidget(screen);
  stack->setCurrentWidget(screen);
}

// Removes screens from the top down and keeps index 0. deleteLater waits for the event loop, so a
// screen still running one of its own handlers is not destroyed under it.
void ShellScreen::popTabToFirst(int index) {
  QStackedWidget* stack = stacks_[index];
  while (stack->count() > 1) {
    QWidget* w = stack->widget(stack->count() - 1);
    stack->removeWidget(w);
    w->deleteLater();
  }
  stack->setCurrentIndex(0);
}

// A depth of 1 means only the tab's first screen is there.
int ShellScreen::tabDepth(int index) const { return stacks_[index]->count(); }

void ShellScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateLayout();
}

void ShellScreen::updateLayout() {
  const bool rail = shell::usesRail(width());
  // Returns early when the bars already match the width: at 840 px the rail shows and the bottom
  // bar hides, at 839 px the reverse. Both bars are checked, so a state where both or neither show
  // is always corrected.
  if (rail_->isVisibleTo(this) == rail && bottom_->isVisibleTo(this) != rail) return;
  rail_->setVisible(rail);
  divider_->setVisible(rail);
  bottom_->setVisible(!rail);
  // Lay out now, not at the next turn of the event loop: the navigation must never be missing.
  layout()->activate();
}
