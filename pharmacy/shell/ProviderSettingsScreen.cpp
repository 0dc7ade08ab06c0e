/*
 * Builds the shell's settings page: a header card with the signed-in user, their role and
 * facility, tiles that open other screens through the router, and buttons to switch facility and
 * sign out. The whole body is rebuilt from the session at construction and whenever a session
 * update arrives while signed in. Tiles from the shared settings list appear only when this screen
 * has an action for their number and the visibility rule allows them. Two more tiles are added
 * directly.
 */
#include "shell/ProviderSettingsScreen.h"

#include "account/MyDataScreen.h"
#include "dialogs/Dialogs.h"
#include "providers/CoreProviders.h"
#include "widgets/CentredColumn.h"
#include "widgets/PageFrame.h"
#include "router/Router.h"
#include "session/PharmacySession.h"
#include "shell/SettingsTiles.h"
#include "theme/Icons.h"
#include "theme/ZeluTheme.h"
#include "widgets/SectionTitle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A hub row: icon, title and subtitle; the whole card opens its screen.
class TileCard : public QFrame {
 public:
  TileCard(const QString& icon, const QString& title, const QString& subtitle, std::function<void()> open,
           QWidget* parent)
      : QFrame(parent), open_(std::move(open)) {
    setProperty("card", true);
    setCursor(Qt::PointingHandCursor);
    // The card takes keyboard focus, so it can be opened from the keyboard as well as by click.
    setFocusPolicy(Qt::StrongFocus);
    const ThemeTokens& t = ZeluTheme::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(14);
    auto* i = new QLabel(this);
    i->setPixmap(Icons::pixmap(icon, 26, t.primary));
    row->addWidget(i);
    auto* col = new QVBoxLayout();
    col->setSpacing(2);
    auto* head = new QLabel(title, this);
    QFont f = head->font();
    f.setWeight(QFont::DemiBold);
    head->setFont(f);
    col->addWidget(head);
    if (!subtitle.isEmpty()) {
      auto* sub = new QLabel(subtitle, this);
      sub->setProperty("role", "muted");
      sub->setWordWrap(true);
      col->addWidget(sub);
    }
    row->addLayout(col, 1);
    auto* chevron = new QLabel(this);
    chevron->setPixmap(Icons::pixmap(QStringLiteral("chevron_left"), 22, t.muted));
    row->addWidget(chevron);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Opens only on a left-button release inside the card, so dragging off it cancels.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && open_) open_();
  }
  void keyPressEvent(QKeyEvent* e) override {
    // Return, Enter and Space open the card; other keys go to QFrame.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && open_) {
      open_();
      return;
    }
    QFrame::keyPressEvent(e);
  }

 private:
  std::function<void()> open_;
};

// Word-wrapped label with an optional role property for styling.
QLabel* label(const QString& text, QWidget* parent, const char* role = nullptr) {
  auto* l = new QLabel(text, parent);
  l->setWordWrap(true);
  if (role) l->setProperty("role", role);
  return l;
}

}  // namespace

ProviderSettingsScreen::ProviderSettingsScreen(state::Container& container, Router& router, QWidget* parent)
    : QWidget(parent), container_(container), router_(router) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* page = new CentredColumn(700, this);
  body_ = page->body();
  layout->addWidget(page);
  state::watch(this, container_, sessionProvider, [this](const StaffSession& s) {
    // Updates with any other status leave the last contents in place.
    if (s.status == SessionStatus::signedIn) rebuild();
  });
  rebuild();
}

