/*
 * Keeps the navigation stack and runs every request through routes::redirect via resolve. go and
 * push resolve first, and a redirected request replaces the whole stack. A change of session also
 * replaces the stack when the current location is no longer allowed. Each entry gets a fresh id
 * from nextId_, and every change of the stack emits changed.
 */
#include "router/Router.h"

#include "router/Redirect.h"
#include "session/PharmacySession.h"

Router::Router(state::Container& container) : container_(container) {
  // A placeholder entry gives location() a top to read before replaceWith runs.
  stack_.push_back(Entry{nextId_++, QString(), {}, {}});
  // The start is home as the rule allows it, for example the splash while the session loads.
  replaceWith(resolve(routes::kHome), {});
  // A change of the session may move the user elsewhere, from wherever they are.
  state::watch(this, container_, sessionProvider, [this](const StaffSession& s) {
    // remember is false because a session change is not a request from the user.
    std::optional<QString> r = routes::redirect(s, location(), remembered_, false);
    if (r) replaceWith(resolve(*r), {});
  });
}

QString Router::path() const { return routes::pathOf(location()); }

const QStringList& Router::tabLocations() {
  static const QStringList tabs{QStringLiteral("/"), QStringLiteral("/pos"), QStringLiteral("/orders"),
                                QStringLiteral("/chat"), QStringLiteral("/settings")};
  return tabs;
}

// Any other path gives -1, including a tab path that still carries its query.
int Router::tabIndex(const QString& path) { return static_cast<int>(tabLocations().indexOf(path)); }
bool Router::isTabLocation(const QString& path) { return tabIndex(path) >= 0; }

QString Router::resolve(const QString& asked) {
  const StaffSession& s = container_.read(sessionProvider);
  QString at = asked;
  std::optional<QString> r = routes::redirect(s, at, remembered_, true);
  // The rule settles within a few steps; the bound only guards against a loop.
  for (int i = 0; r && i < 5; ++i) {
    at = *r;
    r = routes::redirect(s, at, remembered_, false);
  }
  return at;
}

void Router::replaceWith(const QString& location, const QVariant& extra) {
  stack_.clear();
  stack_.push_back(Entry{nextId_++, location, extra, {}});
  Q_EMIT changed();
}

void Router::go(const QString& location, const QVariant& extra) {
  const QString target = resolve(location);
  // extra goes along only when the request was not redirected.
  replaceWith(target, target == location ? extra : QVariant());
}

void Router::push(const QString& location, const QVariant& extra) {
  const QString target = resolve(location);
  // A redirected push replaces the stack instead and drops extra.
  if (target != location) {
    replaceWith(target, {});
    return;
  }
  stack_.push_back(Entry{nextId_++, location, extra, {}});
  Q_EMIT changed();
}

void Router::pushPage(PageFactory page) {
  // The page entry repeats the current location, so location() and the redirect rule see no change
  // while it is on top.
  stack_.push_back(Entry{nextId_++, location(), {}, std::move(page)});
  Q_EMIT changed();
}

void Router::pop() {
  // The bottom entry is never popped.
  if (!canPop()) return;
  stack_.pop_back();
  Q_EMIT changed();
}

state::Provider<std::shared_ptr<Router>> routerProvider(QStringLiteral("routerProvider"), [](state::Ref ref) {
  return std::make_shared<Router>(ref.container());
});
