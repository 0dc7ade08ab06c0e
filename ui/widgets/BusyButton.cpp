#include "widgets/BusyButton.h"

#include "widgets/Notices.h"
#include "widgets/ProgressRing.h"

#include <QPointer>
#include <QStyleOptionButton>
#include <QStylePainter>

BusyButton::BusyButton(const QString& label, Action action, QWidget* parent, QColor colour)
    : QPushButton(label, parent), action_(std::move(action)), colour_(std::move(colour)) {
  ring_ = new ProgressRing(22, 2.5, Qt::white, this);
  ring_->hide();
  setCursor(Qt::PointingHandCursor);
  applyColour();
  connect(this, &QPushButton::clicked, this, [this] { runFromClick(); });
}

QCoro::Task<> BusyButton::run() {
  if (busy_) co_return;
  QPointer<BusyButton> self(this);
  // The action's own copy lives in this frame: a lambda coroutine reads its captures from
  // the lambda object, which must outlive the run even when the button goes away.
  const Action action = action_;
  setBusy(true);
  std::exception_ptr failure;
  try {
    co_await action();
  } catch (...) {
    failure = std::current_exception();
  }
  if (self) self->setBusy(false);
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> BusyButton::runFromClick() {
  QPointer<BusyButton> self(this);
  QPointer<QWidget> window(this->window());
  try {
    co_await run();
  } catch (...) {
    // Still reported when the action replaced the screen that held the button.
    QWidget* context = self ? static_cast<QWidget*>(self) : window.data();
    if (context) showError(context, std::current_exception());
  }
}

void BusyButton::setBusy(bool busy) {
  busy_ = busy;
  setEnabled(!busy);
  ring_->setVisible(busy);
  applyColour();
  update();
}

// The fill stays while busy so the white ring stays readable on it.
void BusyButton::applyColour() {
  if (!colour_.isValid() && !busy_) {
    setStyleSheet(QString());
    return;
  }
  const QColor fill = colour_.isValid() ? colour_ : palette().color(QPalette::Highlight);
  QString css = QStringLiteral("QPushButton { background: %1; color: white; } QPushButton:hover { background: %2; }")
                    .arg(fill.name(QColor::HexArgb), fill.darker(110).name(QColor::HexArgb));
  if (busy_) css += QStringLiteral(" QPushButton:disabled { background: %1; }").arg(fill.name(QColor::HexArgb));
  setStyleSheet(css);
}

void BusyButton::paintEvent(QPaintEvent* event) {
  if (!busy_) {
    QPushButton::paintEvent(event);
    return;
  }
  QStylePainter p(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  option.icon = QIcon();
  p.drawControl(QStyle::CE_PushButton, option);
}

void BusyButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  ring_->move((width() - ring_->width()) / 2, (height() - ring_->height()) / 2);
}
