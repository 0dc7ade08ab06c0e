#include "widgets/CentredColumn.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

CentredColumn::CentredColumn(int maxWidth, QWidget* parent, bool centreVertically) : QScrollArea(parent) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* holder = new QWidget(this);
  holder->setObjectName(QStringLiteral("page"));
  holder->setAttribute(Qt::WA_StyledBackground, true);
  auto* outer = new QVBoxLayout(holder);
  if (centreVertically) outer->addStretch(1);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  body_ = new QWidget(holder);
  body_->setMaximumWidth(maxWidth);
  body_->setMinimumWidth(qMin(maxWidth, 320));
  row->addWidget(body_, 100);
  row->addStretch(1);
  outer->addLayout(row);
  outer->addStretch(1);
  column_ = new QVBoxLayout(body_);
  column_->setContentsMargins(16, 24, 16, 24);
  column_->setSpacing(12);
  setWidget(holder);
  // Word-wrapped labels make the first layout pass overestimate the height, and the bar would
  // stay on screen with nothing to scroll: show it only while there is something to scroll.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
    setVerticalScrollBarPolicy(max > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  });
}
