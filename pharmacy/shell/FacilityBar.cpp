/*
 * Renders a bar that names the active facility and, when the user has more than one facility to
 * choose, a drop-down menu that switches through the session notifier. The bar is rebuilt from
 * scratch on every session change. The same file holds the fixed-text banner for facilities
 * awaiting approval.
 */
#include "shell/FacilityBar.h"

#include "session/PharmacySession.h"
#include "theme/Icons.h"
#include "theme/ZeluTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

const QString PendingApprovalBanner::kText =
    QStringLiteral("حسابك بانتظار موافقة الإدارة. جهّز بياناتك الآن، وستظهر للمرضى بعد التفعيل.");

FacilityBar::FacilityBar(state::Container& container, std::function<void()> switched, QWidget* parent)
    : QFrame(parent), container_(container), switched_(std::move(switched)) {
  setObjectName(QStringLiteral("facilityBar"));
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(QStringLiteral("QFrame#facilityBar { background: %1; }").arg(ZeluTheme::current().surface.name()));
  // An empty row layout; rebuild fills it and finds it again through layout().
  new QHBoxLayout(this);
  state::watch(this, container_, sessionProvider, [this](const StaffSession&) { rebuild(); });
  rebuild();
}

QList<Membership> FacilityBar::choices(const StaffSession& s) {
  QList<Membership> out;
  for (const Membership& m : s.memberships)
    if ((m.isActive() || m.isPending()) && !m.invited && m.memberActive) out << m;
  return out;
}

void FacilityBar::rebuild() {
  auto* row = static_cast<QHBoxLayout*>(layout());
  while (QLayoutItem* item = row->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  row->setContentsMargins(16, 8, 16, 8);
  const StaffSession& s = container_.read(sessionProvider);
  // Without an active membership the bar stays empty apart from its margins.
  if (!s.active) return;
  const ThemeTokens& t = ZeluTheme::current();
  auto* icon = new QLabel(this);
  icon->setPixmap(Icons::pixmap(QStringLiteral("storefront"), 22, t.primary));
  row->addWidget(icon);
  const QList<Membership> list = choices(s);
  // The active facility need not be among the choices; its name is still shown here, read from the
  // session.
  if (list.size() <= 1) {
    auto* name = new QLabel(s.active->providerName, this);
    name->setObjectName(QStringLiteral("facilityName"));
    QFont f = name->font();
    f.setWeight(QFont::DemiBold);
    name->setFont(f);
    row->addWidget(name);
    row->addStretch(1);
    return;
  }
  auto* button = new QToolButton(this);
  button->setObjectName(QStringLiteral("facilitySwitch"));
  button->setText(s.active->providerName);
  button->setToolTip(QStringLiteral("تغيير المنشأة"));
  button->setPopupMode(QToolButton::InstantPopup);
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setIcon(Icons::icon(QStringLiteral("expand_more"), t.onSurface));
  button->setLayoutDirection(Qt::LeftToRight);  // the arrow after the name, reading right to left
  button->setAutoRaise(true);
  QFont f = button->font();
  f.setWeight(QFont::DemiBold);
  button->setFont(f);
  auto* menu = new QMenu(button);
  for (const Membership& m : list) {
    QAction* a = menu->addAction(m.providerName);
    a->setCheckable(true);
    // Example: with choices A, B and C and B active, B is shown checked.
    a->setChecked(m.providerId == s.active->providerId);
    connect(a, &QAction::triggered, this, [this, m] {
      // The session is read again at click time, since the menu was built from an earlier one;
      // picking the facility already active does nothing and does not call switched_.
      const StaffSession& now = container_.read(sessionProvider);
      if (now.active && now.active->providerId == m.providerId) return;
      container_.notifier(sessionProvider).select(m);
      // switched_ runs only after select has been called.
      if (switched_) switched_();
    });
  }
  button->setMenu(menu);
  row->addWidget(button);
  row->addStretch(1);
}

// A fixed strip with an hourglass icon and kText; it holds no state.
PendingApprovalBanner::PendingApprovalBanner(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("pendingBanner"));
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(QStringLiteral("QFrame#pendingBanner { background: rgba(242, 169, 0, 46); }"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 10, 16, 10);
  auto* icon = new QLabel(this);
  icon->setPixmap(Icons::pixmap(QStringLiteral("hourglass_top"), 22, QColor(0xB0, 0x7A, 0x00)));
  row->addWidget(icon);
  auto* text = new QLabel(kText, this);
  text->setWordWrap(true);
  row->addWidget(text, 1);
}
