#include "app/ZeluPharmacyApp.h"

#include "app/PushGate.h"
#include "app/StartViews.h"
#include "session/PharmacySession.h"

#include <QStackedWidget>
#include <QVBoxLayout>

const QString ZeluPharmacyApp::kTitle = QStringLiteral("زيلو فارما");

ZeluPharmacyApp::ZeluPharmacyApp(std::vector<state::Override> overrides, QWidget* parent)
    : QWidget(parent), container_(std::make_unique<state::Container>(std::move(overrides))) {
  setObjectName(QStringLiteral("page"));
  setAttribute(Qt::WA_StyledBackground, true);
  setWindowTitle(kTitle);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  layout->addWidget(stack_);
  // Deep links need the routes; until then a tapped notification lands on the first screen.
  gate_ = new PushGate(*container_, [](const QString&) {}, nullptr, this);
  state::watch(this, *container_, sessionProvider, [this](const StaffSession& s) { showSession(s); });
  showSession(container_->read(sessionProvider));
}

ZeluPharmacyApp::~ZeluPharmacyApp() {
  // Screens go before the container whose objects they use.
  delete stack_;
  delete gate_;
}

void ZeluPharmacyApp::showSession(const StaffSession& s) {
  const int status = static_cast<int>(s.status);
  // The signed-in view follows the session itself; the others are rebuilt when the status
  // changes, and the sign-in form also when its message does.
  if (status == shownStatus_ && (s.status != SessionStatus::signedOut || s.message == shownMessage_)) return;
  shownStatus_ = status;
  shownMessage_ = s.message;
  QWidget* next = nullptr;
  switch (s.status) {
    case SessionStatus::loading: next = new SplashView(stack_); break;
    case SessionStatus::signedOut: next = new PlainSignInView(*container_, s, stack_); break;
    case SessionStatus::signedIn: next = new SignedInView(*container_, stack_); break;
  }
  stack_->addWidget(next);
  stack_->setCurrentWidget(next);
  if (current_) current_->deleteLater();
  current_ = next;
}
