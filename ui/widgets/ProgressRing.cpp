/*
 * Paints a spinning arc whose angles come from elapsed time rather than a frame count, so the
 * timer at about 60 Hz only requests repaints, started on show and stopped on hide.
 */
#include "widgets/ProgressRing.h"

#include <QPainter>

#include <cmath>
#include <numbers>

ProgressRing::ProgressRing(int diameter, qreal stroke, QColor colour, QWidget* parent)
    : QWidget(parent), diameter_(diameter), stroke_(stroke), colour_(std::move(colour)) {
  setFixedSize(diameter, diameter);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  frame_.setInterval(16);
  connect(&frame_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
  clock_.start();
}

void ProgressRing::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(colour_, stroke_);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  // Half the stroke plus half a pixel keeps the round-capped line inside the widget.
  const qreal inset = stroke_ / 2 + 0.5;
  const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  // The arc turns steadily while its length breathes between a short and a long sweep.
  const qreal t = clock_.elapsed() / 1000.0;
  const qreal start = std::fmod(t * 300.0, 360.0);
  const qreal sweep = 150.0 + 120.0 * std::sin(t * std::numbers::pi);
  // QPainter takes sixteenths of a degree and negatives run clockwise; e.g. at t = 0.5 s start is
  // 150° and sweep is 270°.
  p.drawArc(box, int(-start * 16), int(-sweep * 16));
}

void ProgressRing::showEvent(QShowEvent*) { frame_.start(); }

void ProgressRing::hideEvent(QHideEvent*) { frame_.stop(); }