void ProviderSettingsScreen::rebuild() {
  auto* layout = static_cast<QVBoxLayout*>(body_->layout());
  layout->setContentsMargins(16, 8, 16, 24);
  // Items are taken until none remain, so every rebuild starts from an empty layout.
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QLayout* nested = item->layout()) {
      delete nested;  // the item is the layout itself
      continue;
    }
    delete item->widget();
    delete item;
  }
  layout->setSpacing(10);
  const StaffSession& s = container_.read(sessionProvider);
  const std::optional<Membership>& active = s.active;

  layout->addWidget(new SectionTitle(QStringLiteral("الإعدادات"), 0, body_));
  // Who is signed in, and where.
  auto* header = new QFrame(body_);
  header->setProperty("card", true);
  auto* h = new QVBoxLayout(header);
  h->setContentsMargins(16, 14, 16, 14);
  auto* top = new QHBoxLayout();
  // Empty when the user or their name is missing; the label still keeps its place in the row.
  auto* name = label(s.user && s.user->name ? *s.user->name : QString(), header, "title");
  name->setObjectName(QStringLiteral("userName"));
  top->addWidget(name, 1);
  if (s.user) {
    auto* edit = new QToolButton(header);
    edit->setObjectName(QStringLiteral("editMyData"));
    edit->setAutoRaise(true);
    edit->setIcon(Icons::icon(QStringLiteral("edit"), ZeluTheme::current().primary));
    edit->setToolTip(QStringLiteral("تعديل بياناتي"));
    state::Container& c = container_;
    Router& router = router_;
    // The user is copied at rebuild time; the edit screen starts from this copy, not from a later
    // session.
    const AppUser user = *s.user;
    connect(edit, &QToolButton::clicked, this, [&c, &router, user] {
      // pushPage takes a factory; RouterView calls it with the stack as parent and caches the
      // result under the new entry.
      router.pushPage([&c, &router, user](QWidget* parent) {
        auto* screen = new MyDataScreen(
            c.read(apiClientProvider), user, [&c]() { return c.notifier(sessionProvider).refresh(); },
            [&router] { router.pop(); });
        return new PageFrame(QStringLiteral("تعديل بياناتي"), screen, parent);
      });
    });
    top->addWidget(edit);
  }
  h->addLayout(top);
  if (s.user) h->addWidget(label(s.user->email, header, "muted"));
  if (active) h->addWidget(label(QStringLiteral("%1 · %2").arg(active->roleLabel(), active->providerName), header, "muted"));
  layout->addWidget(header);

  // Each tile appears once its screen is part of the program; who may see it is decided
  // by the one visibility rule.
  Router& router = router_;
  // Tile 24 is the only number with an action here, so it is the only shared tile that can appear.
  const QHash<int, std::function<void()>> opens{
      {24, [&router] { router.go(QStringLiteral("/pos")); }},
  };
  for (const SettingsTile& tile : settingsTiles()) {
    if (!opens.contains(tile.number) || !tileVisible(tile.number, active)) continue;
    auto* card = new TileCard(tile.icon, tile.title, tile.subtitle, opens.value(tile.number), body_);
    card->setObjectName(QStringLiteral("tile%1").arg(tile.number));
    layout->addWidget(card);
  }
  // Every signed-in user gets the medicine list tile; the API tile below needs canManage on the
  // active membership.
  auto* items = new TileCard(QStringLiteral("medication"), QStringLiteral("قائمة الأدوية"),
                             QStringLiteral("الأدوية الموجودة لديك وأسعارها وتوفرها"),
                             [&router] { router.push(QStringLiteral("/items")); }, body_);
  items->setObjectName(QStringLiteral("itemsTile"));
  layout->addWidget(items);
  if (active && active->canManage()) {
    auto* api = new TileCard(QStringLiteral("api"), QStringLiteral("الربط بنظامك (API)"),
                             QStringLiteral("مفاتيح وwebhooks لتوصيل برنامجك بزيلو"),
                             [&router] { router.push(QStringLiteral("/connect")); }, body_);
    api->setObjectName(QStringLiteral("apiTile"));
    layout->addWidget(api);
  }

  state::Container& c = container_;
  // Counts every membership of the session, whatever its state.
  if (s.memberships.size() >= 2) {
    auto* change = new QPushButton(QStringLiteral("تغيير الصيدلية"), body_);
    change->setObjectName(QStringLiteral("switchFacility"));
    change->setProperty("variant", "outlined");
    connect(change, &QPushButton::clicked, this, [&c] { c.notifier(sessionProvider).switchFacility(); });
    layout->addSpacing(8);
    layout->addWidget(change);
  }
  auto* out = new QPushButton(QStringLiteral("تسجيل الخروج"), body_);
  out->setObjectName(QStringLiteral("logout"));
  out->setProperty("variant", "danger");
  connect(out, &QPushButton::clicked, this, [this] {
    // The coroutine holds the screen through a QPointer and the container by reference; if the
    // screen is destroyed while the dialog is open, self becomes null and no logout happens.
    [](QPointer<ProviderSettingsScreen> self, state::Container& c) -> QCoro::Task<> {
      const QString title = QStringLiteral("تسجيل الخروج؟");
      const QString message = QStringLiteral("ستحتاج إلى تسجيل الدخول مرة أخرى لإدارة المنشأة.");
      const QString confirm = QStringLiteral("سجّل خروج");
      const bool yes = co_await confirmDialog(self.data(), title, message, confirm, false);
      // Logout is awaited only after a confirmed answer.
      if (yes && self) co_await c.notifier(sessionProvider).logout();
    }(this, container_);
  });
  layout->addWidget(out);
  // Keeps the content at the top of the column.
  layout->addStretch(1);
}
