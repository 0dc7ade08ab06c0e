/*
 * Lists the session's memberships as cards and rebuilds the whole list whenever the session
 * changes. Invitations get accept and decline buttons that answer through the session notifier.
 * Other memberships are cards that select the facility when clicked, unless the membership is
 * switched off. A sign-out action sits in the page frame's header.
 */
#include "screens/SelectFacilityScreen.h"

#include "session/PharmacySession.h"
#include "theme/Icons.h"
#include "theme/ZeluTheme.h"
#include "widgets/BusyButton.h"
#include "widgets/CentredColumn.h"
#include "widgets/PageFrame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Word-wrapped label; bold uses DemiBold, and role sets a style property when given.
QLabel* text(const QString& s, QWidget* parent, bool bold = false, const char* role = nullptr) {
  auto* l = new QLabel(s, parent);
  l->setWordWrap(true);
  if (bold) {
    QFont f = l->font();
    f.setWeight(QFont::DemiBold);
    l->setFont(f);
  }
  if (role) l->setProperty("role", role);
  return l;
}

// A card the user clicks to choose the facility.
class FacilityCard : public QFrame {
 public:
  FacilityCard(std::function<void()> onClick, QWidget* parent) : QFrame(parent), onClick_(std::move(onClick)) {
    setProperty("card", true);
    // A card without a handler shows the plain cursor and ignores clicks.
    setCursor(onClick_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Fires on a left-button release inside the card, so pressing and dragging off it cancels the
    // click.
    if (onClick_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) onClick_();
  }

 private:
  std::function<void()> onClick_;
};

}  // namespace

SelectFacilityScreen::SelectFacilityScreen(state::Container& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  auto* scroll = new CentredColumn(560, this);
  // rebuild casts this body's layout to QVBoxLayout.
  list_ = scroll->body();

  auto* frame = new PageFrame(QStringLiteral("اختر المنشأة"), scroll, this);
  auto* out = new QPushButton(QStringLiteral("خروج"), frame);
  out->setObjectName(QStringLiteral("logout"));
  out->setProperty("variant", "text");
  connect(out, &QPushButton::clicked, this, [this] { container_.notifier(sessionProvider).logout(); });
  frame->addAction(out);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame);

  state::watch(this, container_, sessionProvider, [this](const StaffSession&) { rebuild(); });
  rebuild();
}

void SelectFacilityScreen::rebuild() {
  auto* layout = static_cast<QVBoxLayout*>(list_->layout());
  // Removes every item, cards and the trailing stretch alike, and deletes each card widget, so a
  // rebuild never stacks duplicates.
  while (QLayoutItem* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(12);
  const StaffSession& s = container_.read(sessionProvider);
  const ThemeTokens& t = ZeluTheme::current();
  for (const Membership& m : s.memberships) {
    // Invitations are handled first and skip the selectable card below.
    if (m.invited) {
      auto* card = new FacilityCard(nullptr, list_);
      auto* v = new QVBoxLayout(card);
      v->setContentsMargins(16, 16, 16, 16);
      v->addWidget(text(QStringLiteral("دعوة من %1").arg(m.providerName), card, true));
      v->addWidget(text(QStringLiteral("للعمل بدور %1. لن تظهر لك بيانات المكان قبل قبول الدعوة.").arg(m.roleLabel()),
                        card, false, "muted"));
      auto* row = new QHBoxLayout();
      state::Container& c = container_;
      for (const bool accept : {true, false}) {
        auto* b = new BusyButton(accept ? QStringLiteral("قبول") : QStringLiteral("رفض"),
                                 [&c, m, accept]() -> QCoro::Task<> {
                                   co_await c.notifier(sessionProvider).answerInvitation(m, accept);
                                 },
                                 card);
        b->setObjectName(accept ? QStringLiteral("accept") : QStringLiteral("decline"));
        if (!accept) b->setProperty("variant", "outlined");
        row->addWidget(b);
      }
      v->addLayout(row);
      layout->addWidget(card);
      continue;
    }
    // A switched-off membership is listed, not offered: the server refuses everything in it.
    state::Container& c = container_;
    // An empty std::function leaves the card inert; the membership is copied into the handler as
    // above.
    auto* card = new FacilityCard(m.memberActive ? std::function<void()>([&c, m] { c.notifier(sessionProvider).select(m); })
                                                 : std::function<void()>(),
                                  list_);
    card->setObjectName(QStringLiteral("facility-%1").arg(m.providerId));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    auto* icon = new QLabel(card);
    icon->setPixmap(Icons::pixmap(QStringLiteral("storefront"), 28, m.memberActive ? t.primary : t.muted));
    row->addWidget(icon);
    auto* col = new QVBoxLayout();
    col->addWidget(text(m.providerName, card, true));
    QString role = m.roleLabel();
    // Both notes can apply: a pending, switched-off membership shows the role followed by both
    // suffixes.
    if (m.isPending()) role += QStringLiteral(" · بانتظار التفعيل");
    if (!m.memberActive) role += QStringLiteral(" · العضوية موقوفة");
    col->addWidget(text(role, card, false, "muted"));
    row->addLayout(col, 1);
    layout->addWidget(card);
  }
  // Keeps the cards at the top of the column; the next rebuild removes it with the rest.
  layout->addStretch(1);
}
