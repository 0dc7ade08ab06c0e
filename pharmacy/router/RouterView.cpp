/*
 * Keeps a QStackedWidget in step with the router's stack of entries. sync runs at construction, on
 * every router change and after a facility switch. It first drops the pages of entries that left
 * the stack. It then shows the top entry, either in the one shared shell (tab locations without a
 * page factory) or in a page built once per entry id and cached in pages_. The shell is kept
 * outside pages_, so it survives pushes above it and goes only when the user is signed out or the
 * facility changes.
 */
#include "router/RouterView.h"

#include "router/Redirect.h"
#include "router/Routes.h"
#include "session/PharmacySession.h"
#include "shell/ShellScreen.h"
#include "widgets/PageFrame.h"

#include <QStackedWidget>
#include <QVBoxLayout>

RouterView::RouterView(state::Container& container, QWidget* parent)
    : QWidget(parent), container_(container), router_(*container.read(routerProvider)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  layout->addWidget(stack_);
  connect(&router_, &Router::changed, this, [this] { sync(); });
  // A switch of facility rebuilds every screen: each works for one facility.
  state::watch(this, container_, pharmacyIdProvider, [this](qint64) {
    // Clearing pages_ first makes sync build the top entry afresh; sync also drops the shell,
    // since its facility no longer matches.
    for (auto& [id, page] : pages_) page->deleteLater();
    pages_.clear();
    sync();
  });
  sync();
}

QWidget* RouterView::currentPage() const { return stack_->currentWidget(); }

void RouterView::sync() {
  const auto& entries = router_.stack();
  // Pages of entries no longer on the stack go.
  for (auto it = pages_.begin(); it != pages_.end();) {
    const bool kept = std::any_of(entries.begin(), entries.end(), [&](const Router::Entry& e) { return e.id == it->first; });
    if (kept) {
      ++it;
      continue;
    }
    it->second->deleteLater();
    it = pages_.erase(it);
  }
  const qint64 facility = container_.read(pharmacyIdProvider);
  const bool signedIn = container_.read(sessionProvider).status == SessionStatus::signedIn;
  if (shell_ && (!signedIn || facility != shellFacility_)) {
    shell_->deleteLater();
    shell_ = nullptr;
  }

  const Router::Entry& top = router_.top();
  const QString path = routes::pathOf(top.location);
  QWidget* show = nullptr;
  // Example: with a tab location under a pushed order page, the order page shows; after a pop its
  // entry is gone, the page is deleted and the shell shows again.
  if (!top.page && Router::isTabLocation(path)) {
    if (!shell_) {
      shell_ = new ShellScreen(container_, router_, stack_);
      shellFacility_ = facility;
      stack_->addWidget(shell_);
    }
    shell_->showTab(Router::tabIndex(path));
    show = shell_;
  } else {
    auto found = pages_.find(top.id);
    if (found == pages_.end()) {
      QWidget* page = buildPage(top);
      stack_->addWidget(page);
      found = pages_.emplace(top.id, page).first;
    }
    show = found->second;
  }
  stack_->setCurrentWidget(show);
  show->setFocus();
}

QWidget* RouterView::buildPage(const Router::Entry& entry) {
  QWidget* page = entry.page ? entry.page(stack_) : createRoutePage(container_, router_, entry.location, entry.extra, stack_);
  if (auto* frame = qobject_cast<PageFrame*>(page); frame && !frame->property("gate").toBool()) {
    Router& router = router_;
    // canPop is read once, when the page is built; gate pages get neither back nor home
    // navigation.
    frame->setNavigation(router_.canPop(), [&router] { router.pop(); }, [&router] { router.go(QStringLiteral("/")); });
  }
  return page;
}
