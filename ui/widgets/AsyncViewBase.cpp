/*
 * Keeps at most one child in the layout and swaps it through replace(), which also records the
 * mode. Loading shows a ring, failure shows an ErrorRetry wired back to the subclass's retry(),
 * and content shows the widget the caller built.
 */
#include "widgets/AsyncViewBase.h"

#include "theme/ZeluTheme.h"
#include "widgets/ErrorRetry.h"
#include "widgets/Notices.h"
#include "widgets/ProgressRing.h"

#include <QVBoxLayout>

AsyncViewBase::AsyncViewBase(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
}

void AsyncViewBase::showLoading() {
  // A second loading call while the ring is up is ignored, so the ring is not rebuilt; if the ring
  // was deleted from outside, current_ is null and a new ring is built.
  if (mode_ == Mode::Loading && current_) return;
  auto* box = new QWidget(this);
  box->setObjectName(QStringLiteral("loading"));
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(32, 32, 32, 32);
  layout->addWidget(new ProgressRing(36, 4, ZeluTheme::current().primary, box), 0, Qt::AlignCenter);
  replace(box, Mode::Loading);
}

void AsyncViewBase::showFailure(std::exception_ptr error) {
  replace(new ErrorRetry(errorMessage(error), [this] { retry(); }, this), Mode::Failure);
}

void AsyncViewBase::showContent(QWidget* content) { replace(content, Mode::Content); }

void AsyncViewBase::replace(QWidget* next, Mode mode) {
  if (current_) {
    // Later: the old widget may be the one whose click brought us here.
    current_->hide();
    current_->deleteLater();
  }
  // next may be null; the view then shows nothing but still takes the mode.
  current_ = next;
  mode_ = mode;
  if (next) {
    layout()->addWidget(next);
    next->show();
  }
}
