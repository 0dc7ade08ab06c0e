/*
 * Builds the page shown when the active facility is suspended or refused: a heading naming it, an
 * optional reason card, help text, and buttons to refresh the session or sign out. The reason
 * comes from the facility's profile, loaded through a provider. The screen applies the provider's
 * current value at once and again on each change it watches, so the card fills in whenever the
 * profile arrives. The constructor needs an active membership in the session.
 */
#include "screens/FacilityBlockedScreen.h"

#include "models/ProviderProfile.h"
#include "providers/CoreProviders.h"
#include "session/PharmacySession.h"
#include "theme/Icons.h"
#include "theme/ZeluTheme.h"
#include "widgets/BusyButton.h"
#include "widgets/Notices.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FacilityBlockedScreen::FacilityBlockedScreen(state::Container& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("page"));
  setAttribute(Qt::WA_StyledBackground, true);
  const StaffSession& s = container_.read(sessionProvider);
  // Copied, so the heading keeps its text if the session changes later; the caller must make sure
  // active is set.
  const Membership m = *s.active;
  const ThemeTokens& t = ZeluTheme::current();

  auto* outer = new QVBoxLayout(this);
  outer->addStretch(1);
  auto* column = new QWidget(this);
  column->setMaximumWidth(520);
  auto* layout = new QVBoxLayout(column);
  layout->setSpacing(14);
  auto* icon = new QLabel(column);
  icon->setPixmap(Icons::pixmap(QStringLiteral("block"), 72, t.error));
  icon->setAlignment(Qt::AlignCenter);
  layout->addWidget(icon);
  // Only the status "suspended" gives the suspension heading; any other status is treated as a
  // refusal.
  auto* heading = new QLabel(m.providerStatus == QLatin1String("suspended")
                                 ? QStringLiteral("تم إيقاف %1").arg(m.providerName)
                                 : QStringLiteral("تم رفض طلب %1").arg(m.providerName),
                             column);
  heading->setObjectName(QStringLiteral("heading"));
  heading->setProperty("role", "title");
  heading->setAlignment(Qt::AlignCenter);
  heading->setWordWrap(true);
  layout->addWidget(heading);

  reasonCard_ = new QFrame(column);
  reasonCard_->setObjectName(QStringLiteral("reasonCard"));
  // The card tint is the theme's error colour at alpha 30 of 255, written as #AARRGGBB for the
  // style sheet.
  reasonCard_->setStyleSheet(QStringLiteral("QFrame#reasonCard { background: %1; border-radius: 12px; }")
                                 .arg(QColor(t.error.red(), t.error.green(), t.error.blue(), 30).name(QColor::HexArgb)));
  auto* cardLayout = new QVBoxLayout(reasonCard_);
  cardLayout->setContentsMargins(16, 12, 16, 12);
  reason_ = new QLabel(reasonCard_);
  reason_->setObjectName(QStringLiteral("reason"));
  reason_->setWordWrap(true);
  cardLayout->addWidget(reason_);
  // Hidden until a non-empty reason arrives.
  reasonCard_->hide();
  layout->addWidget(reasonCard_);

  auto* help = new QLabel(QStringLiteral("تواصل مع دعم زيلو إن احتجت توضيحًا أو أردت إعادة تقديم الطلب."), column);
  help->setProperty("role", "muted");
  help->setWordWrap(true);
  help->setAlignment(Qt::AlignCenter);
  layout->addWidget(help);

  state::Container& c = container_;
  auto* refresh = new BusyButton(QStringLiteral("تحديث الحالة"), [&c]() -> QCoro::Task<> {
    co_await c.notifier(sessionProvider).refresh();
  }, column);
  refresh->setObjectName(QStringLiteral("refresh"));
  layout->addWidget(refresh);
  auto* out = new QPushButton(QStringLiteral("تسجيل الخروج"), column);
  out->setObjectName(QStringLiteral("logout"));
  out->setProperty("variant", "outlined");
  connect(out, &QPushButton::clicked, this, [&c] { c.notifier(sessionProvider).logout(); });
  layout->addWidget(out);

  auto* row = new QHBoxLayout();
  row->addStretch(1);
  // Stretches of 1, 2 and 1 centre the column, which is capped at 520 pixels wide.
  row->addWidget(column, 2);
  row->addStretch(1);
  outer->addLayout(row);
  outer->addStretch(1);

  // Why the platform refused the facility, from its profile; the screen works without it.
  const auto& profile = providerProfileProvider(container_.read(providerRepositoryProvider(m.providerId)));
  const auto show = [this](const AsyncValue<ProviderProfile>& v) {
    // Loading, an error, a missing reason or one of only spaces all give an empty string, which
    // hides the card; otherwise a reason such as "  x " is shown trimmed, as the prefix followed
    // by x.
    const QString reason = v.hasValue() && v.value().rejectionReason ? v.value().rejectionReason->trimmed() : QString();
    reason_->setText(QStringLiteral("السبب: %1").arg(reason));
    reasonCard_->setVisible(!reason.isEmpty());
  };
  state::watch(this, container_, profile, show);
  // Applied once now, as well as on each change the watch reports.
  show(container_.read(profile));
}
