/*
 * Builds the root widget. It holds a state container made from the given overrides and shows a
 * RouterView above a NoticeArea in a margin-less column. It also creates a PushGate that navigates
 * through the container's router and shows foreground messages as an info notice with an open
 * action.
 */
#include "app/ZeluPharmacyApp.h"

#include "app/PushGate.h"
#include "router/Router.h"
#include "router/RouterView.h"
#include "widgets/Notices.h"

#include <QVBoxLayout>

const QString ZeluPharmacyApp::kTitle = QStringLiteral("زيلو فارما");

ZeluPharmacyApp::ZeluPharmacyApp(std::vector<state::Override> overrides, QWidget* parent)
    : QWidget(parent), container_(std::make_unique<state::Container>(std::move(overrides))) {
  setWindowTitle(kTitle);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  view_ = new RouterView(*container_, this);
  layout->addWidget(view_, 1);
  notices_ = new NoticeArea(this);
  layout->addWidget(notices_);
  // The router is captured by reference in the navigate callback, so it must live at least as long
  // as the gate.
  Router& router = *container_->read(routerProvider);
  gate_ = new PushGate(
      *container_, [&router](const QString& location) { router.go(location); },
      [this](const QString& title, const QString& body, std::function<void()> open) {
        showInfo(this, title + QLatin1Char('\n') + body, QStringLiteral("افتح"), std::move(open));
      },
      this);
}

ZeluPharmacyApp::~ZeluPharmacyApp() {
  // Screens go before the container whose objects they use.
  delete view_;
  // The gate holds references to the container and to its router, so it is deleted here too.
  // Children left to the QWidget base are deleted only after members such as container_ are
  // already destroyed.
  delete gate_;
}
