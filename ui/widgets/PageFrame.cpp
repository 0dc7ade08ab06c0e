/*
 * Stacks an app bar above optional content: a navigation button, a stretching title and a row for
 * added action widgets. The nav button stays hidden until setNavigation picks back or home, and
 * the chosen callback is stored so that a click and Esc both run it.
 */
#include "widgets/PageFrame.h"

#include "theme/Icons.h"
#include "theme/ZeluTheme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

PageFrame::PageFrame(const QString& title, QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
  setObjectName(QStringLiteral("page"));
  setAttribute(Qt::WA_StyledBackground, true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("appBar"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(12, 8, 12, 8);
  nav_ = new QToolButton(bar);
  nav_->setObjectName(QStringLiteral("navigate"));
  nav_->setAutoRaise(true);
  nav_->setIconSize(QSize(24, 24));
  connect(nav_, &QToolButton::clicked, this, [this] {
    if (onNav_) onNav_();
  });
  row->addWidget(nav_);
  title_ = new QLabel(title, bar);
  title_->setProperty("role", "title");
  title_->setObjectName(QStringLiteral("pageTitle"));
  row->addWidget(title_, 1);
  actions_ = new QHBoxLayout();
  row->addLayout(actions_);
  layout->addWidget(bar);
  // A null content leaves a frame with only the bar.
  if (content) layout->addWidget(content, 1);
  nav_->hide();
}

void PageFrame::setNavigation(bool canGoBack, std::function<void()> back, std::function<void()> home) {
  const QColor c = ZeluTheme::current().appBarText;
  // Right to left, "back" points to the right.
  nav_->setIcon(Icons::icon(canGoBack ? QStringLiteral("arrow_forward") : QStringLiteral("home"), c));
  nav_->setToolTip(canGoBack ? QStringLiteral("رجوع") : QStringLiteral("الرئيسية"));
  // Only the callback for the chosen mode is kept; the other is dropped.
  onNav_ = canGoBack ? std::move(back) : std::move(home);
  nav_->show();
}

void PageFrame::hideNavigation() {
  nav_->hide();
  onNav_ = nullptr;
}

void PageFrame::addAction(QWidget* action) { actions_->addWidget(action); }

void PageFrame::keyPressEvent(QKeyEvent* event) {
  // Esc is consumed only while a callback is set; otherwise it goes to the base handler and on to
  // the parent.
  if (event->key() == Qt::Key_Escape && onNav_) {
    onNav_();
    return;
  }
  QWidget::keyPressEvent(event);
}
